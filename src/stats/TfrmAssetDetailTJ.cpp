/*
 * Collects search conditions on assets and a month, and fills a grid with depreciation figures
 * computed for them rather than opening a query. The constructor lays out filters and columns;
 * formShowing then gives the dates, tick boxes and number patterns their starting state. When rows
 * are wanted, computeRows turns filter() into conditions and passes them with the year and month
 * to a DepreciationRun driven by DepreciationProgress. Each of the two tick boxes is shared state:
 * it enables its pair of pickers and also travels in the filter as that range's switch.
 */
#include "TfrmAssetDetailTJ.h"

#include "CheckedDateEdit.h"
#include "CodeListCombo.h"
#include "DepreciationProgress.h"
#include "FormParts.h"
#include "MonthEdit.h"
#include "OperState.h"
#include "RowSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

// Static because the constructor passes the result to the base class before this form's own part
// exists, so nothing here may touch a widget or member.
QueryListForm::Settings TfrmAssetDetailTJ::listSettings()
{
    Settings s;
    s.layoutName = QStringLiteral("assetdetailtj");
    s.templateName = QStringLiteral("frAssetDetailTj");
    s.exportTitle = QStringLiteral("固定资产明细统计列表");
    s.headingSort = DataGrid::HeadingSort::MemIgnored;
    s.gridPrintMenu = true;
    return s;
}

TfrmAssetDetailTJ::TfrmAssetDetailTJ(DataServices& dm, QWidget* parent)
    : QueryListForm(dm, listSettings(), parent)
{
    setObjectName(QStringLiteral("frmAssetDetailTJ"));
    setWindowTitle(QStringLiteral("固定资产明细统计列表"));

    setFilterColumns(4);
    // The assignment is itself the argument, so one expression both places the field in the panel
    // and stores the pointer that filter() reads later. A field created without storing its
    // pointer could not be read there.
    addFilter(QStringLiteral("资产编码："), edtcode = NamedLineEdit("edtcode"));
    addFilter(QStringLiteral("资产名称："), edtName = NamedLineEdit("edtName"));
    addFilter(QStringLiteral("规格型号："), edtspec = NamedLineEdit("edtspec"));
    addFilter(QStringLiteral("制造厂家："), edtFactory = NamedLineEdit("edtFactory"));
    addFilter(QStringLiteral("国标编码："), edtGBcode = NamedLineEdit("edtGBcode"));
    addFilter(QStringLiteral("详细配置："), edtMemo1 = NamedLineEdit("edtMemo1"));
    addDeptPicker();
    addFilter(QStringLiteral("使用情况："), cbbUseState = NamedCodeCombo(dm, "usestate", "cbbUseState"));
    addFilter(QStringLiteral("保管人员："), cbbUser = NamedCodeCombo(dm, "user", "cbbUser"));
    addFilter(QStringLiteral("存放地点："), edtAddress = NamedLineEdit("edtAddress"));
    // A month typed over the field replaces it.
    dtpDate = new MonthEdit;
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    addFilter(QStringLiteral("月    份："), dtpDate);
    // The range has to exist before tickedRange is called on it, because that method reworks the
    // widget and layout that already hold the two pickers. The object names differ from those of
    // the second range, so a lookup by name can tell the pickers apart.
    const DateRange built = addDateRange(
        QStringLiteral("出厂日期："), QStringLiteral("dtpfromDate"), QStringLiteral("dtptoDate"));
    dtpfromDate = built.from;
    dtptoDate = built.to;
    CheckBox1 = tickedRange(built, "CheckBox1");
    // In Qt clicked is emitted for a user's click but not for setChecked, so code that changes the
    // box itself must call the handler afterwards, as formShowing does.
    connect(CheckBox1, &QCheckBox::clicked, this, &TfrmAssetDetailTJ::CheckBox1Click);
    const DateRange booked = addDateRange(
        QStringLiteral("入帐日期："), QStringLiteral("dtpfromDate1"), QStringLiteral("dtptoDate1"));
    dtpfromDate1 = booked.from;
    dtptoDate1 = booked.to;
    CheckBox2 = tickedRange(booked, "CheckBox2");
    connect(CheckBox2, &QCheckBox::clicked, this, &TfrmAssetDetailTJ::CheckBox2Click);

    // Numeric columns share this helper, quantity included. The last argument decides whether the
    // footer adds the column up: the original value and the residual value are totalled, while the
    // month's, accumulated and net figures are passed false and get no sum.
    auto money = [](const char* field, const char* caption, int width, bool sum) {
        GridColumn c = ListColumn(field, caption, width, "", 2);
        if (sum)
            c.footerKind = FooterKind::Sum;
        return c;
    };
    // The first column carries the caption of the totals row, so it takes fixed text where the
    // numeric columns take a sum.
    GridColumn code = ListColumn("F_code", "资产编号", 100);
    code.footerKind = FooterKind::Text;
    code.footerValue = QStringLiteral("合  计");
    // The field names do more than bind data: formShowing chooses the number pattern from parts of
    // them, so renaming a field can change how its figures are shown.
    DBGridEh1->setColumns({code, ListColumn("F_name", "资产名称", 130),
        ListColumn("F_addtype", "增加方式", 80), ListColumn("F_useDept", "使用部门", 90),
        ListColumn("F_useState", "使用情况", 80), ListColumn("F_address", "放置地点", 110),
        ListColumn("F_user", "保管人员", 70), money("F_amount", "数量", 60, true),
        money("F_OriginValue", "资产原值", 120, true), money("F_endValue", "残值", 90, true),
        ListColumn("F_method", "折旧方法", 100), money("F_curZJ", "本月折旧", 90, false),
        money("F_leijiZJ", "累计折旧", 120, false), money("F_endZJ", "净残值", 100, false),
        ListColumn("F_useYears", "使用年限", 70, "", 2), ListColumn("F_curYears", "已提年份", 70, "", 2),
        ListColumn("F_spec", "规格类型", 100), ListColumn("F_factory", "制造厂家", 120),
        ListColumn("F_GBcode", "国标编号", 90), ListColumn("F_memo1", "详细配置", 160),
        ListColumn("F_buildDate", "出厂日期", 80, "yyyy-MM-dd", 1),
        ListColumn("F_begDate", "入帐日期", 80, "yyyy-MM-dd", 1)});
}

