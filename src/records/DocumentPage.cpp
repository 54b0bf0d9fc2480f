/*
 * Lists the documents of the current asset in a grid and opens a document editor to add or change
 * one. The base page's checks run first, so no editor is built without an asset to attach to or a
 * record to edit. Both paths build the same editor and differ only in the mode passed on.
 */
#include "DocumentPage.h"

#include "CommandCodes.h"
#include "CommandHost.h"
#include "SqlValue.h"
#include "TfrmFileRecEdit.h"

DocumentPage::DocumentPage(const DetailPageContext& context, QWidget* parentWidget)
    : GridDetailPage({DetailTab::Documents, "DBGridEh3", "detail3", "文档信息",
                         DataGrid::HeadingSort::MemIgnored, AssetRegisterService::AttachedKind::Document,
                         MakeGridColumns({{"F_FileDate", "文件日期"}, {"F_FileType", "文件类型"},
                             {"F_FileName", "文档名称"}, {"F_empName", "管理人员"}, {"F_Address", "存放位置"},
                             {"F_memo1", "主要内容"}, {"F_memo2", "备注信息"}})},
        context, parentWidget)
{
}

QString DocumentPage::statement() const
{
    // F_ID keeps the rows in one stable order across reloads.
    return QStringLiteral("select * from t_FileREC where F_mainID = :F_mainID order by F_ID");
}

QString DocumentPage::deleteQuestion() const
{
    return QStringLiteral("真的要删除当前") + dateField("F_fileDate") + QStringLiteral("日的文档记录吗？");
}

bool DocumentPage::implements(int code) const
{
    return code == Cmd::DetailNew || code == Cmd::DetailEdit;
}

void DocumentPage::add()
{
    if (!assetChosen(QStringLiteral("请先选择要增加文档信息的资产！")))
        return;
    // A fresh editor is built for each call, so no field contents carry over from an earlier one.
    TfrmFileRecEdit editor(m_ctx.dm, m_grid, m_ctx.assets, m_ctx.host.commandWindow());
    showEditor(editor, RecordEditorBase::ModeNew);
}

void DocumentPage::edit()
{
    if (!recordChosen(QStringLiteral("此表为空，没有文档信息记录需要修改！")))
        return;
    TfrmFileRecEdit editor(m_ctx.dm, m_grid, m_ctx.assets, m_ctx.host.commandWindow());
    showEditor(editor, RecordEditorBase::ModeEdit);
}
