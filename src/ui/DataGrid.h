#pragma once

#include "DataGridModel.h"
#include "DataServices.h"
#include "GridLayout.h"
#include "RowQuery.h"

#include <QWidget>

class DataGridFooter;
class DataGridHeader;
class DataGridView;
class QScrollBar;
class QTableView;

// The list grid every form shows its rows in.
//
// Columns. setColumns() gives the grid the columns designed into its form; LoadGridLayout()
// (DataGridLayout.h) replaces them from the stored layout when it has rows, SaveGridLayout()
// stores them back, ChooseGridColumns() (TFrmDispFieldXZ.h) shows and hides them and
// ChooseSortOrder() (TfrmRowArrangeGl.h) asks for a sort. Headings are centred; a caption
// "group|caption" is drawn as a two-level heading. Operators move columns by dragging their
// headings and resize them; columns() reports them in screen order with their current widths.
// Each column may show a footer: a fixed text or its sum in the column's pattern.
//
// Rows. open() runs a statement (OpenQuery semantics: a failure shows "打开操作失败，请检查数据
// 连接... " and the grid shows no rows) and moves to the first row; reopen() runs it again.
// Lists that may grow large (the asset register holds up to a million cards) open a RowQuery
// with their unique key field, usually "F_ID", and their ordering as data beside the statement
// body: the grid then holds only the ordered keys and fetches row data by windows. It opens
// with the count, the footer sums and the keys of the first rows, and reads the whole key list
// only when something needs it (a row further down, a sort, a search, selecting or printing
// every row; see KeyedRowSource). Without a key every row is loaded into compact column storage
// and sorted in memory. Both keep the visible behaviour the same: sorting reorders the loaded rows of the
// statement, ties keep its order, NULL sorts first, text compares without regard to case.
//
// Display. Dates show from 1901-08-14 on, earlier ones (the placeholder 1900-08-14 of a missing
// date) and NULL show empty; numbers follow the column's pattern (NumberFormat). A row colour
// hook draws rows of their own colours (alertColors(): disposed assets, disabled operators).
//
// Interaction. Whole rows are selected; with multiSelect several (Ctrl/Shift, Ctrl+A). Typing
// searches the current column from the current row on. A double click and Enter emit signals
// the forms connect their commands to. Heading clicks sort by the cycle of the lists
// (setHeadingSort()). The sort command is grid->sortBy(ChooseSortOrder(grid)): cancelling the
// dialog gives no keys, which restores the statement's order.
//
//     grid->setColumns({{"F_code", "编    码"}, ...});   // the form's designed columns
//     LoadGridLayout(dm, grid, "assetmain");
//     grid->setRowColorHook([](const DataGridRow& r) -> std::optional<DataGridRowColors> {
//         if (SqlValue::toBool(r.value("F_delFlag"))) return DataGrid::alertColors();
//         return std::nullopt;
//     });
//     grid->open(dm, RowQuery {sql, params, "F_ID", {{"F_ID"}}});
//     connect(grid, &DataGrid::rowDoubleClicked, form, &Form::Action202Execute);
//     const int id = grid->value("F_ID").toInt();
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    // What a heading click does.
    enum class HeadingSort {
        Off, // nothing (the changes and borrowings grids)
        Sort, // cycles the marker and sorts by the column
        MemMarkerOnly, // as Sort, but a field whose name contains "mem" only changes its marker
        MemIgnored, // as Sort, but a click on a "mem" field does nothing
    };

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // --- Columns -------------------------------------------------------------------------
    // Replaces the columns (screen order as given, markers cleared).
    void setColumns(const QList<GridColumn>& columns);
    // The columns in screen order, with current widths and visibility. Alignments are the
    // effective ones (0 left, 1 centre, 2 right), as they are stored.
    QList<GridColumn> columns() const;
    int columnCount() const;
    // Index of the column showing a field (without regard to case); -1 when none. Indexes are
    // stable while columns are moved on screen; screenPosition() gives where one stands.
    int columnIndex(const QString& field) const;
    int screenPosition(int column) const;
    GridColumn column(int column) const;
    void setColumn(int column, const GridColumn& spec);
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;

    // --- Rows ----------------------------------------------------------------------------
    // Opens a statement with its parameters (and its own ORDER BY, if any), reading every row.
    // False after a failure, which has been reported.
    bool open(DataServices& dm, const QString& sql, const SqlParams& params = {});
    // Opens a query; with a key field only the keys are held and rows come by windows (see
    // above), otherwise every row is read in the query's order.
    bool open(DataServices& dm, const RowQuery& query);
    // Shows rows computed by the program rather than read by a statement (the depreciation
    // statistics), sorted as the grid is sorted, and moves to the first row; reopen() has no
    // statement to run for them.
    void openRows(std::unique_ptr<RowSource> rows);
    // Runs the open statement again (keeping the sort) and moves to the first row.
    bool reopen();
    // Empties the grid.
    void close();
    bool isOpen() const;
    const RowQuery& query() const { return m_query; }
    int rowCount() const;

    int currentRow() const; // -1 without rows
    void setCurrentRow(int row);
    // A field of the current row, or of any row; NULL without such a row or field.
    QVariant value(const QString& field) const;
    QVariant value(int row, const QString& field) const;
    // The text a cell shows (column index as columnIndex() gives it).
    QString text(int row, int column) const;
    // Moves to the first row whose field equals value; false (and no move) when none does.
    bool locate(const QString& field, const QVariant& value);

    // Selected rows in ascending order. Every row is selected after selectAll().
    QList<int> selectedRows() const;
    int selectedRowCount() const;
    void selectAll();
    void setMultiSelect(bool multi);

    // --- Display -------------------------------------------------------------------------
    QString footerText(int column) const;
    void setRowColorHook(DataGridRowColorHook hook);
    void setShownValueHook(DataGridShownValueHook hook);
    // Red text on the button face: rows of disposed assets and disabled operators.
    static DataGridRowColors alertColors();

    // --- Sorting -------------------------------------------------------------------------
    void setHeadingSort(HeadingSort mode) { m_headingSort = mode; }
    HeadingSort headingSort() const { return m_headingSort; }
    // Sorts the loaded rows by the keys in priority order and shows their markers; no keys
    // restores the statement's order. The current row stays on the same record.
    void sortBy(const QList<GridSortKey>& keys);
    const QList<GridSortKey>& sortKeys() const { return m_sortKeys; }
    DataGridModel::SortMarker marker(int column) const;
    // The heading click of a column, as the operator's click runs it.
    void clickHeading(int column);

    QTableView* view() const;
    DataGridModel* model() const { return m_model; }

Q_SIGNALS:
    void currentRowChanged(int row);
    // The rows were read or set anew (open, reopen, openRows, close), so the count may differ.
    // Not after a failed read.
    void rowsReplaced();
    void rowDoubleClicked(int row);
    void enterPressed(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncScrollBar();
    void applySort(const QList<GridSortKey>& keys);
    void normaliseHeader();
    void searchTyped(const QString& text);
    QStringList sumFields() const;
    bool load();

    DataGridModel* m_model;
    DataGridView* m_view;
    DataGridHeader* m_header;
    DataGridFooter* m_footer;
    QScrollBar* m_hbar;
    DataServices* m_dm = nullptr;
    RowQuery m_query;
    bool m_open = false;
    QList<GridSortKey> m_sortKeys;
    HeadingSort m_headingSort = HeadingSort::MemMarkerOnly;
};
