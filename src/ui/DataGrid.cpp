/*
 * Joins a table view, a header, a footer and a model into one widget. An opened query is
 * remembered and read by load() into a row source, which the model then owns; the kept sort is
 * applied, the replaced rows are announced and the first row becomes current. The model holds each
 * column's definition, while the header holds its live position, width and visibility, so column
 * code reads or writes both. Sorts set the heading markers first and then reorder the rows in
 * place, finding the current record again by its identity. reopen() depends on an earlier open(),
 * which supplies the data services and the statement.
 */
#include "DataGrid.h"

#include "ColumnStoreRowSource.h"
#include "DataGridFooter.h"
#include "DataGridHeader.h"
#include "DataGridView.h"
#include "HostServices.h"
#include "KeyedRowSource.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <algorithm>

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent)
{
    m_model = new DataGridModel(this);
    m_view = new DataGridView(this);
    m_header = new DataGridHeader(m_view);
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->setAlternatingRowColors(false);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One fixed height serves all rows, so no row is measured by its contents: a font 16 pixels
    // high gives rows of 22.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->verticalHeader()->setVisible(false);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The footer belongs between the rows and the horizontal scroll bar, so the grid shows its
    // own bar under the footer and drives the view's hidden one.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_footer = new DataGridFooter(m_model, m_header, this);
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    QScrollBar* inner = m_view->horizontalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, &DataGrid::syncScrollBar);
    connect(inner, &QScrollBar::valueChanged, this, &DataGrid::syncScrollBar);
    connect(m_header, &QHeaderView::geometriesChanged, this, &DataGrid::syncScrollBar);
    connect(m_header, &QHeaderView::sectionResized, this, &DataGrid::syncScrollBar);
    // Moving the visible bar moves the view through its hidden bar. The hidden bar's valueChanged
    // then runs syncScrollBar(), whose signal blocker ends the round trip.
    connect(m_hbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    m_hbar->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    layout->addWidget(m_hbar);
    m_footer->setVisible(false);

    connect(m_header, &QHeaderView::sectionClicked, this, &DataGrid::clickHeading);
    connect(m_view, &DataGridView::searchTyped, this, &DataGrid::searchTyped);
    connect(m_view, &DataGridView::enterPressed, this, [this] {
        // currentRow() falls back to row 0 when the view has no current cell, so Enter then acts
        // on the first row. Without rows it gives -1 and nothing is emitted.
        if (currentRow() >= 0)
            Q_EMIT enterPressed(currentRow());
    });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT rowDoubleClicked(index.row());
    });
    // setModel() creates the selection model, so this connection has to come after it. Setting
    // another model on the view would leave the connection on the old selection model.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) {
            Q_EMIT currentRowChanged(current.isValid() ? current.row() : -1);
        });
}

DataGrid::~DataGrid() = default;

void DataGrid::syncScrollBar()
{
    // The view sets its page step apart from its range, so everything is copied every time.
    const QScrollBar* inner = m_view->horizontalScrollBar();
    const QSignalBlocker block(m_hbar); // the copy must not drive the view back
    m_hbar->setRange(inner->minimum(), inner->maximum());
    m_hbar->setPageStep(inner->pageStep());
    m_hbar->setSingleStep(inner->singleStep());
    m_hbar->setValue(inner->value());
    // The bar shows only when there is something to scroll: a range of 0 to 0 hides it, 0 to 240
    // shows it.
    m_hbar->setVisible(inner->maximum() > inner->minimum());
    // The footer draws at the header's column positions, so each scroll or resize has to repaint
    // it.
    m_footer->update();
}

void DataGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    syncScrollBar();
}

QTableView* DataGrid::view() const
{
    return m_view;
}

// --- Columns -------------------------------------------------------------------------------

void DataGrid::normaliseHeader()
{
    // Puts the sections back in index order, since the header may still carry moves made with
    // earlier columns. Working from the left, a move never disturbs a column already placed: the
    // screen order 2, 0, 1 becomes 0, 2, 1 after column 0 and 0, 1, 2 after column 1.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_header->visualIndex(c) != c)
            m_header->moveSection(m_header->visualIndex(c), c);
        const GridColumn& g = m_model->column(c);
        m_header->resizeSection(c, g.width > 0 ? g.width : GridLayout::DefaultWidth);
        m_header->setSectionHidden(c, !g.visible);
    }
}

// The model is filled first, because normaliseHeader() takes the widths and visibility from it.
// One column with a footer is enough to show the footer row.
void DataGrid::setColumns(const QList<GridColumn>& columns)
{
    m_model->setColumns(columns);
    normaliseHeader();
    bool footer = false;
    for (const GridColumn& c : columns)
        footer = footer || c.footerKind != FooterKind::None;
    m_footer->setVisible(footer);
}

