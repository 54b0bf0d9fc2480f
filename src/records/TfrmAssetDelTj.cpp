#include "TfrmAssetDelTj.h"

#include "AssetDisposal.h"
#include "AssetRegisterService.h"
#include "CaptionedFieldGrid.h"
#include "DataServices.h"
#include "FormParts.h"
#include "HostServices.h"
#include "OperState.h"
#include "SqlValue.h"
#include "TFrmTreeCodeMan.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Takes the column by value, so a ListColumn(...) result can be wrapped in place within the column
// list and comes back with a totalling footer.
GridColumn sum(GridColumn c)
{
    c.footerKind = FooterKind::Sum;
    return c;
}

} // namespace

// Static because the constructor passes the result to the base class, before any member of this
// form exists.
QueryListForm::Settings TfrmAssetDelTj::listSettings()
{
    Settings s;
    s.layoutName = QStringLiteral("assetdeltj");
    s.templateName = QStringLiteral("frAssetDeltj");
    s.exportTitle = QStringLiteral("固定资产清理明细统计");
    s.datePrefix = QStringLiteral("减少");
    s.multiSelect = true;
    return s;
}

TfrmAssetDelTj::TfrmAssetDelTj(DataServices& dm, QWidget* parent)
    : QueryListForm(dm, listSettings(), parent)
{
    setObjectName(QStringLiteral("TfrmAssetDelTj"));
    setWindowTitle(QStringLiteral("固定资产清理统计"));

    tbDel = addCommand(QStringLiteral("tbDel"), QStringLiteral("删除"), true);
    // Deleting history for good is the built-in administrator's alone, by the exact name.
    tbDel->setVisible(CurOper().OperName == QLatin1String("admin"));
    connect(tbDel, &QAction::triggered, this, &TfrmAssetDelTj::tbDelClick);

    // Filters are added in the order shown here. This call must stay, since statement() takes the
    // first date range without checking that there is one.
    addDateRange(QStringLiteral("减少日期："));
    edttype = new QLineEdit(GroupBox1);
    edttype->setObjectName(QStringLiteral("edttype"));
    SpeedButton3 = new QToolButton(GroupBox1);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setText(QStringLiteral("..."));
    SpeedButton3->setFocusPolicy(Qt::NoFocus);
    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmAssetDelTj::SpeedButton3Click);
    addFilter(QStringLiteral("资产类别："), CaptionedFieldGrid::inRow({edttype, SpeedButton3}));
    addDeptPicker(QStringLiteral("使用部门："));
    edtcode = new QLineEdit(GroupBox1);
    edtcode->setObjectName(QStringLiteral("edtcode"));
    addFilter(QStringLiteral("资产编码："), edtcode);
    edtName = new QLineEdit(GroupBox1);
    edtName->setObjectName(QStringLiteral("edtName"));
    addFilter(QStringLiteral("资产名称："), edtName);

    // The first column carries the caption of the totals row instead of a total; the sums stand
    // under original value, years of use and net value.
    GridColumn type = ListColumn("F_type", "类    型", 160);
    type.footerKind = FooterKind::Text;
    type.footerValue = QStringLiteral("合  计");
    DBGridEh1->setColumns({type, ListColumn("F_code", "编    码", 100), ListColumn("F_name", "名    称", 140),
        ListColumn("F_spec", "规    格", 100), ListColumn("F_factory", "制造厂家", 120),
        ListColumn("F_GBcode", "国标编码", 90), ListColumn("F_memo1", "详细配置", 160),
        ListColumn("F_buildDate", "出厂日期", 80, "yyyy-MM-dd", 1), ListColumn("F_useDept", "使用部门", 90),
        ListColumn("F_useState", "使用情况", 80), ListColumn("F_begDate", "启用日期", 80, "yyyy-MM-dd", 1),
        sum(ListColumn("F_OriginValue", "原值", 100, "￥,0.00", 2)),
        sum(ListColumn("F_UseYears", "使用年限", 70, "", 2)),
        sum(ListColumn("F_EndValue", "净值", 90, "￥,0.00", 2)), ListColumn("F_Method", "折旧方法", 100),
        ListColumn("F_Rate", "净残值率(%)", 80, "", 2),
        ListColumn("F_delDate", "减少日期", 80, "yyyy-MM-dd", 1), ListColumn("F_delType", "减少类型", 80),
        ListColumn("F_delReason", "理    由", 160)});
}

RowQuery TfrmAssetDelTj::rowQuery() const
{
    DisposedAssetFilter f;
    f.delDate = dateRanges().first().filter();
    f.type = edttype->text();
    f.dept = cbbUseDept->currentText();
    f.code = edtcode->text();
    f.name = edtName->text();
    const SqlStatement s = BuildDisposedAssets(f, CurOper(), dm().dialect());
    return {s.sql, s.params};
}

void TfrmAssetDelTj::SpeedButton3Click()
{
    TFrmTreeCodeMan picker(dm(), this);
    picker.SetTreeMode(TFrmTreeCodeMan::ModePick);
    edttype->setText(picker.PickCategory(edttype->text()));
}

void TfrmAssetDelTj::tbDelClick()
{
    DataGrid* grid = DBGridEh1;
    // Tests the action's visibility again, so the handler does nothing for other operators even
    // when called directly; an empty list has no row to delete.
    if (!tbDel->isVisible() || grid->rowCount() == 0)
        return;
    const QString question = QStringLiteral("真的要删除当前历史资产“")
        + SqlValue::text(grid->value(QStringLiteral("F_name"))) + QStringLiteral("“的记录吗？");
    if (ShowMess(question, MessQuestion) != MessYes)
        return;
    // Id and row version together identify the record as this list read it, which is how a change
    // made meanwhile can come back as Changed.
    const RowRef asset
        = RowRef::fromFields(grid->value(QStringLiteral("F_ID")), grid->value(RowVersion::Column));
    const int row = grid->currentRow();
    // The row after the deleted one takes its place; the last row's place goes to the one above.
    const int nextRow = row + 1 < grid->rowCount() ? row + 1 : row - 1;
    // Read before the deletion, because reopening rebuilds the rows. With five rows, deleting row
    // 1 picks the id from row 2, and deleting row 4 picks it from row 3.
    const QVariant nextId = grid->value(nextRow, QStringLiteral("F_ID"));
    switch (AssetRegisterService::DeleteAsset(dm(), asset)) {
    case AssetRegisterService::DeleteOutcome::Deleted:
        grid->reopen();
        grid->locate(QStringLiteral("F_ID"), nextId);
        break;
    case AssetRegisterService::DeleteOutcome::Changed:
        // The operator decides again on the row as it is stored now.
        grid->reopen();
        grid->locate(QStringLiteral("F_ID"), asset.id);
        break;
    // Nothing was deleted, so the list, its current row and the count stay as they are.
    case AssetRegisterService::DeleteOutcome::Failed:
        return;
    }
    // Reached after both outcomes that reopen the list, as the number of rows may differ in either
    // case.
    StatusPanels[2]->setText(QStringLiteral("记录数/") + QString::number(grid->rowCount()));
}
