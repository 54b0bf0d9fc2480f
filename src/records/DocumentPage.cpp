#include "DocumentPage.h"

#include "SqlValue.h"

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
    return QStringLiteral("select * from t_FileREC where F_mainID = :F_mainID order by F_ID");
}

QString DocumentPage::deleteQuestion() const
{
    return QStringLiteral("真的要删除当前") + dateField("F_fileDate") + QStringLiteral("日的文档记录吗？");
}