// Swaps the first item of the range's row for a tick box and returns the box, which belongs to the
// row's widget. The caller still has to connect it and set its state.
QCheckBox* TfrmAssetDetailTJ::tickedRange(const DateRange& range, const char* boxName)
{
    // The "自" that the range begins with becomes its switch.
    QWidget* pair = range.from->parentWidget();
    // The cast gives null if the row is laid out by anything but a QHBoxLayout. The box is then
    // still created and returned, but no label is removed and the box is not put into a layout.
    auto* row = qobject_cast<QHBoxLayout*>(pair->layout());
    auto* box = new QCheckBox(QStringLiteral("自"), pair);
    box->setObjectName(QLatin1String(boxName));
    if (row && row->count() > 0) {
        // takeAt only detaches the item, leaving the caller to delete it. The widget goes first
        // because it is reached through the item; deleting the layout item alone would leave the
        // old label on screen.
        QLayoutItem* from = row->takeAt(0);
        delete from->widget();
        delete from;
        row->insertWidget(0, box);
    }
    return box;
}

void TfrmAssetDetailTJ::formShowing()
{
    // Once switched on, a range reads from the first of the month to today until an end is
    // unticked; the month is this month.
    for (CheckedDateEdit* end : {dtpfromDate, dtptoDate, dtpfromDate1, dtptoDate1})
        end->setChecked(true);
    // Later only the year and month of this date are used, so the day it carries has no effect on
    // the figures.
    dtpDate->setDate(QDate::currentDate());
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    // The setChecked calls above do not emit clicked, so the handlers are run by hand. Without
    // this the pickers could stay enabled beside an unticked box.
    CheckBox1Click();
    CheckBox2Click();

    // Money and quantities in the organisation's patterns, whatever the stored layout says.
    const QList<GridColumn> columns = DBGridEh1->columns();
    // Field names are compared in lower case: F_OriginValue becomes f_originvalue, contains
    // "value" and takes TotalFormat, and F_leijiZJ matches "zj" the same way. F_amount takes
    // AmountFormat, while F_useYears matches nothing and keeps its format. The loop walks a list
    // fetched beforehand, so setting columns does not disturb it.
    for (int i = 0; i < columns.size(); ++i) {
        GridColumn c = columns[i];
        const QString field = c.field.toLower();
        if (field.contains(QLatin1String("value")) || field.contains(QLatin1String("zj")))
            c.displayFormat = CurOper().TotalFormat;
        else if (field.contains(QLatin1String("amount")) || field.contains(QLatin1String("rate")))
            c.displayFormat = CurOper().AmountFormat;
        else
            continue;
        DBGridEh1->setColumn(i, c);
    }
}

