/*
 * Drives the window that lists lendings and opens the dialogs for editing and returning them. The
 * settings handed to the base class fix captions, filters, reports and messages, and the
 * constructor adds the return action, one more filter and the columns. On each query statement()
 * gathers the filter controls into a BorrowListFilter, from which BorrowListRows() builds the
 * query. Both dialogs work on the current grid row and signal each written record, whereupon the
 * list is reopened on that id.
 */
#include "TfrmAssetJYman.h"

#include "BorrowPage.h"
#include "BorrowRecord.h"
#include "BorrowRepairQuery.h"
#include "DataGrid.h"
#include "OperState.h"
#include "SqlValue.h"
#include "StandardIcon.h"
#include "TfrmAssetGHedit.h"
#include "TfrmAssetJYedit.h"
#include "WidgetHostServices.h"

#include <QAction>
#include <QCheckBox>
#include <QStyle>
#include <QToolBar>

namespace {

RecordManForm::Settings borrowListSettings()
{
    RecordManForm::Settings s;
    s.layoutName = QStringLiteral("assetjyman");
    s.saveLayoutName = QStringLiteral("assetjyman");
    s.exportTitle = QStringLiteral("资产借用记录列表");
    s.dateCaption = QStringLiteral("借用日期：");
    s.queryTypes = {QStringLiteral("资产编号"), QStringLiteral("资产名称"), QStringLiteral("规格型号"),
        QStringLiteral("国标编码"), QStringLiteral("借 用 人"), QStringLiteral("批 准 人"),
        QStringLiteral("备    注")};
    s.listTypes = {QStringLiteral("使用情况"), QStringLiteral("保 管 员"), QStringLiteral("使用部门"),
        QStringLiteral("借用部门")};
    // Runs parallel to listTypes: the same four entries in the same order, here without the
    // padding inside the words.
    s.listTitles = {QStringLiteral("使用情况"), QStringLiteral("保管员"), QStringLiteral("使用部门"),
        QStringLiteral("借用部门")};
    // statement() recognises this entry by its position, row 0. An entry placed ahead of it would
    // turn into the overdue filter.
    s.ruleRows = {QStringLiteral("逾期未还")};
    s.reports = {{QStringLiteral("资产借用记录列表"), QStringLiteral("frAssetJYman")},
        {QStringLiteral("资产借用申请表格"), QStringLiteral("frAssetJYman1")}};
    // The column shown in the grid as "批准人".
    s.approverField = QStringLiteral("F_empname");
    s.kind = AssetRegisterService::AttachedKind::Borrowing;
    s.emptyEditText = QStringLiteral("此表为空，没有记录需要修改！");
    s.approvedEditText = BorrowApprovedText();
    s.approvedDeleteText = BorrowApprovedDeleteText();
    return s;
}

} // namespace

