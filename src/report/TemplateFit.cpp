/*
 * Measures how far the widest band reaches, turns the excess into one factor below 1 and applies
 * it to horizontal measures and type sizes. A first pass over the text only checks the resulting
 * sizes, so nothing is changed until the last check has passed. Heights and vertical positions
 * stay as they are.
 */
#include "TemplateFit.h"

#include "GridPrintTemplate.h"
#include "ReportTemplate.h"

#include <algorithm>
#include <cmath>

namespace {

// How far right a band's objects reach, across its columns (label sheets).
int reachOf(const ReportBand& band, int bodyWidth)
{
    int reach = 0;
    for (const ReportElement& e : band.elements)
        reach = std::max(reach, e.geometry.x() + e.geometry.width());
    if (band.isData() && band.columns > 1) {
        // A columnWidth of 0 means an equal share of the body. FitTemplateToPage passes a body of
        // 0, so such columns add only their gaps.
        const int column = band.columnWidth > 0 ? band.columnWidth : bodyWidth / band.columns;
        reach = std::max(reach, band.columns * column + (band.columns - 1) * band.columnGap);
    }
    return reach;
}

int scaled(int v, double f)
{
    return int(std::floor(v * f));
}

} // namespace

bool FitTemplateToPage(ReportTemplate* report, QString* why)
{
    const int body = report->bodyWidth();
    int reach = 0;
    for (const ReportBand& b : report->bands)
        reach = std::max(reach, reachOf(b, 0));
    if (reach <= body || reach <= 0)
        return true;
    const double f = double(body) / reach;
    for (const ReportBand& b : report->bands) {
        for (const ReportElement& e : b.elements) {
            if (e.kind != ReportElement::Kind::Text)
                continue;
            // Rounds down to half points: a body of 1900 and a reach of 2000 give 0.95, so 11 pt
            // becomes 10 and 9 pt becomes 8.5.
            const double size = std::floor(e.font.pointSize * f * 2) / 2;
            if (size < std::min(GridPrintTemplate::Floor, e.font.pointSize) - 1e-9) {
                if (why)
                    *why = QStringLiteral("报表宽 %1 毫米，所选纸张上只有 %2 毫米可用：缩小后字号将小于 %3 "
                                          "磅，无法看清。请选用更宽的纸张或横向打印。")
                               .arg(reach / 10.0, 0, 'f', 0)
                               .arg(body / 10.0, 0, 'f', 0)
                               .arg(GridPrintTemplate::Floor);
                return false;
            }
        }
    }
    for (ReportBand& b : report->bands) {
        if (b.columnWidth > 0)
            b.columnWidth = scaled(b.columnWidth, f);
        b.columnGap = scaled(b.columnGap, f);
        for (ReportElement& e : b.elements) {
            const QRect g = e.geometry;
            const int x = scaled(g.x(), f);
            // Both edges are scaled and the width is their difference, so objects that touched
            // still touch; scaling the width by itself could open a gap of one unit.
            const int right = scaled(g.x() + g.width(), f);
            e.geometry = QRect(x, g.y(), std::max(1, right - x), g.height());
            if (e.kind == ReportElement::Kind::Text)
                e.font.pointSize = std::max(std::min(GridPrintTemplate::Floor, e.font.pointSize),
                    std::floor(e.font.pointSize * f * 2) / 2);
        }
    }
    return true;
}
