/*
 * Lists the repairs and opens their editor on top of RecordManForm. The settings built below
 * configure the base form before the constructor puts the columns in place. statement() copies the
 * base form's filter inputs into a RepairListFilter and has the row query made from it for the
 * current operator and the database's dialect. A saved repair comes back as an id, on which the
 * list is reopened.
 */
#include "TfrmAssetWXman.h"

#include "BorrowRepairQuery.h"
#include "DataGrid.h"
#include "DetailPage.h"
#include "OperState.h"
#include "RepairRecord.h"
#include "SqlValue.h"
#include "TfrmAssetWXedit.h"
#include "WidgetHostServices.h"

namespace {

RecordManForm::Settings repairListSettings()
{
    RecordManForm::Settings s;
    s.layoutName = QStringLiteral("assetwxman");
    s.saveLayoutName = QStringLiteral("assetwxman");
    s.exportTitle = QStringLiteral("资产维修记录列表");
    s.dateCaption = QStringLiteral("送修日期：");
    s.queryTypes = {QStringLiteral("资产编号"), QStringLiteral("资产名称"), QStringLiteral("规格型号"),
        QStringLiteral("国标编码"), QStringLiteral("故障描述"), QStringLiteral("修理描述"),
        QStringLiteral("备注")};
    // These are the choices for the value list. valueListNames() receives the chosen one as a
    // number and turns it into a column of t_AssetXL through RepairListValueColumn(), so the two
    // have to stay in step.
    s.listTypes = {QStringLiteral("使用情况"), QStringLiteral("保管员"), QStringLiteral("使用部门"),
        QStringLiteral("申请人"), QStringLiteral("批准人")};
    s.reports = {{QStringLiteral("资产维修记录列表"), QStringLiteral("frAssetWXman")},
        {QStringLiteral("资产维修申请表格"), QStringLiteral("frAssetWXman1")}};
    s.approverField = QStringLiteral("F_PZemp");
    s.kind = AssetRegisterService::AttachedKind::Repair;
    s.emptyEditText = QStringLiteral("此表为空，没有记录需要修改！");
    s.approvedEditText = RepairApprovedText();
    s.approvedDeleteText = RepairApprovedDeleteText();
    return s;
}

} // namespace

TfrmAssetWXman::TfrmAssetWXman(DataServices& dm, QWidget* parent)
    : RecordManForm(dm, repairListSettings(), parent)
{
    setObjectName(QStringLiteral("TfrmAssetWXman"));
    setWindowTitle(QStringLiteral("资产维修记录管理"));
    QList<GridColumn> columns = MakeGridColumns({{"F_ZCcode", "资产编号"}, {"F_ZCname", "资产名称"},
        {"F_spec", "规格型号"}, {"F_GBcode", "国标编码"}, {"F_useState", "使用情况"}, {"F_PZmem", "详细配置"},
        {"F_user", "保管员"}, {"F_useDept", "使用部门"}, {"F_sendDate", "送修日期"}, {"F_memo1", "故障描述"},
        {"F_wxDate", "维修日期"}, {"F_wxPrice", "维修费用"}, {"F_memo2", "修理描述"}, {"F_memo3", "备注"},
        {"F_PZemp", "批准人"}, {"F_STemp", "申请人"}});
    for (GridColumn& c : columns) {
        // The price is matched by its full name, the dates by their ending. The ending is
        // case-sensitive: F_sendDate and F_wxDate match, but a field ending in "date" would not
        // and would keep its default format.
        if (c.field == QLatin1String("F_wxPrice"))
            c.displayFormat = QStringLiteral("￥,0.00");
        else if (c.field.endsWith(QLatin1String("Date")))
            c.displayFormat = QStringLiteral("yyyy-MM-dd");
    }
    // Set after the loop, since the formats are written to the local list.
    DBGridEh1->setColumns(columns);
}

RowQuery TfrmAssetWXman::statement() const
{
    RepairListFilter f;
    f.dates = dates();
    f.queryType = queryType();
    f.text = queryText();
    f.listType = listType();
    f.listAll = listAll();
    f.listValue = listValue();
    return RepairListRows(f, CurOper(), dm().dialect());
}

QStringList TfrmAssetWXman::valueListNames(int listType, bool* ok)
{
    return dm().ComboItems(
        RecordValueListSql(QStringLiteral("t_AssetXL"), RepairListValueColumn(listType)), {}, ok);
}

void TfrmAssetWXman::openEditor(int mode)
{
    // The editor is destroyed when this call ends, so ShowEditor() must not return while it is
    // still in use. Connecting before it is shown makes sure that no written record is missed.
    TfrmAssetWXedit editor(dm(), DBGridEh1, this);
    connect(&editor, &RecordEditorBase::recordWritten, this, [this](int id) { reopenOn(id); });
    DispFormPos(&editor, 1);
    editor.ShowEditor(mode);
}

QString TfrmAssetWXman::deleteQuestion() const
{
    // The name is read from the row that is current when the question is put, so the grid must
    // already stand on the repair to be deleted.
    return QStringLiteral("真的要删除当前资产名称 为 ")
        + SqlValue::text(DBGridEh1->value(QStringLiteral("F_ZCname"))) + QStringLiteral(" 维修记录吗？");
}
