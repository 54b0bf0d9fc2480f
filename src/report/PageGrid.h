#pragma once

#include <QList>
#include <QString>
#include <QVariant>

struct ReportPage;
struct PageItem;

// A page's texts arranged as table rows for the outputs that have no positions (spreadsheets,
// CSV, plain text): texts whose tops are level form a row, ordered left to right; a cell's column
// is the rank of its left edge among the page's left edges.
class PageGrid
{
public:
    struct Cell
    {
        int column = 0;
        int left = 0; // logical units
        QString text;
        const PageItem* item = nullptr;
    };
    using Row = QList<Cell>;

    static QList<Row> rows(const ReportPage& page);
};