void TfrmAssetDetailTJ::CheckBox1Click()
{
    dtpfromDate->setEnabled(CheckBox1->isChecked());
    dtptoDate->setEnabled(CheckBox1->isChecked());
}

void TfrmAssetDetailTJ::CheckBox2Click()
{
    dtpfromDate1->setEnabled(CheckBox2->isChecked());
    dtptoDate1->setEnabled(CheckBox2->isChecked());
}

// Takes a snapshot of the fields with no side effects. The combos give their displayed text, not
// an index or a stored code.
DetailStatsFilter TfrmAssetDetailTJ::filter() const
{
    DetailStatsFilter f;
    f.code = edtcode->text();
    f.name = edtName->text();
    f.spec = edtspec->text();
    f.factory = edtFactory->text();
    f.gbCode = edtGBcode->text();
    f.memo1 = edtMemo1->text();
    f.useDept = cbbUseDept->currentText();
    f.useState = cbbUseState->currentText();
    f.user = cbbUser->currentText();
    f.address = edtAddress->text();
    // The order is switch, start ticked, start date, end ticked, end date. The dates are passed
    // even when their ticks are off, so the flags decide whether they count: with the box and the
    // start ticked but the end not, the values are true, true, start, false, end.
    f.buildDates = {CheckBox1->isChecked(), dtpfromDate->isChecked(), dtpfromDate->date(),
        dtptoDate->isChecked(), dtptoDate->date()};
    f.begDates = {CheckBox2->isChecked(), dtpfromDate1->isChecked(), dtpfromDate1->date(),
        dtptoDate1->isChecked(), dtptoDate1->date()};
    return f;
}

QVariant TfrmAssetDetailTJ::reportVariable(const QString& name) const
{
    // The name must match in exact case. With the build-date box unticked the answer is an empty
    // string and the base class is not asked; the booking-date range plays no part here.
    if (name == QLatin1String("memoDate"))
        return CheckBox1->isChecked() ? dateRangeText(QStringLiteral("出厂")) : QString();
    return QueryListForm::reportVariable(name);
}

bool TfrmAssetDetailTJ::computeRows(std::unique_ptr<RowSource>* rows)
{
    DepreciationScope scope;
    scope.conditions = filter().build(dm().dialect(), CurOper());
    scope.extraColumns = DetailStatsFilter::extraColumns();
    // A date of 17 May 2024 reaches runMonth as 2024 and 5. The lambda below holds scope and month
    // by reference, so it is valid only while this method is running.
    const QDate month = dtpDate->date();
    QString note;
    *rows = DepreciationProgress::Run(
        this,
        [&](DepreciationRun& run, const DepreciationRun::Progress& progress, QString* error) {
            return run.runMonth(dm(), scope, month.year(), month.month(), progress, error);
        },
        &note);
    // The note is filled in through the pointer given to Run, so it can be read only after that
    // call. The tooltip repeats it in case the panel is too narrow for the text.
    StatusPanels[1]->setText(note);
    StatusPanels[1]->setToolTip(note);
    return true;
}
