#pragma once

#include "GridLayout.h"
#include "NumberFormat.h"
#include "RowSource.h"

#include <QAbstractTableModel>
#include <QColor>
#include <functional>
#include <memory>
#include <optional>

class DataGridModel;

// Colours of a drawn row.
struct DataGridRowColors
{
    QColor text;
    QColor background;
};

// One row as the row-colour hook sees it.
class DataGridRow
{
public:
    DataGridRow(const DataGridModel* model, int row)
        : m_model(model)
        , m_row(row)
    {
    }
    int row() const { return m_row; }
    // The stored value of a field of the statement (not only the shown ones).
    QVariant value(const QString& field) const;

private:
    const DataGridModel* m_model;
    int m_row;
};

using DataGridRowColorHook = std::function<std::optional<DataGridRowColors>(const DataGridRow&)>;
// What a cell shows instead of its stored value (on screen, in print and in the export alike):
// given the row, the column's field and the stored value. Sorting and DataGridRow::value keep
// the stored one.
using DataGridShownValueHook
    = std::function<QVariant(const DataGridRow&, const QString& field, const QVariant& stored)>;

// The table model of the data grid: one column per grid column, set at run time from the layout
// (in the order they were set; the view moves them), one row per row of the statement in the grid's order.
// Cells show the display rules of the lists: dates from 1901-08-14 on (earlier ones, the placeholder and
// NULL are empty), numbers by the column's pattern. Read-only.
class DataGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        ValueRole = Qt::UserRole + 1, // the stored value
        MarkerRole, // the heading's sort marker (SortMarker)
    };
    enum class SortMarker { None, Ascending, Descending };

    explicit DataGridModel(QObject* parent = nullptr);
    ~DataGridModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setColumns(const QList<GridColumn>& columns);
    const GridColumn& column(int c) const { return m_columns[c].spec; }
    void setColumn(int c, const GridColumn& column);
    int columnOfField(const QString& field) const;
    SortMarker marker(int c) const { return m_columns[c].marker; }
    void setMarker(int c, SortMarker marker);
    // The alignment a column shows: its own, or right for numbers and left for the rest.
    int effectiveAlignment(int c) const;

    // Takes the rows of a newly opened statement (nullptr: no rows).
    void setRows(std::unique_ptr<RowSource> rows);
    RowSource* rows() const { return m_rows.get(); }
    // Reorders by fields; false when the rows could not be sorted (reported).
    bool sortBy(const QList<GridSortKey>& keys);

    QVariant value(int row, const QString& field) const;
    QVariant value(int row, int column) const;
    QString text(int row, int column) const;
    // The footer of a column: its fixed text, or its sum in its pattern.
    QString footerText(int column) const;

    void setRowColorHook(DataGridRowColorHook hook);
    void setShownValueHook(DataGridShownValueHook hook);

    // The display text of a stored value under a pattern (empty pattern: the value's own text).
    static QString displayText(const QVariant& value, const NumberFormat& format);

private:
    struct ColumnState
    {
        GridColumn spec;
        NumberFormat format;
        int field = -1;
        SortMarker marker = SortMarker::None;
    };
    void resolveFields();
    std::optional<DataGridRowColors> colors(int row) const;

    QList<ColumnState> m_columns;
    std::unique_ptr<RowSource> m_rows;
    DataGridRowColorHook m_hook;
    DataGridShownValueHook m_shown;
};
