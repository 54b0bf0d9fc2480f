/*
 * Searches asset lendings by two date ranges, asset fields and borrower fields, and shows them in
 * a grid with a quantity total. The constructor builds the filters and columns, and formShowing
 * applies the operator's quantity pattern. For a search, rowQuery takes the two date ranges by
 * position, lets filterOf add the remaining fields, and has BorrowQueryRows make the query. The
 * order in which the constructor adds the ranges is therefore part of how the query works.
 */
#include "TfrmAssetJYcxtj.h"

#include "BorrowRepairQuery.h"
#include "CodeListCombo.h"
#include "FormParts.h"
#include "OperState.h"

#include <QComboBox>
#include <QLineEdit>

QueryListForm::Settings TfrmAssetJYcxtj::listSettings()
{
    Settings s;
    s.layoutName = QStringLiteral("assetJYcxtj");
    s.templateName = QStringLiteral("frAssetJYcxtj");
    s.exportTitle = QStringLiteral("固定资产借用查询统计列表");
    s.datePrefix = QStringLiteral("借入");
    s.headingSort = DataGrid::HeadingSort::Off;
    s.gridPrintMenu = true;
    return s;
}

TfrmAssetJYcxtj::TfrmAssetJYcxtj(DataServices& dm, QWidget* parent)
    : QueryListForm(dm, listSettings(), parent)
{
    setObjectName(QStringLiteral("frmAssetJYcxtj"));
    setWindowTitle(QStringLiteral("固定资产借用查询统计列表"));

    // Both date pairs on the first row, four fields to each row below.
    setFilterColumns(4);
    // This range must stay the first one added, because rowQuery takes the lending dates from
    // position 0. Its pickers are not stored here; the second range's are kept in members as well.
    addDateRange(QStringLiteral("借入日期："));
    const DateRange returned = addDateRange(
        QStringLiteral("归还日期："), QStringLiteral("dtpfromDate1"), QStringLiteral("dtptoDate1"));
    dtpfromDate1 = returned.from;
    dtptoDate1 = returned.to;
    addFilter(QStringLiteral("资产编码："), edtcode = NamedLineEdit("edtcode"));
    addFilter(QStringLiteral("资产名称："), edtName = NamedLineEdit("edtName"));
    addFilter(QStringLiteral("规格型号："), edtspec = NamedLineEdit("edtspec"));
    addFilter(QStringLiteral("国标编码："), edtGBcode = NamedLineEdit("edtGBcode"));
    addFilter(QStringLiteral("使用情况："), cbbUseState = NamedCodeCombo(dm, "usestate", "cbbUseState"));
    addFilter(QStringLiteral("保管人员："), cbbUser = NamedCodeCombo(dm, "user", "cbbUser"));
    addDeptPicker();
    // The lending keeps no applicant, so there is no "申 请 人：" to search by.
    addFilter(QStringLiteral("存放地点："), edtAddress = NamedLineEdit("edtAddress"));
    addFilter(QStringLiteral("借 用 人："), edtJYname = NamedLineEdit("edtJYname"));
    // Two department filters exist side by side: this one is the borrowing department, while the
    // department picker added earlier is the one that uses the asset. They end up in borrowDept
    // and useDept.
    addFilter(QStringLiteral("借用部门："), cbbJYdept = NamedCodeCombo(dm, "usedept", "cbbJYdept"));

    GridColumn code = ListColumn("F_ZCcode", "资产编号", 100);
    code.footerKind = FooterKind::Text;
    code.footerValue = QStringLiteral("合  计");
    // The one column that is summed; the asset code column labels the total.
    GridColumn amount = ListColumn("F_amount", "数据", 60, "", 2);
    amount.footerKind = FooterKind::Sum;
    DBGridEh1->setColumns({code, ListColumn("F_ZCname", "资产名称", 120),
        ListColumn("F_spec", "规格型号", 100), ListColumn("F_useState", "使用情况", 70),
        ListColumn("F_PZmem", "详细配置", 140), ListColumn("F_user", "保管员", 70),
        ListColumn("F_useDept", "使用部门", 90), ListColumn("F_JYname", "借用人", 70),
        ListColumn("F_JYdept", "借用部门", 90), ListColumn("F_JYdate", "借用日期", 80, "yyyy-MM-dd", 1),
        ListColumn("F_NHdate", "拟还日期", 80, "yyyy-MM-dd", 1), amount,
        ListColumn("F_empname", "批准人", 70), ListColumn("F_memo1", "备注", 120),
        ListColumn("F_GHdate", "归还日期", 80, "yyyy-MM-dd", 1), ListColumn("F_empname1", "经手人", 70),
        ListColumn("F_memo2", "归还备注", 120)});
}

void TfrmAssetJYcxtj::formShowing()
{
    // The quantity in the organisation's pattern, in the cells and in the total alike.
    const int i = DBGridEh1->columnIndex(QStringLiteral("F_amount"));
    // A negative index means the grid has no such column, and there is then nothing to format.
    if (i < 0)
        return;
    // The column is edited as a copy, so the new pattern takes effect only when setColumn writes
    // it back.
    GridColumn c = DBGridEh1->column(i);
    c.displayFormat = CurOper().AmountFormat;
    DBGridEh1->setColumn(i, c);
}

namespace {

// Being outside the class, this reads the form's widgets directly and gets the two date filters as
// arguments. Both have the same type, so swapping them would still compile and would search
// lending dates by the return range.
BorrowQueryFilter filterOf(
    const TfrmAssetJYcxtj& f, const DateRangeFilter& lent, const DateRangeFilter& returned)
{
    BorrowQueryFilter q;
    q.dates = lent;
    q.returnDates = returned;
    q.code = f.edtcode->text();
    q.name = f.edtName->text();
    q.spec = f.edtspec->text();
    q.gbCode = f.edtGBcode->text();
    q.useState = f.cbbUseState->currentText();
    q.user = f.cbbUser->currentText();
    q.useDept = f.cbbUseDept->currentText();
    q.address = f.edtAddress->text();
    q.borrower = f.edtJYname->text();
    q.borrowDept = f.cbbJYdept->currentText();
    return q;
}

} // namespace

RowQuery TfrmAssetJYcxtj::rowQuery() const
{
    // Position 0 is the lending range and position 1 the return range, following the addDateRange
    // calls in the constructor. Another range added ahead of them would shift both.
    return BorrowQueryRows(
        filterOf(*this, dateRanges().at(0).filter(), dateRanges().at(1).filter()), CurOper(), dm().dialect());
}
