/*
 * Lists asset changes with old and new values side by side, filtered by date, asset, people,
 * department and place. The constructor builds the filter controls and grid columns on top of
 * QueryListForm, whose fixed options come from listSettings. formShowing then completes the number
 * formats, some of which depend on the current operator. rowQuery reads the controls through
 * filterOf at each call and passes the filter on to ChangeQueryRows, so the controls must exist
 * before it runs.
 */
#include "TfrmAssetBGcxtj.h"

#include "ChangeRecordQuery.h"
#include "CodeListCombo.h"
#include "FormParts.h"
#include "NumberFormat.h"
#include "OperState.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// The field name goes through QLatin1String, so it must stay plain Latin-1 text. The quantity
// columns pass an empty format because formShowing supplies theirs.
GridColumn sumColumn(const char* field, const QString& caption, const QString& format)
{
    GridColumn c {QLatin1String(field), caption};
    c.displayFormat = format;
    c.footerKind = FooterKind::Sum;
    return c;
}

} // namespace

// Evaluated as an argument of the base constructor, before this class's own members exist, so it
// may use nothing but constants.
QueryListForm::Settings TfrmAssetBGcxtj::listSettings()
{
    Settings s;
    s.layoutName = QStringLiteral("assetBGcxtj");
    s.templateName = QStringLiteral("frAssetBGcxtj");
    s.exportTitle = QStringLiteral("固定资产变更查询统计列表");
    s.datePrefix = QStringLiteral("变更");
    s.headingSort = DataGrid::HeadingSort::MemMarkerOnly;
    s.multiSelect = true;
    s.gridPrintMenu = true;
    return s;
}

TfrmAssetBGcxtj::TfrmAssetBGcxtj(DataServices& dm, QWidget* parent)
    : QueryListForm(dm, listSettings(), parent)
{
    setObjectName(QStringLiteral("frmAssetBGcxtj"));
    setWindowTitle(QStringLiteral("固定资产变更查询统计列表"));

    // rowQuery takes the first date range without checking for one, so this call must stay.
    addDateRange(QStringLiteral("变更日期："));
    addFilter(QStringLiteral("资产编码："), edtcode = NamedLineEdit("edtcode"));
    addFilter(QStringLiteral("资产名称："), edtName = NamedLineEdit("edtName"));
    addFilter(QStringLiteral("规格型号："), edtspec = NamedLineEdit("edtspec"));
    addFilter(QStringLiteral("国标编码："), edtGBcode = NamedLineEdit("edtGBcode"));
    cbbUseState = new CodeListCombo(dm, QStringLiteral("usestate"));
    cbbUseState->setObjectName(QStringLiteral("cbbUseState"));
    addFilter(QStringLiteral("使用情况："), cbbUseState);
    cbbUser = new CodeListCombo(dm, QStringLiteral("user"));
    cbbUser->setObjectName(QStringLiteral("cbbUser"));
    addFilter(QStringLiteral("保管人员："), cbbUser);
    addDeptPicker();
    addFilter(QStringLiteral("存放地点："), edtAddress = NamedLineEdit("edtAddress"));
    // Same "user" list as cbbUser but a separate combo, so applicant and keeper can be filtered
    // independently.
    cbbSTemp = new CodeListCombo(dm, QStringLiteral("user"));
    cbbSTemp->setObjectName(QStringLiteral("cbbSTemp"));
    addFilter(QStringLiteral("申 请 人："), cbbSTemp);

    const QString money = QStringLiteral("￥,0.00");
    GridColumn date {QStringLiteral("F_BGdate"), QStringLiteral("变更日期")};
    date.displayFormat = QStringLiteral("yyyy-MM-dd");
    GridColumn code {QStringLiteral("F_ZCcode"), QStringLiteral("资产编号")};
    // This column has nothing to add up, so its footer cell carries the label of the totals.
    code.footerKind = FooterKind::Text;
    code.footerValue = QStringLiteral("合  计");
    DBGridEh1->setColumns({code, {QStringLiteral("F_ZCname"), QStringLiteral("资产名称")},
        {QStringLiteral("F_spec"), QStringLiteral("规格型号")},
        {QStringLiteral("F_BGmem"), QStringLiteral("变更原因")}, date,
        {QStringLiteral("F_user"), QStringLiteral("原保管员")},
        {QStringLiteral("F_BGuser"), QStringLiteral("变更后保管员")},
        {QStringLiteral("F_useDept"), QStringLiteral("原使用部门")},
        {QStringLiteral("F_BGuseDept"), QStringLiteral("变更后使用部门")},
        {QStringLiteral("F_useState"), QStringLiteral("原使用情况")},
        {QStringLiteral("F_Address"), QStringLiteral("原存放地点")},
        {QStringLiteral("F_BGaddress"), QStringLiteral("变更后存放地点")},
        {QStringLiteral("F_BGuseState"), QStringLiteral("变更后使用情况")},
        sumColumn("F_OriginValue", QStringLiteral("原值"), money),
        sumColumn("F_BGoriginValue", QStringLiteral("变更后原值"), money),
        sumColumn("F_amount", QStringLiteral("原数量"), QString()),
        sumColumn("F_BGamount", QStringLiteral("变更后数量"), QString()),
        {QStringLiteral("F_QTmem"), QStringLiteral("其他变更信息")},
        {QStringLiteral("F_STemp"), QStringLiteral("申请人")},
        {QStringLiteral("F_PZemp"), QStringLiteral("批准人")},
        {QStringLiteral("F_memo1"), QStringLiteral("备注")}});
}

