/*
 * Shows a month's depreciation per asset, computed by a run instead of opened from a statement.
 * computeRows() gathers the department, category and code filters with the chosen month, hands
 * them to DepreciationProgress::Run and puts the note that comes back in the status bar. The month
 * field also feeds the printed report through reportVariable().
 */
#include "TfrmAssetZjtj.h"

#include "CaptionedFieldGrid.h"
#include "CategoryPicker.h"
#include "DepreciationColumns.h"
#include "DepreciationProgress.h"
#include "FormParts.h"
#include "MonthEdit.h"
#include "OperState.h"
#include "RowSource.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

QueryListForm::Settings TfrmAssetZjtj::listSettings()
{
    Settings s;
    s.layoutName = QStringLiteral("assetzjtj");
    s.templateName = QStringLiteral("frAssetZJtj");
    s.exportTitle = QStringLiteral("固定资产折旧统计");
    s.headingSort = DataGrid::HeadingSort::Sort;
    return s;
}

TfrmAssetZjtj::TfrmAssetZjtj(DataServices& dm, QWidget* parent)
    : QueryListForm(dm, listSettings(), parent)
{
    setObjectName(QStringLiteral("frmAssetZjtj"));
    setWindowTitle(QStringLiteral("固定资产折旧统计"));

    setFilterColumns(4);
    // A month typed over the field replaces it.
    dtpDate = new MonthEdit;
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    addFilter(QStringLiteral("月    份："), dtpDate);
    addDeptPicker();
    edttype = NamedLineEdit("edttype");
    SpeedButton3 = CategoryPicker::Button();
    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmAssetZjtj::SpeedButton3Click);
    addFilter(QStringLiteral("资产类别："), CaptionedFieldGrid::inRow({edttype, SpeedButton3}));
    addFilter(QStringLiteral("资产编号："), edtCode = NamedLineEdit("edtCode"));

    DBGridEh1->setColumns(DepreciationColumns::month());
}

void TfrmAssetZjtj::formShowing()
{
    const QDate today = QDate::currentDate();
    // The 28th exists in every month, so the date stays valid whichever month is chosen; a 31st
    // would have no counterpart in April. Opened on 31 March, the field holds 28 March.
    dtpDate->setDate(QDate(today.year(), today.month(), 28));
}

void TfrmAssetZjtj::SpeedButton3Click()
{
    CategoryPicker::PickInto(dm(), this, edttype);
}

// A chosen March 2024 gives "2024年03月" for "memoDate"; other names are left to the base form.
QVariant TfrmAssetZjtj::reportVariable(const QString& name) const
{
    if (name == QLatin1String("memoDate"))
        return dtpDate->date().toString(QStringLiteral("yyyy年MM月"));
    return QueryListForm::reportVariable(name);
}

bool TfrmAssetZjtj::computeRows(std::unique_ptr<RowSource>* rows)
{
    DepreciationScope scope;
    scope.conditions = DepreciationRun::listFilters(
        dm().dialect(), CurOper(), cbbUseDept->currentText(), edttype->text(), edtCode->text());
    // Read once before the run, so the year and the month passed on belong to the same date. The
    // lambda holds it and the scope by reference, so both must live until Run returns.
    const QDate month = dtpDate->date();
    QString note;
    *rows = DepreciationProgress::Run(
        this,
        [&](DepreciationRun& run, const DepreciationRun::Progress& progress, QString* error) {
            return run.runMonth(dm(), scope, month.year(), month.month(), progress, error);
        },
        &note);
    // Beside the count, so a total that leaves assets out never reads as the whole register.
    StatusPanels[1]->setText(note);
    // The tooltip repeats the note, so a text wider than its panel can still be read in full.
    StatusPanels[1]->setToolTip(note);
    return true;
}
