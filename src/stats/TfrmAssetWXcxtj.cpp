/*
 * Sets up a read-only repair list on top of QueryListForm: the constructor lays out the filter
 * fields and the grid columns, and rowQuery() turns what the fields hold at that moment into the
 * statement to open. filterOf() does the copying from widgets to a RepairQueryFilter. The two date
 * ranges are found again by the order in which the constructor added them, so that order and
 * rowQuery() must change together.
 */
#include "TfrmAssetWXcxtj.h"

#include "BorrowRepairQuery.h"
#include "CaptionedFieldGrid.h"
#include "CategoryPicker.h"
#include "CodeListCombo.h"
#include "FormParts.h"
#include "OperState.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

QueryListForm::Settings TfrmAssetWXcxtj::listSettings()
{
    Settings s;
    s.layoutName = QStringLiteral("assetwxcxtj");
    s.templateName = QStringLiteral("frAssetwxcxtj");
    s.exportTitle = QStringLiteral("固定资产维修统计列表");
    s.datePrefix = QStringLiteral("送修");
    s.headingSort = DataGrid::HeadingSort::Sort;
    s.gridPrintMenu = true;
    return s;
}

TfrmAssetWXcxtj::TfrmAssetWXcxtj(DataServices& dm, QWidget* parent)
    : QueryListForm(dm, listSettings(), parent)
{
    setObjectName(QStringLiteral("frmAssetWXcxtj"));
    setWindowTitle(QStringLiteral("固定资产维修统计列表"));

    // Both date pairs on the first row, four fields to each row below.
    setFilterColumns(4);
    // The sending range must be added first and the repair range second. rowQuery() reads them
    // back as positions 0 and 1, so swapping the calls would filter each date by the other's
    // fields without any error.
    addDateRange(QStringLiteral("送修日期："));
    const DateRange repaired = addDateRange(
        QStringLiteral("维修日期："), QStringLiteral("dtpfromDate1"), QStringLiteral("dtptoDate1"));
    dtpfromDate1 = repaired.from;
    dtptoDate1 = repaired.to;
    addFilter(QStringLiteral("故障原因："), edtMemo1 = NamedLineEdit("edtMemo1"));
    addFilter(QStringLiteral("修理描述："), edtMemo2 = NamedLineEdit("edtMemo2"));
    addFilter(QStringLiteral("资产编号："), edtcode = NamedLineEdit("edtcode"));
    addFilter(QStringLiteral("资产名称："), edtName = NamedLineEdit("edtName"));
    // Created apart from its addFilter() call because it shares one cell with the picker button.
    edttype = NamedLineEdit("edttype");
    SpeedButton3 = CategoryPicker::Button();
    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmAssetWXcxtj::SpeedButton3Click);
    addFilter(QStringLiteral("资产分类："), CaptionedFieldGrid::inRow({edttype, SpeedButton3}));
    addFilter(QStringLiteral("规格型号："), edtspec = NamedLineEdit("edtspec"));
    addFilter(QStringLiteral("制造厂家："), edtFactory = NamedLineEdit("edtFactory"));
    addFilter(QStringLiteral("国标编码："), edtGBcode = NamedLineEdit("edtGBcode"));
    addFilter(QStringLiteral("详细配置："), Memo1 = NamedLineEdit("Memo1"));
    addDeptPicker();
    addFilter(QStringLiteral("使用情况："), cbbUseState = NamedCodeCombo(dm, "usestate", "cbbUseState"));
    addFilter(QStringLiteral("保管人员："), cbbUser = NamedCodeCombo(dm, "user", "cbbUser"));
    addFilter(QStringLiteral("存放地点："), edtAddress = NamedLineEdit("edtAddress"));

    // The footer text under the code column labels the row in which the cost column shows its sum.
    GridColumn code = ListColumn("F_code", "资产编号", 100);
    code.footerKind = FooterKind::Text;
    code.footerValue = QStringLiteral("合  计");
    // The display format stays empty here; formShowing() fills it in from the operator's settings.
    GridColumn price = ListColumn("F_wxprice", "维修费用", 90, "", 2);
    price.footerKind = FooterKind::Sum;
    DBGridEh1->setColumns({code, ListColumn("F_name", "资产名称", 120), ListColumn("F_spec", "规格类别", 100),
        ListColumn("F_type", "资产分类", 160), ListColumn("F_useDept", "使用部门", 90),
        ListColumn("F_user", "保管人员", 70), ListColumn("F_useState", "使用情况", 70),
        ListColumn("F_sendDate", "送修日期", 80, "yyyy-MM-dd", 1), ListColumn("F_memo1", "故障原因", 140),
        ListColumn("F_wxDate", "维修日期", 80, "yyyy-MM-dd", 1), price,
        ListColumn("F_memo2", "修理描述", 140), ListColumn("F_PZemp", "批准人", 70),
        ListColumn("F_STemp", "申请人", 70)});
}

void TfrmAssetWXcxtj::formShowing()
{
    // The cost in the organisation's pattern for totals, in the cells and in the total alike.
    const int i = DBGridEh1->columnIndex(QStringLiteral("F_wxprice"));
    // A negative index means the grid has no cost column, and then there is nothing to format.
    if (i < 0)
        return;
    // This is a copy of the column, so the new format reaches the grid only through setColumn()
    // below.
    GridColumn c = DBGridEh1->column(i);
    c.displayFormat = CurOper().TotalFormat;
    DBGridEh1->setColumn(i, c);
}

void TfrmAssetWXcxtj::SpeedButton3Click()
{
    CategoryPicker::PickInto(dm(), this, edttype);
}

namespace {

// Texts are passed on as typed, neither trimmed nor checked, and the combos give their displayed
// text.
RepairQueryFilter filterOf(
    const TfrmAssetWXcxtj& f, const DateRangeFilter& sent, const DateRangeFilter& repaired)
{
    RepairQueryFilter q;
    q.dates = sent;
    q.repairDates = repaired;
    q.fault = f.edtMemo1->text();
    q.repairText = f.edtMemo2->text();
    q.code = f.edtcode->text();
    q.name = f.edtName->text();
    q.category = f.edttype->text();
    q.spec = f.edtspec->text();
    q.factory = f.edtFactory->text();
    q.gbCode = f.edtGBcode->text();
    q.config = f.Memo1->text();
    q.useDept = f.cbbUseDept->currentText();
    q.useState = f.cbbUseState->currentText();
    q.user = f.cbbUser->currentText();
    q.address = f.edtAddress->text();
    return q;
}

} // namespace

// Built afresh from the fields on each call, so it holds no state between queries. Position 0 is
// the sending range and 1 the repair range, as the constructor added them.
RowQuery TfrmAssetWXcxtj::rowQuery() const
{
    return RepairQueryRows(
        filterOf(*this, dateRanges().at(0).filter(), dateRanges().at(1).filter()), CurOper(), dm().dialect());
}