void TfrmAssetBGcxtj::formShowing()
{
    // Quantities in the organisation's pattern, in the cells and in their totals alike. A value
    // after the change of 0 leaves the asset's own: it shows blank, as the printed voucher has it,
    // not as a change to nothing.
    const QList<GridColumn> columns = DBGridEh1->columns();
    for (int i = 0; i < columns.size(); ++i) {
        GridColumn c = columns[i];
        if (c.field.contains(QLatin1String("amount"), Qt::CaseInsensitive))
            c.displayFormat = CurOper().AmountFormat;
        // Must follow the amount test, since it wraps whatever format is set by then: F_BGamount
        // matches both tests and gets the operator's pattern with zero blanked, F_amount gets the
        // pattern alone, and F_BGoriginValue keeps its money format with zero blanked.
        if (c.field.compare(QLatin1String("F_BGoriginValue"), Qt::CaseInsensitive) == 0
            || c.field.compare(QLatin1String("F_BGamount"), Qt::CaseInsensitive) == 0)
            c.displayFormat = NumberFormat::blankingZero(c.displayFormat);
        // c is a copy, so a change reaches the grid only through setColumn; untouched columns are
        // not set again.
        if (!(c == columns[i]))
            DBGridEh1->setColumn(i, c);
    }
}

namespace {

ChangeQueryFilter filterOf(const TfrmAssetBGcxtj& f, const DateRangeFilter& dates)
{
    ChangeQueryFilter q;
    q.dates = dates;
    q.code = f.edtcode->text();
    q.name = f.edtName->text();
    q.spec = f.edtspec->text();
    q.gbCode = f.edtGBcode->text();
    // The combos are read by their displayed text, not by an index or item data, so the query has
    // to compare against that text.
    q.useState = f.cbbUseState->currentText();
    q.user = f.cbbUser->currentText();
    q.useDept = f.cbbUseDept->currentText();
    q.address = f.edtAddress->text();
    q.applicant = f.cbbSTemp->currentText();
    return q;
}

} // namespace

RowQuery TfrmAssetBGcxtj::rowQuery() const
{
    return ChangeQueryRows(filterOf(*this, dateRanges().first().filter()), CurOper(), dm().dialect());
}
