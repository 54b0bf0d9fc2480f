#include "BorrowPage.h"

#include "CommandCodes.h"

#include <QCheckBox>
#include <QVBoxLayout>

BorrowPage::BorrowPage(const DetailPageContext& context, QWidget* parentWidget)
    : GridDetailPage(
        {DetailTab::Borrowings, "DBGridEh6", "detail6", "借用记录", DataGrid::HeadingSort::Off,
            AssetRegisterService::AttachedKind::Borrowing,
            MakeGridColumns({{"F_user", "借出人"}, {"F_useDept", "借出部门"}, {"F_JYname", "借用人"},
                {"F_JYdept", "借用部门"}, {"F_JYdate", "借用日期"}, {"F_NHdate", "拟还日期"},
                {"F_amount", "数据"}, {"F_empname", "批准人"}, {"F_memo1", "备注"}, {"F_GHdate", "归还日期"},
                {"F_empname1", "经手人"}, {"F_memo2", "归还备注"}})},
        context, parentWidget)
{
    CheckBox2 = new QCheckBox(QStringLiteral("包含已归还"), m_page);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    static_cast<QVBoxLayout*>(m_page->layout())->insertWidget(0, CheckBox2);
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { setAsset(); });
}

bool BorrowPage::offers(int code) const
{
    return code == Cmd::DetailReturn || GridDetailPage::offers(code);
}

QString BorrowPage::statement() const
{
    QString sql = QStringLiteral("select * from t_AssetJY where F_mainID = :F_mainID ");
    if (!CheckBox2->isChecked())
        sql += QStringLiteral("and isNull(F_flag,0) = 0 ");
    return sql + QStringLiteral("order by F_ID");
}

QString BorrowPage::deleteQuestion() const
{
    return QStringLiteral("真的要删除当前") + dateField("F_JYdate") + QStringLiteral("日的借用记录吗？");
}
