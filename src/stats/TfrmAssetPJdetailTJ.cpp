/*
 * Lists accessories together with the assets they belong to, filtered by fields of both, with
 * totals of quantity and amount. The constructor builds the filter rows and the grid, and
 * formShowing sets the operator's number patterns on three columns. The category field can be
 * typed in or filled by the picker button. rowQuery collects the fields into one filter with a
 * nested part for the asset and has AccessoryStatsRows make the query from it.
 */
#include "TfrmAssetPJdetailTJ.h"

#include "AttachmentStatsQuery.h"
#include "CaptionedFieldGrid.h"
#include "CategoryPicker.h"
#include "CodeListCombo.h"
#include "FormParts.h"
#include "OperState.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

QueryListForm::Settings TfrmAssetPJdetailTJ::listSettings()
{
    Settings s;
    s.layoutName = QStringLiteral("assetpjdetailtj");
    s.templateName = QStringLiteral("frAssetPJdetail");
    s.exportTitle = QStringLiteral("固定资产附属配件统计列表");
    s.headingSort = DataGrid::HeadingSort::MemMarkerOnly;
    s.gridPrintMenu = true;
    return s;
}

TfrmAssetPJdetailTJ::TfrmAssetPJdetailTJ(DataServices& dm, QWidget* parent)
    : QueryListForm(dm, listSettings(), parent)
{
    setObjectName(QStringLiteral("frmAssetPJdetailTJ"));
    setWindowTitle(QStringLiteral("固定资产附属配件统计列表"));

    // The asset's eight fields on the first two rows, the accessory's four on the third.
    setFilterColumns(4);
    addFilter(QStringLiteral("资产编号："), edtcode = NamedLineEdit("edtcode"));
    addFilter(QStringLiteral("资产名称："), edtName = NamedLineEdit("edtName"));
    // The field is created before it is added because it shares one panel entry with the picker
    // button.
    edttype = NamedLineEdit("edttype");
    SpeedButton3 = CategoryPicker::Button();
    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmAssetPJdetailTJ::SpeedButton3Click);
    addFilter(QStringLiteral("资产分类："), CaptionedFieldGrid::inRow({edttype, SpeedButton3}));
    addFilter(QStringLiteral("规格型号："), edtspec = NamedLineEdit("edtspec"));
    addFilter(QStringLiteral("国标编码："), edtGBcode = NamedLineEdit("edtGBcode"));
    // The department picker fills one of the eight asset places, so the accessory fields start on
    // the third row. An entry added or removed before them would move that break.
    addDeptPicker();
    addFilter(QStringLiteral("使用情况："), cbbUseState = NamedCodeCombo(dm, "usestate", "cbbUseState"));
    addFilter(QStringLiteral("保管人员："), cbbUser = NamedCodeCombo(dm, "user", "cbbUser"));
    addFilter(QStringLiteral("配件编号："), edtPcode = NamedLineEdit("edtPcode"));
    addFilter(QStringLiteral("配件名称："), edtPname = NamedLineEdit("edtPname"));
    addFilter(QStringLiteral("配件规格："), edtPspec = NamedLineEdit("edtPspec"));
    addFilter(QStringLiteral("配件产地："), edtPaddress = NamedLineEdit("edtPaddress"));

    // The totals row is labelled in this column; quantity and amount are summed, while the unit
    // price is not, since adding prices of different accessories means nothing.
    GridColumn code = ListColumn("F_code", "资产编号", 100);
    code.footerKind = FooterKind::Text;
    code.footerValue = QStringLiteral("合  计");
    GridColumn amount = ListColumn("s_amount", "数量", 60, "", 2);
    amount.footerKind = FooterKind::Sum;
    GridColumn total = ListColumn("s_totalprice", "金额", 100, "", 2);
    total.footerKind = FooterKind::Sum;
    DBGridEh1->setColumns({code, ListColumn("F_name", "资产名称", 130), ListColumn("F_type", "资产分类", 150),
        ListColumn("F_spec", "规格型号", 100), ListColumn("F_useState", "使用情况", 80),
        ListColumn("F_user", "保管人员", 70), ListColumn("F_useDept", "使用部门", 90),
        ListColumn("s_code", "配件编号", 90), ListColumn("s_name", "配件名称", 130),
        ListColumn("S_spec", "配件规格", 110), ListColumn("s_address", "配件产地", 90),
        ListColumn("s_unit", "单位", 50), amount, ListColumn("s_price", "单价", 90, "", 2), total,
        ListColumn("s_memo1", "备注", 150)});
}

void TfrmAssetPJdetailTJ::formShowing()
{
    // The organisation's number patterns, in the cells and in the totals alike.
    const OperState& oper = CurOper();
    // Each entry pairs a field name with its pattern: quantity, unit price and line amount have
    // separate ones. Another numeric column needs its own entry here to follow the operator's
    // settings.
    const std::pair<const char*, QString> formats[] = {
        {"s_amount", oper.AmountFormat}, {"s_price", oper.PriceFormat}, {"s_totalprice", oper.TotalFormat}};
    for (const auto& [field, format] : formats) {
        // The column is looked up by field name, not by a fixed position, so the patterns do not
        // depend on column order. A field the grid lacks is skipped and the others are still
        // formatted.
        const int i = DBGridEh1->columnIndex(QLatin1String(field));
        if (i < 0)
            continue;
        // This is a working copy; the grid changes only through setColumn.
        GridColumn c = DBGridEh1->column(i);
        c.displayFormat = format;
        DBGridEh1->setColumn(i, c);
    }
}

void TfrmAssetPJdetailTJ::SpeedButton3Click()
{
    // The picker gets the text field itself as its target, so a chosen category is read by
    // rowQuery just like typed text.
    CategoryPicker::PickInto(dm(), this, edttype);
}

RowQuery TfrmAssetPJdetailTJ::rowQuery() const
{
    AccessoryStatsFilter f;
    // Conditions on the asset go into f.asset and those on the accessory straight into f. Both
    // levels have code, name and spec, so a value put on the wrong level would compile and search
    // the wrong side.
    f.asset.code = edtcode->text();
    f.asset.name = edtName->text();
    f.asset.category = edttype->text();
    f.asset.spec = edtspec->text();
    f.asset.gbCode = edtGBcode->text();
    f.asset.useDept = cbbUseDept->currentText();
    f.asset.useState = cbbUseState->currentText();
    f.asset.user = cbbUser->currentText();
    f.code = edtPcode->text();
    f.name = edtPname->text();
    f.spec = edtPspec->text();
    f.address = edtPaddress->text();
    return AccessoryStatsRows(f, CurOper(), dm().dialect());
}
