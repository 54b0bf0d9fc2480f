/*
 * Offers a fixed list of label sheets and fits a report template to one of them. apply works on a
 * copy, derives the right and bottom margins from what the labels leave over, and turns the first
 * data band into a grid of label-sized cells. The copy replaces the template only after every
 * check has passed.
 */
#include "LabelSheets.h"

#include "TemplateProperties.h"

namespace LabelSheets {

QList<LabelSheet> all()
{
    // Values follow LabelSheet's field order: paper, first label's left and top, columns and rows,
    // label size, gaps.
    return {
        {QStringLiteral("A4 标签纸 2×7（99.1×38.1 毫米）"), 2100, 2970, 47, 151, 2, 7, 991, 381, 25, 0},
        {QStringLiteral("A4 标签纸 3×7（63.5×38.1 毫米）"), 2100, 2970, 72, 151, 3, 7, 635, 381, 25, 0},
        {QStringLiteral("A4 标签纸 2×4（99.1×67.7 毫米）"), 2100, 2970, 47, 131, 2, 4, 991, 677, 25, 0},
        {QStringLiteral("A4 标签纸 3×8（70×37 毫米）"), 2100, 2970, 0, 5, 3, 8, 700, 370, 0, 0},
        {QStringLiteral("A4 标签纸 2×5（90×50 毫米）"), 2100, 2970, 100, 100, 2, 5, 900, 500, 100, 50},
    };
}

bool apply(ReportTemplate& t, const LabelSheet& sheet, QString* why)
{
    auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    ReportTemplate next = t;
    int band = -1;
    for (int i = 0; i < next.bands.size() && band < 0; ++i)
        if (next.bands[i].isData())
            band = i;
    if (band < 0)
        return refuse(QStringLiteral("模板没有数据带区，无法按标签排列"));
    if (sheet.columns < 1 || sheet.rows < 1 || sheet.labelWidth <= 0 || sheet.labelHeight <= 0)
        return refuse(QStringLiteral("标签纸的规格无效"));
    // There is one gap fewer than labels. For the 2×5 sheet: 2 * 900 + 100 = 1900 across and 5 *
    // 500 + 4 * 50 = 2700 down, leaving a right margin of 100.
    const int across = sheet.columns * sheet.labelWidth + (sheet.columns - 1) * sheet.gapX;
    const int down = sheet.rows * sheet.labelHeight + (sheet.rows - 1) * sheet.gapY;
    next.pageWidth = sheet.pageWidth;
    next.pageHeight = sheet.pageHeight;
    next.landscape = false;
    next.marginLeft = sheet.left;
    next.marginTop = sheet.top;
    next.marginRight = sheet.pageWidth - sheet.left - across;
    // The last row's gap must fit too, or the paginator starts a page for it.
    next.marginBottom = sheet.pageHeight - sheet.top - down - sheet.gapY;
    if (next.marginRight < 0 || next.marginBottom < 0)
        return refuse(QStringLiteral("%1 的标签超出了纸张").arg(sheet.caption));
    if (!TemplateProperties::checkPage(next, why))
        return false;
    ReportBand& b = next.bands[band];
    b.columns = sheet.columns;
    b.columnWidth = sheet.labelWidth;
    b.columnGap = sheet.gapX;
    // The row gap becomes part of the band's height. On the 2×5 sheet five bands of 550 take 2750,
    // exactly the page less its margins of 100 and 120.
    b.height = sheet.labelHeight + sheet.gapY;
    t = std::move(next);
    return true;
}

} // namespace LabelSheets
