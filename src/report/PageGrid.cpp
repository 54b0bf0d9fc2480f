/*
 * Rebuilds a table from positioned items by sorting them downwards, cutting them into rows and
 * ranking their left edges as columns. The cells point into the page's items, so the page must
 * outlive the result unchanged.
 */
#include "PageGrid.h"

#include "ReportPage.h"

#include <algorithm>
#include <vector>

namespace {
// Texts whose tops differ by less than this share a row (a band's objects start level).
constexpr int RowTolerance = 10;
} // namespace

QList<PageGrid::Row> PageGrid::rows(const ReportPage& page)
{
    std::vector<const PageItem*> items;
    for (const PageItem& it : page.items) {
        if (it.kind == PageItem::Kind::Text || it.kind == PageItem::Kind::Barcode
            || it.kind == PageItem::Kind::Check)
            items.push_back(&it);
    }
    std::stable_sort(items.begin(), items.end(), [](const PageItem* a, const PageItem* b) {
        return a->rect.y() != b->rect.y() ? a->rect.y() < b->rect.y() : a->rect.x() < b->rect.x();
    });
    // Left edges are compared exactly and over the whole page. With edges 50, 300 and 700, a cell
    // at 300 is column 1 even in a row with nothing at 50.
    std::vector<int> lefts;
    for (const PageItem* it : items)
        lefts.push_back(it->rect.x());
    std::sort(lefts.begin(), lefts.end());
    lefts.erase(std::unique(lefts.begin(), lefts.end()), lefts.end());

    QList<Row> out;
    int rowTop = 0;
    for (const PageItem* it : items) {
        // Measured from the row's first item, not the previous one, so rows cannot creep: tops
        // 100, 106 and 112 give two rows, the second starting at 112.
        if (out.isEmpty() || it->rect.y() - rowTop >= RowTolerance) {
            out.append(Row());
            rowTop = it->rect.y();
        }
        Cell c;
        c.left = it->rect.x();
        c.column = int(std::lower_bound(lefts.begin(), lefts.end(), c.left) - lefts.begin());
        c.item = it;
        if (it->kind == PageItem::Kind::Text)
            c.text = it->cellText();
        else if (it->kind == PageItem::Kind::Barcode)
            c.text = it->data;
        else
            c.text = it->checked ? QStringLiteral("√") : QString();
        out.last().append(c);
    }
    // Items in a row may differ slightly in top and so arrive out of left-to-right order.
    for (Row& r : out)
        std::stable_sort(r.begin(), r.end(), [](const Cell& a, const Cell& b) { return a.left < b.left; });
    return out;
}