QList<GridColumn> DataGrid::columns() const
{
    QList<GridColumn> out;
    // Walks screen positions and translates each to a column index. A place in the returned list
    // is therefore a screen position and not an index for column() or setColumn().
    for (int v = 0; v < m_header->count(); ++v) {
        const int c = m_header->logicalIndex(v);
        out << column(c);
    }
    return out;
}

int DataGrid::columnCount() const
{
    return m_model->columnCount();
}

int DataGrid::columnIndex(const QString& field) const
{
    return m_model->columnOfField(field);
}

int DataGrid::screenPosition(int column) const
{
    return m_header->visualIndex(column);
}

GridColumn DataGrid::column(int c) const
{
    if (c < 0 || c >= m_model->columnCount())
        return {};
    GridColumn g = m_model->column(c);
    g.visible = !m_header->isSectionHidden(c);
    // A hidden section reports size 0, so a hidden column keeps the width stored in the model.
    if (g.visible)
        g.width = m_header->sectionSize(c);
    g.alignment = m_model->effectiveAlignment(c);
    return g;
}

void DataGrid::setColumn(int c, const GridColumn& spec)
{
    if (c < 0 || c >= m_model->columnCount())
        return;
    // The column keeps its screen position and its marker; only its definition, width and
    // visibility change. The footer row is decided anew over all columns, since this one may have
    // gained or lost the last footer.
    m_model->setColumn(c, spec);
    m_header->resizeSection(c, spec.width > 0 ? spec.width : GridLayout::DefaultWidth);
    m_header->setSectionHidden(c, !spec.visible);
    bool footer = false;
    for (int i = 0; i < m_model->columnCount(); ++i)
        footer = footer || m_model->column(i).footerKind != FooterKind::None;
    m_footer->setVisible(footer);
    m_footer->update();
}

void DataGrid::setColumnVisible(int c, bool visible)
{
    if (c < 0 || c >= m_model->columnCount())
        return;
    // The width passes between header and model before the section is hidden, since afterwards its
    // size reads as 0. A column dragged to 140 stores 140 when hidden and gets 140 back when
    // shown. Calling this without a change of visibility leaves the width alone.
    GridColumn g = m_model->column(c);
    if (visible && m_header->isSectionHidden(c))
        m_header->resizeSection(c, g.width > 0 ? g.width : GridLayout::DefaultWidth);
    else if (!visible && !m_header->isSectionHidden(c))
        g.width = m_header->sectionSize(c); // a shown-again column comes back at its width
    g.visible = visible;
    m_model->setColumn(c, g);
    m_header->setSectionHidden(c, !visible);
    m_footer->update();
}

bool DataGrid::isColumnVisible(int c) const
{
    return c >= 0 && c < m_model->columnCount() && !m_header->isSectionHidden(c);
}

// --- Rows ----------------------------------------------------------------------------------

QStringList DataGrid::sumFields() const
{
    QStringList out;
    // Only the footer kind decides, so a hidden column with a sum footer is included.
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (m_model->column(c).footerKind == FooterKind::Sum)
            out << m_model->column(c).field;
    return out;
}

// Tries the keyed source first when the query names a key field, then falls back to reading all
// rows. After a failure the grid is empty and closed, and currentRowChanged(-1) is the one signal
// it emits itself.
bool DataGrid::load()
{
    std::unique_ptr<RowSource> rows;
    QString error;
    bool failed = false;
    if (!m_query.keyField.isEmpty()) {
        auto keyed = std::make_unique<KeyedRowSource>();
        // The model still owns the old source here, so the pointer stays valid during open(). It
        // is null when there are no rows yet or the old ones are not keyed.
        const auto* previous = dynamic_cast<const KeyedRowSource*>(m_model->rows());
        switch (keyed->open(*m_dm, m_query, sumFields(), &error, previous)) {
        case KeyedRowSource::Outcome::Ok:
            rows = std::move(keyed);
            break;
        case KeyedRowSource::Outcome::Failed:
            failed = true;
            break;
        case KeyedRowSource::Outcome::NotKeyed:
            break; // the rows themselves are loaded below
        }
    }
    // Reached without a key field or after NotKeyed. A Failed outcome is not tried a second time.
    if (!rows && !failed) {
        QSqlQuery q(m_dm->database());
        // Forward-only has to be set before the statement runs. It suits this read because the
        // store takes the rows in one pass.
        q.setForwardOnly(true);
        auto store = std::make_unique<ColumnStoreRowSource>();
        if (m_dm->run(q, m_query.statement(), m_query.params, &error) && store->load(q, &error))
            rows = std::move(store);
        else
            failed = true;
    }
    // Frees the former source, or leaves the model without rows after a failure, so the failure is
    // reported over an already empty grid.
    m_model->setRows(std::move(rows));
    m_open = !failed;
    m_footer->update();
    if (failed) {
        m_dm->reportFailure(DataServices::openFailText());
        Q_EMIT currentRowChanged(-1);
        return false;
    }
    // The sort keys outlive the rows. Sorting before the first row is selected makes row 0 the
    // first row of the sorted order.
    if (!m_sortKeys.isEmpty())
        m_model->sortBy(m_sortKeys);
    Q_EMIT rowsReplaced();
    // The model reset drops the current cell without a signal from the selection model. Selecting
    // row 0 therefore counts as a change and emits currentRowChanged(0), while an empty result has
    // to announce -1 itself.
    if (rowCount() > 0)
        setCurrentRow(0);
    else
        Q_EMIT currentRowChanged(-1);
    return true;
}

