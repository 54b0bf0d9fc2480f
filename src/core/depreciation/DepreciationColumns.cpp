/*
 * Lays out the grid columns of the month and year results. Their field names have to match those
 * DepreciationRun gives its result rows, while the captions also serve as titles once title() has
 * cut them.
 */
#include "DepreciationColumns.h"

namespace {

// The field name is read as Latin-1 and has to stay ASCII; caption and format are read as UTF-8,
// so they may hold Chinese text and the currency sign.
GridColumn column(const char* field, const char* caption, int width, const char* format = "",
    FooterKind footer = FooterKind::None, int align = -1)
{
    GridColumn c {QLatin1String(field), QString::fromUtf8(caption), width};
    c.displayFormat = QString::fromUtf8(format);
    c.footerKind = footer;
    c.alignment = align;
    return c;
}

GridColumn categoryWithTotal()
{
    // The category holds text and has nothing to sum, so its footer carries the label for the sums
    // in the columns beside it.
    GridColumn c = column("F_type", "类别", 150);
    c.footerKind = FooterKind::Text;
    c.footerValue = QStringLiteral("合  计");
    return c;
}

} // namespace

QList<GridColumn> DepreciationColumns::month()
{
    const char* money = "￥,0.00";
    return {categoryWithTotal(), column("F_code", "资产编号", 100), column("F_name", "资产名称", 130),
        column("F_begDate", "入帐日期", 80, "yyyy-MM-dd", FooterKind::None, 1),
        column("F_OriginValue", "资产原值", 120, money, FooterKind::Sum, 2),
        column("F_endValue", "残值", 90, money, FooterKind::Sum, 2),
        column("F_useYears", "使用年限", 70, "", FooterKind::Sum, 2), column("F_method", "折旧方法", 100),
        column("F_curZJ", "本月折旧", 90, money, FooterKind::Sum, 2),
        column("F_leijiZJ", "累计折旧", 120, money, FooterKind::Sum, 2),
        column("F_endZJ", "净值", 120, money, FooterKind::Sum, 2)};
}

QList<GridColumn> DepreciationColumns::year()
{
    const char* money = "￥,0.00;-￥,0.00";
    static const char* const months[] = {
        "一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"};
    QList<GridColumn> out {categoryWithTotal(), column("F_code", "资产编号", 100),
        column("F_name", "资产名称", 130),
        column("F_begDate", "入帐日期", 80, "yyyy-MM-dd", FooterKind::None, 1),
        column("F_OriginValue", "资产原值", 100, money, FooterKind::Sum, 2),
        column("F_endValue", "残值", 90, money, FooterKind::Sum, 2),
        column("F_useYears", "使用年限", 70, "", FooterKind::Sum, 2)};
    // The month number makes the field and, less one, the index of the name: k = 3 gives F_3 under
    // "资产折旧|三月". DepreciationRun names its year fields by the same pattern, so both change
    // together.
    for (int k = 1; k <= 12; ++k) {
        GridColumn c = column("", "", 80, money, FooterKind::Sum, 2);
        c.field = QStringLiteral("F_%1").arg(k);
        c.caption = QStringLiteral("资产折旧|") + QString::fromUtf8(months[k - 1]);
        out << c;
    }
    out << column("F_NDzj", "年度折旧", 100, money, FooterKind::Sum, 2)
        << column("F_method", "折旧方法", 100);
    return out;
}

QString DepreciationColumns::title(const GridColumn& column)
{
    // Index -1 takes the part after the last bar: "资产折旧|三月" gives "三月", and a caption without a
    // bar comes back whole.
    return column.caption.section(QLatin1Char('|'), -1);
}
