/*
 * Supplies what sets the accessory list apart from the other detail pages: its columns, the query
 * on t_SetREC, the delete question and the editor. The base grid page receives the fixed settings
 * once through the constructor and gets the rest through virtual overrides. Adding depends on a
 * chosen asset and editing on a chosen row.
 */
#include "AccessoryPage.h"

#include "CommandCodes.h"
#include "CommandHost.h"
#include "SqlValue.h"
#include "TfrmSETrecEdit.h"

AccessoryPage::AccessoryPage(const DetailPageContext& context, QWidget* parentWidget)
    : GridDetailPage(
        {DetailTab::Accessories, "DBGridEh2", "detail1", "附属配件", DataGrid::HeadingSort::MemIgnored,
            AssetRegisterService::AttachedKind::Accessory,
            MakeGridColumns({{"F_code", "配件编号"}, {"F_name", "配件名称"}, {"F_spec", "型号规格"},
                {"F_address", "产地"}, {"F_unit", "单位"}, {"F_amount", "数量"}, {"F_price", "单价"},
                {"F_totalprice", "金额"}, {"F_memo1", "备注"}})},
        context, parentWidget)
{
}

QString AccessoryPage::statement() const
{
    return QStringLiteral("select * from t_SetREC where F_mainID = :F_mainID");
}

QString AccessoryPage::deleteQuestion() const
{
    return QStringLiteral("真的要删除名称为") + SqlValue::text(m_grid->value(QStringLiteral("F_name")))
        + QStringLiteral("的配件记录吗？");
}

bool AccessoryPage::implements(int code) const
{
    // These two codes match the add() and edit() overrides below; a code claimed here needs its
    // handler overridden too.
    return code == Cmd::DetailNew || code == Cmd::DetailEdit;
}

void AccessoryPage::add()
{
    if (!assetChosen(QStringLiteral("请先选择要增加配件信息的资产！")))
        return;
    // The editor lives on the stack, so showEditor() has to be finished with it before add()
    // returns.
    TfrmSETrecEdit editor(m_ctx.dm, m_grid, m_ctx.assets, m_ctx.host.commandWindow());
    showEditor(editor, RecordEditorBase::ModeNew);
}

void AccessoryPage::edit()
{
    if (!recordChosen(QStringLiteral("此表为空，没有配件信息记录需要修改！")))
        return;
    TfrmSETrecEdit editor(m_ctx.dm, m_grid, m_ctx.assets, m_ctx.host.commandWindow());
    showEditor(editor, RecordEditorBase::ModeEdit);
}
