/*
 * Lists the lendings of one asset and opens separate editors for lending and for return. The check
 * box feeds statement(), so toggling it calls setAsset() again to bring the list in line. add()
 * and edit() share one editor through openEditor(), while returnRecord() derives its mode from the
 * row's F_flag.
 */
#include "BorrowPage.h"

#include "BorrowRecord.h"
#include "CommandCodes.h"
#include "CommandHost.h"
#include "TfrmAssetGHedit1.h"
#include "TfrmAssetJYedit1.h"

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
    // Created in the body because it needs the m_page the base constructor made. statement() reads
    // this pointer, so no query may be built earlier.
    CheckBox2 = new QCheckBox(QStringLiteral("包含已归还"), m_page);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    // The cast is unchecked: the page's layout must be a QVBoxLayout. Index 0 puts the box above
    // the grid.
    static_cast<QVBoxLayout*>(m_page->layout())->insertWidget(0, CheckBox2);
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { setAsset(); });
    m_grid->setRowColorHook(OverdueLendingColors());
}

DataGridRowColorHook OverdueLendingColors()
{
    return [](const DataGridRow& row) -> std::optional<DataGridRowColors> {
        // The date is read at each call, so a lending can turn overdue while the page stays open.
        // An empty result leaves the row's colours alone.
        if (!IsOverdueRow([&row](const QString& f) { return row.value(f); }, QDate::currentDate()))
            return std::nullopt;
        return DataGridRowColors {QColor(Qt::red), QColor()};
    };
}

bool BorrowPage::implements(int code) const
{
    return code == Cmd::DetailNew || code == Cmd::DetailEdit || code == Cmd::DetailReturn;
}

void BorrowPage::add()
{
    if (assetChosen(QStringLiteral("请先选择要增加借用记录的资产！")))
        openEditor(RecordEditorBase::ModeNew);
}

void BorrowPage::edit()
{
    if (recordChosen(QStringLiteral("此表为空，没有借用记录需要修改！")))
        openEditor(RecordEditorBase::ModeEdit);
}

void BorrowPage::openEditor(int mode)
{
    TfrmAssetJYedit1 editor(m_ctx.dm, m_grid, m_ctx.assets, m_ctx.host.commandWindow());
    showEditor(editor, mode);
}

void BorrowPage::returnRecord()
{
    // A return is always of a lending: with none there is nothing the editor could write to.
    if (m_grid->rowCount() == 0)
        return;
    // The flag of the current row picks the mode, and a negative mode means no editor opens.
    const int mode = ReturnEditorMode(m_grid->value(QStringLiteral("F_flag")));
    if (mode < 0)
        return;
    TfrmAssetGHedit1 editor(m_ctx.dm, m_grid, m_ctx.assets, m_ctx.host.commandWindow());
    showEditor(editor, mode);
}

bool BorrowPage::offers(int code) const
{
    // Adds the return command to whatever the base page already offers.
    return code == Cmd::DetailReturn || GridDetailPage::offers(code);
}

QString BorrowPage::statement() const
{
    QString sql = QStringLiteral("select * from t_AssetJY where F_mainID = :F_mainID ");
    // A null flag counts as 0, so a row with F_flag null or 0 is listed and one with 1 is left out
    // until the box is ticked. The trailing spaces in both pieces keep the joined SQL valid.
    if (!CheckBox2->isChecked())
        sql += QStringLiteral("and isNull(F_flag,0) = 0 ");
    return sql + QStringLiteral("order by F_ID");
}

QString BorrowPage::deleteQuestion() const
{
    return QStringLiteral("真的要删除当前") + dateField("F_JYdate") + QStringLiteral("日的借用记录吗？");
}