bool DataGrid::open(DataServices& dm, const QString& sql, const SqlParams& params)
{
    // The empty key field sends load() straight to the in-memory path.
    return open(dm, RowQuery {sql, params, {}, {}});
}

bool DataGrid::open(DataServices& dm, const RowQuery& query)
{
    // Only the address is kept, so the data services must still exist at each later reopen().
    m_dm = &dm;
    m_query = query;
    return load();
}

void DataGrid::openRows(std::unique_ptr<RowSource> rows)
{
    // An empty query makes reopen() return false instead of replacing these rows with those of an
    // earlier statement.
    m_query = RowQuery();
    m_model->setRows(std::move(rows));
    m_open = true;
    m_footer->update();
    if (!m_sortKeys.isEmpty())
        m_model->sortBy(m_sortKeys);
    Q_EMIT rowsReplaced();
    if (rowCount() > 0)
        setCurrentRow(0);
    else
        Q_EMIT currentRowChanged(-1);
}

bool DataGrid::reopen()
{
    // Nothing to run gives false without a report, unlike a failed read.
    if (!m_dm || m_query.sql.isEmpty())
        return false;
    return load();
}

void DataGrid::close()
{
    // The query and the sort keys stay, so reopen() can fill the grid again in the same order.
    m_model->setRows(nullptr);
    m_open = false;
    m_footer->update();
    Q_EMIT rowsReplaced();
    Q_EMIT currentRowChanged(-1);
}

bool DataGrid::isOpen() const
{
    return m_open;
}

int DataGrid::rowCount() const
{
    return m_model->rowCount();
}

int DataGrid::currentRow() const
{
    const QModelIndex i = m_view->currentIndex();
    // With rows but no current cell the first row counts as current, so value(field) still has a
    // row to read.
    return i.isValid() ? i.row() : (rowCount() > 0 ? 0 : -1);
}

void DataGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // Keeps the current column, which searchTyped() searches in. No current cell gives -1 and so
    // column 0; a column past the end is cut to the last. In a grid without columns the index is
    // invalid and nothing moves.
    const int column = qMax(0, m_view->currentIndex().column());
    const QModelIndex index = m_model->index(row, qMin(column, qMax(0, columnCount() - 1)));
    if (!index.isValid()) {
        return;
    }
    m_view->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(index);
}

QVariant DataGrid::value(const QString& field) const
{
    return value(currentRow(), field);
}

// Reads the stored field, not the value changed by the shown-value hook, and works for fields that
// have no column.
QVariant DataGrid::value(int row, const QString& field) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return m_model->value(row, field);
}

QString DataGrid::text(int row, int column) const
{
    return m_model->text(row, column);
}

bool DataGrid::locate(const QString& field, const QVariant& value)
{
    RowSource* rows = m_model->rows();
    if (!rows)
        return false;
    // The search starts at row 0 of the present sort order, so a re-sorted grid may give another
    // row among equal values.
    const int row = rows->find(rows->fieldIndex(field), value, 0);
    if (row < 0)
        return false;
    setCurrentRow(row);
    return true;
}

QList<int> DataGrid::selectedRows() const
{
    // With the ranges sorted by first row, overlaps are skipped: 2 to 5 and 4 to 7 list 2, 3, 4, 5
    // and then only 6, 7.
    std::vector<std::pair<int, int>> ranges;
    for (const QItemSelectionRange& r : m_view->selectionModel()->selection())
        ranges.emplace_back(r.top(), r.bottom());
    std::sort(ranges.begin(), ranges.end());
    QList<int> out;
    int next = 0; // ranges may overlap: each starts past the rows already listed
    for (const auto& [top, bottom] : ranges) {
        for (int row = qMax(top, next); row <= bottom; ++row)
            out << row;
        next = qMax(next, bottom + 1);
    }
    return out;
}

