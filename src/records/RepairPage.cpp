/*
 * Configures the grid page for repair records and opens its editor. The constructor hands tab,
 * columns and record kind to GridDetailPage; add and edit check for a chosen asset or record, then
 * both go through openEditor, differing in the mode.
 */
#include "RepairPage.h"

#include "CommandCodes.h"
#include "CommandHost.h"
#include "SqlValue.h"
#include "TfrmAssetWXedit1.h"

RepairPage::RepairPage(const DetailPageContext& context, QWidget* parentWidget)
    : GridDetailPage({DetailTab::Repairs, "DBGridEh5", "detail5", "维修记录",
                         DataGrid::HeadingSort::MemIgnored, AssetRegisterService::AttachedKind::Repair,
                         MakeGridColumns({{"F_sendDate", "送修日期"}, {"F_memo1", "故障描述"},
                             {"F_wxDate", "维修日期"}, {"F_wxPrice", "维修费用"}, {"F_memo2", "修理描述"},
                             {"F_memo3", ""}, {"F_STemp", "申请人"}, {"F_PZemp", "批准人"}})},
        context, parentWidget)
{
}

QString RepairPage::statement() const
{
    return QStringLiteral("select * from t_AssetXL where F_mainID = :F_mainID order by F_ID");
}

QString RepairPage::deleteQuestion() const
{
    return QStringLiteral("真的要删除当前送修日期 为") + dateField("F_sendDate")
        + QStringLiteral("的 维修记录吗？");
}

bool RepairPage::implements(int code) const
{
    // Codes other than these two are reported as not implemented here.
    return code == Cmd::DetailNew || code == Cmd::DetailEdit;
}

void RepairPage::add()
{
    if (assetChosen(QStringLiteral("请先选择要增加维修记录的资产！")))
        openEditor(RecordEditorBase::ModeNew);
}

void RepairPage::edit()
{
    if (recordChosen(QStringLiteral("此表为空，没有维修记录需要修改！")))
        openEditor(RecordEditorBase::ModeEdit);
}

void RepairPage::openEditor(int mode)
{
    // The editor is local to this call, so showEditor must be done with it when it returns.
    TfrmAssetWXedit1 editor(m_ctx.dm, m_grid, m_ctx.assets, m_ctx.host.commandWindow());
    showEditor(editor, mode);
}
