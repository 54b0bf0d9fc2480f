/*
 * Computes a year of monthly depreciation for the assets that match a department, category and
 * code, and shows one column per month with totals. The columns come from designedColumns, whose
 * month fields are named by number, and formShowing starts the year at the current one.
 * computeRows turns the filters into conditions and runs DepreciationRun for the chosen year
 * behind DepreciationProgress, then puts the resulting note in the status bar. The printed year
 * comes from the same picker through reportTexts.
 */
#include "TfrmAssetNDzjtj.h"

#include "CaptionedFieldGrid.h"
#include "CategoryPicker.h"
#include "DepreciationProgress.h"
#include "DepreciationRun.h"
#include "FormParts.h"
#include "OperState.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

const char* const MoneyFormat = "￥,0.00;-￥,0.00";

// Builds a column with a sum in its footer, in the money pattern unless another is given. The
// useful years column passes an empty pattern so that it is not shown as money.
GridColumn Summed(const char* field, const char* caption, int width, const char* format = MoneyFormat)
{
    GridColumn c = ListColumn(field, caption, width, format, 2);
    c.footerKind = FooterKind::Sum;
    return c;
}

} // namespace

QueryListForm::Settings TfrmAssetNDzjtj::listSettings()
{
    Settings s;
    s.layoutName = QStringLiteral("assetNDzjtj");
    s.templateName = QStringLiteral("frAssetNDzjtj");
    s.exportTitle = QStringLiteral("固定资产年度折旧统计表");
    s.headingSort = DataGrid::HeadingSort::Sort;
    s.gridPrintMenu = true;
    s.navigationSetsButtons = false;
    return s;
}

QList<GridColumn> TfrmAssetNDzjtj::designedColumns()
{
    GridColumn type = ListColumn("F_type", "类别", 150);
    type.footerKind = FooterKind::Text;
    type.footerValue = QStringLiteral("合  计");
    QList<GridColumn> columns {type, ListColumn("F_code", "资产编号", 100),
        ListColumn("F_name", "资产名称", 130), ListColumn("F_begDate", "入帐日期", 80, "yyyy-MM-dd", 1),
        Summed("F_OriginValue", "资产原值", 100), Summed("F_endValue", "残值", 90),
        Summed("F_useYears", "使用年限", 70, "")};
    const char* const months[] = {
        "一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"};
    // Index k counts from 0 but the fields count from 1: k = 0 gives F_1 under "一月" and k = 11
    // gives F_12 under "十二月". The empty field and caption passed to Summed are replaced at once.
    // The part of the caption before the bar is the heading the months share.
    for (int k = 0; k < 12; ++k) {
        GridColumn c = Summed("", "", 80);
        c.field = QStringLiteral("F_%1").arg(k + 1);
        c.caption = QStringLiteral("资产折旧|") + QString::fromUtf8(months[k]);
        columns << c;
    }
    columns << Summed("F_NDzj", "年度折旧", 100) << ListColumn("F_method", "折旧方法", 100);
    return columns;
}

TfrmAssetNDzjtj::TfrmAssetNDzjtj(DataServices& dm, QWidget* parent)
    : QueryListForm(dm, listSettings(), parent)
{
    setObjectName(QStringLiteral("frmAssetNDzjtj"));
    setWindowTitle(QStringLiteral("固定资产年度折旧统计"));
    resize(1000, 600);

    setFilterColumns(4);
    dtpDate = new QDateEdit;
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setDisplayFormat(QStringLiteral("yyyy"));
    dtpDate->setCalendarPopup(false);
    dtpDate->setDateRange(QDate(1901, 1, 1), QDate(9999, 12, 28));
    addFilter(QStringLiteral("年    份："), dtpDate);
    addDeptPicker();
    // Created ahead of addFilter because the field and its button go into the panel together as
    // one entry.
    edttype = NamedLineEdit("edttype");
    SpeedButton3 = CategoryPicker::Button();
    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmAssetNDzjtj::SpeedButton3Click);
    addFilter(QStringLiteral("资产类别："), CaptionedFieldGrid::inRow({edttype, SpeedButton3}));
    addFilter(QStringLiteral("资产编号："), edtCode = NamedLineEdit("edtCode"));

    DBGridEh1->setColumns(designedColumns());
}

void TfrmAssetNDzjtj::formShowing()
{
    const QDate today = QDate::currentDate();
    // Day 28 exists in every month, so the hidden day and month stay valid whichever year is
    // chosen. Starting from 29 February 2024, that day would not exist in 2023.
    dtpDate->setDate(QDate(today.year(), today.month(), 28));
}

void TfrmAssetNDzjtj::SpeedButton3Click()
{
    CategoryPicker::PickInto(dm(), this, edttype);
}

bool TfrmAssetNDzjtj::computeRows(std::unique_ptr<RowSource>* rows)
{
    // Only the year is taken from the picker; the month and day set in formShowing do not reach
    // the computation.
    const int year = dtpDate->date().year();
    DepreciationScope scope;
    scope.conditions = DepreciationRun::listFilters(
        dm().dialect(), CurOper(), cbbUseDept->currentText(), edttype->text(), edtCode->text());
    QString note;
    *rows = DepreciationProgress::Run(
        this,
        [&](DepreciationRun& run, const DepreciationRun::Progress& progress, QString* error) {
            // The lambda uses scope and year by reference, so it must not be kept beyond this
            // method.
            return run.runYear(dm(), scope, year, progress, error);
        },
        &note);
    StatusPanels[1]->setText(note);
    return true;
}

QHash<QString, QString> TfrmAssetNDzjtj::reportTexts() const
{
    // The year is read from the picker when the texts are asked for; for 2024 the text is "年
    // 份：2024年".
    return {{QStringLiteral("MemoDate"),
        QStringLiteral("年  份：") + QString::number(dtpDate->date().year()) + QStringLiteral("年")}};
}