TfrmAssetJYman::TfrmAssetJYman(DataServices& dm, QWidget* parent)
    : RecordManForm(dm, borrowListSettings(), parent)
{
    setObjectName(QStringLiteral("TfrmAssetJYman"));
    setWindowTitle(QStringLiteral("资产借用记录管理"));
    tbGuiHuan = new QAction(StandardIcon(QStyle::SP_BrowserReload), QStringLiteral("归还"), this);
    tbGuiHuan->setObjectName(QStringLiteral("tbGuiHuan"));
    // insertAction() puts the new action in front of tbPZ, which the base class must have created
    // by now.
    ToolBar1->insertAction(tbPZ, tbGuiHuan);
    connect(tbGuiHuan, &QAction::triggered, this, &TfrmAssetJYman::tbGuiHuanClick);

    CheckBox1 = new QCheckBox(QStringLiteral("包含已归还"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    addFilterControl(CheckBox1);
    connect(CheckBox1, &QCheckBox::toggled, this, &TfrmAssetJYman::requery);

    DBGridEh1->setHeadingSort(DataGrid::HeadingSort::MemMarkerOnly);
    DBGridEh1->setRowColorHook(OverdueLendingColors());
    // layoutLoaded() and the click handlers look columns up by these field names, not by their
    // captions or positions.
    DBGridEh1->setColumns(MakeGridColumns({{"F_ZCcode", "资产编号"}, {"F_ZCname", "资产名称"},
        {"F_spec", "规格型号"}, {"F_useState", "使用情况"}, {"F_PZmem", "详细配置"}, {"F_user", "保管员"},
        {"F_useDept", "使用部门"}, {"F_JYname", "借用人"}, {"F_JYdept", "借用部门"}, {"F_JYdate", "借用日期"},
        {"F_NHdate", "拟还日期"}, {"F_amount", "数量"}, {"F_empname", "批准人"}, {"F_memo1", "备注"},
        {"F_GHdate", "归还日期"}, {"F_empname1", "经手人"}, {"F_memo2", "归还备注"}}));
}

void TfrmAssetJYman::layoutLoaded()
{
    // Quantities in the organisation's pattern, the total beneath them too.
    const int c = DBGridEh1->columnIndex(QStringLiteral("F_amount"));
    // A negative index means the grid has no such column; the layout is then left as it is.
    if (c < 0)
        return;
    // A local copy: the changes reach the grid through setColumn() below.
    GridColumn column = DBGridEh1->column(c);
    column.displayFormat = CurOper().AmountFormat;
    column.footerKind = FooterKind::Sum;
    DBGridEh1->setColumn(c, column);
}

RowQuery TfrmAssetJYman::statement() const
{
    BorrowListFilter f;
    f.dates = dates();
    f.queryType = queryType();
    f.text = queryText();
    f.listType = listType();
    f.listAll = listAll();
    f.listValue = listValue();
    f.includeReturned = CheckBox1->isChecked();
    f.overdueOnly = listRuleRow() == 0;
    // The workstation's date, taken anew for each query, so a window left open past midnight
    // judges by the new day once it is queried again.
    f.today = QDate::currentDate();
    return BorrowListRows(f, CurOper(), dm().dialect());
}

QStringList TfrmAssetJYman::valueListNames(int listType, bool* ok)
{
    const QString column = BorrowListValueColumn(listType);
    // Returns before the database is asked, so *ok keeps whatever value the caller gave it.
    if (column.isEmpty())
        return {};
    return dm().ComboItems(RecordValueListSql(QStringLiteral("t_AssetJY"), column), {}, ok);
}

void TfrmAssetJYman::openEditor(int mode)
{
    TfrmAssetJYedit editor(dm(), DBGridEh1, this);
    // Runs while the editor is still open, since the editor is a local object that lives until
    // ShowEditor() returns. The connection ends with it.
    connect(&editor, &RecordEditorBase::recordWritten, this, [this](int id) { reopenOn(id); });
    DispFormPos(&editor, 1);
    editor.ShowEditor(mode);
}

void TfrmAssetJYman::tbGuiHuanClick()
{
    if (DBGridEh1->rowCount() == 0)
        return;
    // The row's F_flag chooses between recording a return and editing one; a negative mode means
    // that neither applies.
    const int mode = ReturnEditorMode(DBGridEh1->value(QStringLiteral("F_flag")));
    if (mode < 0)
        return;
    TfrmAssetGHedit editor(dm(), DBGridEh1, this);
    connect(&editor, &RecordEditorBase::recordWritten, this, [this](int id) { reopenOn(id); });
    DispFormPos(&editor, 1);
    editor.ShowEditor(mode);
}

QString TfrmAssetJYman::deleteQuestion() const
{
    return QStringLiteral("真的要删除当前资产名称 为 ")
        + SqlValue::text(DBGridEh1->value(QStringLiteral("F_ZCname"))) + QStringLiteral(" 借用记录吗？");
}
