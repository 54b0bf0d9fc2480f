/*
 * Manages the change records of many assets in one list. The settings built here configure the
 * base form, statement() turns its filter fields into the list's query, and openEditor() runs the
 * editor on the grid's current record. A written record makes the list reopen on its id, and a
 * change applied to the register is passed on to the owner's callback.
 */
#include "TfrmAssetBGman.h"

#include "ChangeRecordQuery.h"
#include "CodeList.h"
#include "DataGrid.h"
#include "DetailPage.h"
#include "OperState.h"
#include "SqlValue.h"
#include "TfrmAssetBGedit.h"
#include "WidgetHostServices.h"

namespace {

// A free function, because its result goes to the base constructor, before any member of this form
// exists.
RecordManForm::Settings changeListSettings()
{
    RecordManForm::Settings s;
    s.layoutName = QStringLiteral("assetbgman");
    s.saveLayoutName = QStringLiteral("AssetBGman");
    s.exportTitle = QStringLiteral("资产变更记录列表");
    s.dateCaption = QStringLiteral("变更日期：");
    s.keepSearchText = true;
    s.queryTypes = {QStringLiteral("资产编号"), QStringLiteral("资产名称"), QStringLiteral("规格型号"),
        QStringLiteral("国标编码"), QStringLiteral("存放地点"), QStringLiteral("其他变更信息"),
        QStringLiteral("备注")};
    // The order matters: valueListNames() uses the position in this list to choose the code list,
    // so a new entry needs a key at the same place there.
    s.listTypes = {QStringLiteral("使用情况"), QStringLiteral("保管员"), QStringLiteral("使用部门"),
        QStringLiteral("申请人"), QStringLiteral("批准人")};
    s.reports = {{QStringLiteral("资产变更记录列表"), QStringLiteral("frAssetBGman")},
        {QStringLiteral("资产变更申请表格"), QStringLiteral("frAssetBGman1")}};
    s.approverField = QStringLiteral("F_PZemp");
    s.kind = AssetRegisterService::AttachedKind::Change;
    s.emptyEditText = QStringLiteral("此表为空，没有记录需要修改！");
    s.approvedEditText = QStringLiteral("此变更已经经过批准，不能修改！");
    s.approvedDeleteText = QStringLiteral("此变更记录已经经过批准，不能删除！");
    return s;
}

} // namespace

TfrmAssetBGman::TfrmAssetBGman(DataServices& dm, QWidget* parent)
    : RecordManForm(dm, changeListSettings(), parent)
{
    setObjectName(QStringLiteral("TfrmAssetBGman"));
    setWindowTitle(QStringLiteral("资产变更记录管理"));
    DBGridEh1->setHeadingSort(DataGrid::HeadingSort::MemMarkerOnly);
    DBGridEh1->setColumns(MakeGridColumns({{"F_ZCcode", "资产编号"}, {"F_ZCname", "资产名称"},
        {"F_spec", "规格型号"}, {"F_GBcode", "国标编码"}, {"F_BGmem", "变更原因"}, {"F_BGdate", "变更日期"},
        {"F_user", "原保管员"}, {"F_BGuser", "变更后保管员"}, {"F_useDept", "原使用部门"},
        {"F_BGuseDept", "变更后使用部门"}, {"F_useState", "原使用情况"}, {"F_Address", "原存放地点"},
        {"F_BGaddress", "变更后存放地点"}, {"F_BGuseState", "变更后使用情况"}, {"F_OriginValue", "原值"},
        {"F_BGoriginValue", "变更后原值"}, {"F_amount", "原数量"}, {"F_BGamount", "变更后数量"},
        {"F_QTmem", "其他变更信息"}, {"F_STemp", "申请人"}, {"F_PZemp", "批准人"}, {"F_Memo1", "备注"}}));
}

RowQuery TfrmAssetBGman::statement() const
{
    ChangeListFilter f;
    f.dates = dates();
    f.queryType = queryType();
    f.text = queryText();
    f.listType = listType();
    f.listAll = listAll();
    f.listValue = listValue();
    return ChangeListRows(f, CurOper(), dm().dialect());
}

QStringList TfrmAssetBGman::valueListNames(int listType, bool* ok)
{
    static const char* const keys[] = {"usestate", "user", "usedept", "user", "user"};
    // Custodian, applicant and approver (1, 3 and 4) all choose from the user list. The position
    // is limited to the array: -1 reads entry 0, "usestate", and 7 reads entry 4, "user".
    return CodeListNames(dm(), QLatin1String(keys[qBound(0, listType, 4)]), ok);
}

void TfrmAssetBGman::openEditor(int mode)
{
    TfrmAssetBGedit editor(dm(), DBGridEh1, this);
    // The callback is tested when the editor calls it, so one that was never set is simply
    // skipped.
    editor.setAssetsChanged([this] {
        if (m_assetsChanged)
            m_assetsChanged();
    });
    // Connected before the editor is shown, so that a save made while it is open moves the list to
    // the written record.
    connect(&editor, &RecordEditorBase::recordWritten, this, [this](int id) { reopenOn(id); });
    DispFormPos(&editor, 1);
    editor.ShowEditor(mode);
}

QString TfrmAssetBGman::deleteQuestion() const
{
    return QStringLiteral("真的要删除当前资产名称 为 ")
        + SqlValue::text(DBGridEh1->value(QStringLiteral("F_ZCname"))) + QStringLiteral(" 变更记录吗？");
}
