#pragma once

#include "DataServices.h"

#include <QList>
#include <QString>

// Footer of a grid column.
enum class FooterKind { None = 0, Text = 1, Sum = 2 };

// One column of a list grid as the stored layouts describe it.
struct GridColumn
{
    QString field {}; // field of the grid's statement, matched without regard to case
    QString caption {}; // heading; "top|bottom" draws a two-level heading
    int width = 80; // pixels on screen
    bool visible = true;
    bool readOnly = true;
    QString displayFormat {}; // number or date pattern of the cells and the footer (NumberFormat)
    QString footerValue {}; // text of a FooterKind::Text footer
    FooterKind footerKind = FooterKind::None;
    int alignment = -1; // 0 left, 1 centre, 2 right; -1 the grid's default for the value's type

    bool operator==(const GridColumn&) const = default;
};

// One key of a multi-column sort, in order of priority.
struct GridSortKey
{
    QString field {};
    bool descending = false;

    bool operator==(const GridSortKey&) const = default;
};

// The stored layouts of the list grids: rows of cfg_Grid, one per column, keyed by the grid's
// name. Widget-free so the forms' grids, reports and exports read the same description.
namespace GridLayout {

// The default width of a column whose stored width is missing or not positive: a zero-width
// column could never be found again by the operator.
constexpr int DefaultWidth = 80;

// The usable rows of a layout in order (rows without a field name are skipped). False on a
// database failure, reported once with "操作失败，请检查数据连接... "; columns then stays empty.
bool Read(DataServices& dm, const QString& key, QList<GridColumn>* columns);

// Writes each column at its position back into the row of the same key and field; a column
// without a row is not stored. A failing update is reported and the next column still written.
// alignment must be the effective one (0, 1 or 2). Returns true when every update succeeded.
bool Write(DataServices& dm, const QString& key, const QList<GridColumn>& columns);

} // namespace GridLayout