int DataGrid::selectedRowCount() const
{
    // Counts from the ranges without listing rows, which stays cheap when everything is selected.
    // For 2 to 5 and 4 to 7 it adds 4 and then 8 - 6 = 2, giving 6; a range inside an earlier one
    // adds 0.
    int n = 0, next = 0;
    std::vector<std::pair<int, int>> ranges;
    for (const QItemSelectionRange& r : m_view->selectionModel()->selection())
        ranges.emplace_back(r.top(), r.bottom());
    std::sort(ranges.begin(), ranges.end());
    for (const auto& [top, bottom] : ranges) {
        n += qMax(0, bottom + 1 - qMax(top, next));
        next = qMax(next, bottom + 1);
    }
    return n;
}
void DataGrid::selectAll()
{
    m_view->selectAll();
}

void DataGrid::setMultiSelect(bool multi)
{
    m_view->setSelectionMode(
        multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// --- Display -------------------------------------------------------------------------------

QString DataGrid::footerText(int column) const
{
    return m_model->footerText(column);
}

void DataGrid::setRowColorHook(DataGridRowColorHook hook)
{
    m_model->setRowColorHook(std::move(hook));
}

void DataGrid::setShownValueHook(DataGridShownValueHook hook)
{
    m_model->setShownValueHook(std::move(hook));
}

DataGridRowColors DataGrid::alertColors()
{
    // The palette is read at each call, so the background follows the application's current
    // colours.
    return {QColor(Qt::red), QApplication::palette().color(QPalette::Button)};
}

// --- Sorting -------------------------------------------------------------------------------

DataGridModel::SortMarker DataGrid::marker(int column) const
{
    if (column < 0 || column >= m_model->columnCount())
        return DataGridModel::SortMarker::None;
    return m_model->marker(column);
}

void DataGrid::applySort(const QList<GridSortKey>& keys)
{
    RowSource* rows = m_model->rows();
    // The identity is taken before sorting because row numbers change meaning: a record with
    // identity 17 at row 4 may stand at row 90 afterwards and is looked up there.
    const qint64 current = rows && currentRow() >= 0 ? rows->identity(currentRow()) : -1;
    // After a failed sort the former keys stay in force for the next load. Without rows the model
    // reports success, so the keys are kept and applied when rows arrive.
    if (!m_model->sortBy(keys))
        return;
    m_sortKeys = keys;
    // The selection is held by row positions, which would now mark other records.
    m_view->selectionModel()->clearSelection();
    if (rows && current >= 0) {
        const int row = rows->rowOfIdentity(current);
        setCurrentRow(row >= 0 ? row : 0);
    }
    m_view->viewport()->update();
}

void DataGrid::sortBy(const QList<GridSortKey>& keys)
{
    // Rewrites the marker of each column, clearing those without a key. If a field is named twice,
    // its first key decides the marker.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        auto marker = DataGridModel::SortMarker::None;
        for (const GridSortKey& k : keys) {
            if (k.field.compare(m_model->column(c).field, Qt::CaseInsensitive) == 0) {
                marker = k.descending ? DataGridModel::SortMarker::Descending
                                      : DataGridModel::SortMarker::Ascending;
                break;
            }
        }
        m_model->setMarker(c, marker);
    }
    applySort(keys);
}

void DataGrid::clickHeading(int column)
{
    if (m_headingSort == HeadingSort::Off || column < 0 || column >= m_model->columnCount())
        return;
    const QString field = m_model->column(column).field;
    // This is a plain substring test without regard to case, so "F_Memo" and "F_member" both
    // match.
    const bool mem = field.contains(QLatin1String("mem"), Qt::CaseInsensitive);
    if (mem && m_headingSort == HeadingSort::MemIgnored)
        return;
    // None or descending → ascending; ascending → descending.
    const bool descending = m_model->marker(column) == DataGridModel::SortMarker::Ascending;
    // The marker changes before the next check, which is how MemMarkerOnly shows a new marker
    // while the rows stay in place.
    m_model->setMarker(
        column, descending ? DataGridModel::SortMarker::Descending : DataGridModel::SortMarker::Ascending);
    if (mem && m_headingSort == HeadingSort::MemMarkerOnly)
        return;
    // Only the clicked column sorts; markers left on other columns stay as they are.
    applySort({{field, descending}});
}

void DataGrid::searchTyped(const QString& text)
{
    RowSource* rows = m_model->rows();
    if (!rows || rowCount() == 0)
        return;
    int column = m_view->currentIndex().column();
    // A hidden or missing current column is replaced by the one at screen position 0.
    if (column < 0 || m_header->isSectionHidden(column))
        column = m_header->logicalIndex(0);
    const int field = rows->fieldIndex(m_model->column(column).field);
    // The current row is included, so typing more letters stays on it while it still matches.
    // Without a match the current row is kept.
    const int row = rows->findPrefix(field, text, qMax(0, currentRow()));
    if (row >= 0) {
        // Setting the cell directly, not through setCurrentRow(), makes the searched column the
        // current one.
        const QModelIndex index = m_model->index(row, column);
        m_view->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view->scrollTo(index);
    }
}
