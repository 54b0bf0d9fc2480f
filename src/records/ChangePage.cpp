/*
 * Shows the change records of the current asset in a grid and opens the change editor for them.
 * add() and edit() each pass a check in the base page first, then meet in openEditor(), which
 * differs between them only by mode. The editor also receives a callback that can reopen the asset
 * list.
 */
#include "ChangePage.h"

#include "CommandCodes.h"
#include "CommandHost.h"
#include "SqlValue.h"
#include "TfrmAssetBGedit1.h"

ChangePage::ChangePage(const DetailPageContext& context, QWidget* parentWidget)
    : GridDetailPage(
        {DetailTab::Changes, "DBGridEh4", "detail4", "变更记录", DataGrid::HeadingSort::Off,
            AssetRegisterService::AttachedKind::Change,
            MakeGridColumns({{"F_BGmem", "变更原因"}, {"F_BGdate", "变更日期"}, {"F_user", "原保管员"},
                {"F_BGuser", "变更后保管员"}, {"F_useDept", "原使用部门"}, {"F_BGuseDept", "变更后使用部门"},
                {"F_useState", "原使用情况"}, {"F_Address", "原存放地点"}, {"F_BGaddress", "变更后存放地点"},
                {"F_BGuseState", "变更后使用情况"}, {"F_OriginValue", "原值"},
                {"F_BGoriginValue", "变更后原值"}, {"F_amount", "原数量"}, {"F_BGamount", "变更后数量"},
                {"F_QTmem", "其他变更信息"}, {"F_STemp", "申请人"}, {"F_PZemp", "批准人"},
                {"F_Memo1", "备注"}})},
        context, parentWidget)
{
}

QString ChangePage::statement() const
{
    // There is no order by, so the database decides the row order.
    return QStringLiteral("select * from t_BGrec where F_mainID = :F_mainID");
}

QString ChangePage::deleteQuestion() const
{
    return QStringLiteral("真的要删除当前") + dateField("F_BGdate") + QStringLiteral("日的资产变更记录吗？");
}

bool ChangePage::implements(int code) const
{
    return code == Cmd::DetailNew || code == Cmd::DetailEdit;
}

void ChangePage::add()
{
    if (assetChosen(QStringLiteral("请先选择要增加变更信息的资产！")))
        openEditor(RecordEditorBase::ModeNew);
}

void ChangePage::edit()
{
    if (recordChosen(QStringLiteral("此表为空，没有资产变更记录需要修改！")))
        openEditor(RecordEditorBase::ModeEdit);
}

void ChangePage::openEditor(int mode)
{
    // The editor lives on the stack, so it and the callback capturing this end with the call.
    TfrmAssetBGedit1 editor(m_ctx.dm, m_grid, m_ctx.assets, m_ctx.host.commandWindow());
    editor.setAssetsChanged([this](const QVariant& assetId) {
        // The hook is optional: a context without it leaves the asset list as it was.
        if (m_ctx.reopenAssets)
            m_ctx.reopenAssets(assetId);
    });
    showEditor(editor, mode);
}
