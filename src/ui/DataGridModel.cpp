/*
 * Presents a row source to the view as a table and turns stored values into the text, alignment
 * and colours of cells. Each column keeps its definition, its parsed format, its sort marker and
 * the index of its field in the row source; that index is looked up again whenever columns or rows
 * are replaced. A cell's text starts as the stored value, passes through the shown-value hook if
 * there is one, and is then formatted. Reading by field name skips the hook. The model owns the
 * row source, and without one it has no rows.
 */
#include "DataGridModel.h"

#include "DateText.h"
#include "SqlValue.h"

#include <QDateTime>
#include <QSqlField>

namespace {

Qt::Alignment toQt(int alignment)
{
    switch (alignment) {
    case 1:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case 2:
        return Qt::AlignRight | Qt::AlignVCenter;
    // Code 0 and any code not listed align left.
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

QVariant DataGridRow::value(const QString& field) const
{
    // Goes by field name and so past the shown-value hook, which lets that hook read any field of
    // its row, even its own, without calling itself.
    return m_model->value(m_row, field);
}

DataGridModel::DataGridModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

DataGridModel::~DataGridModel() = default;

int DataGridModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent counts 0, as the table model contract asks.
    return parent.isValid() || !m_rows ? 0 : m_rows->count();
}

int DataGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// The checks run from special to general: null gives empty text, then dates, then numbers with a
// pattern, then plain text. Being static, it can format values that are not in the grid.
QString DataGridModel::displayText(const QVariant& v, const NumberFormat& format)
{
    if (v.isNull() || !v.isValid())
        return {};
    // Dates come before numbers, so a date never reaches a number pattern.
    if (DateText::IsDateValue(v)) {
        // The placeholder of a missing date, NULL and anything older than 1901-08-14 show empty.
        if (DateText::Display(v).isEmpty())
            return {};
        if (format.isDate()) {
            // A date held as text may lack its time. Ten characters such as "2020-05-01" become
            // "2020-05-01 00:00:00", so one parsing pattern serves both forms.
            const QDateTime dt = v.typeId() == QMetaType::QString
                ? QDateTime::fromString(
                    v.toString().size() == 10 ? v.toString() + QStringLiteral(" 00:00:00") : v.toString(),
                    QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                : v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                                                 : v.toDateTime();
            return format.formatDate(dt);
        }
        return SqlValue::text(v);
    }
    if (!format.isEmpty() && !format.isDate()) {
        if (SqlValue::isNumberType(v.typeId()))
            return format.format(v.toDouble());
        // Numbers stored as text are formatted too: " 12.50 " is trimmed and read as 12.5, while
        // "A12" does not convert and is shown as it is.
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            return format.format(d);
    }
    return SqlValue::text(v);
}

QVariant DataGridModel::value(int row, int column) const
{
    if (!m_rows || column < 0 || column >= m_columns.size())
        return {};
    // The column index is translated to the field index of the row source; the two differ as soon
    // as the columns are not in the statement's order.
    const QVariant stored = m_rows->value(row, m_columns[column].field);
    return m_shown ? m_shown(DataGridRow(this, row), m_columns[column].spec.field, stored) : stored;
}

QVariant DataGridModel::value(int row, const QString& field) const
{
    // The name is looked up at each call and needs no column, so fields that are not shown can be
    // read as well.
    return m_rows ? m_rows->value(row, m_rows->fieldIndex(field)) : QVariant();
}

QString DataGridModel::text(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    return displayText(value(row, column), m_columns[column].format);
}

std::optional<DataGridRowColors> DataGridModel::colors(int row) const
{
    if (!m_hook)
        return std::nullopt;
    return m_hook(DataGridRow(this, row));
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_rows)
        return {};
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return text(index.row(), c);
    case ValueRole:
        return value(index.row(), c);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(toQt(effectiveAlignment(c)));
    // The colour hook runs separately for text and background of each cell painted, so it should
    // be quick. No colours, or an invalid one, leave that part to the view's own colour.
    case Qt::ForegroundRole:
        if (const auto col = colors(index.row()); col && col->text.isValid())
            return col->text;
        return {};
    case Qt::BackgroundRole:
        if (const auto col = colors(index.row()); col && col->background.isValid())
            return col->background;
        return {};
    default:
        return {};
    }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return m_columns[section].spec.caption;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case MarkerRole:
        return int(m_columns[section].marker);
    default:
        return {};
    }
}

void DataGridModel::resolveFields()
{
    // Keeping the index saves a name lookup for each cell painted. Without rows it is -1.
    for (ColumnState& c : m_columns)
        c.field = m_rows ? m_rows->fieldIndex(c.spec.field) : -1;
}

// Rows already loaded stay, and the new columns are matched to them before the reset ends, since
// the views read the model again at that point. Markers start as None.
void DataGridModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    m_columns.clear();
    for (const GridColumn& g : columns)
        m_columns.append({g, NumberFormat(g.displayFormat), -1, SortMarker::None});
    resolveFields();
    endResetModel();
}

void DataGridModel::setColumn(int c, const GridColumn& column)
{
    if (c < 0 || c >= m_columns.size())
        return;
    // Changes one column without a model reset, so selection and current row survive. The field is
    // looked up again because the new definition may name another one, and the marker is left as
    // it was.
    ColumnState& s = m_columns[c];
    s.spec = column;
    s.format = NumberFormat(column.displayFormat);
    s.field = m_rows ? m_rows->fieldIndex(column.field) : -1;
    Q_EMIT headerDataChanged(Qt::Horizontal, c, c);
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, c), index(rowCount() - 1, c));
}

int DataGridModel::columnOfField(const QString& field) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].spec.field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void DataGridModel::setMarker(int c, SortMarker marker)
{
    // An unchanged marker emits nothing, which spares needless header repaints when a sort sets
    // the markers of all columns.
    if (c < 0 || c >= m_columns.size() || m_columns[c].marker == marker)
        return;
    m_columns[c].marker = marker;
    Q_EMIT headerDataChanged(Qt::Horizontal, c, c);
}

int DataGridModel::effectiveAlignment(int c) const
{
    if (c < 0 || c >= m_columns.size())
        return 0;
    const ColumnState& s = m_columns[c];
    // A negative alignment means automatic: a numeric field gives 2 (right), anything else 0
    // (left). The answer can change once rows are loaded, because the type comes from their
    // record.
    if (s.spec.alignment >= 0)
        return s.spec.alignment;
    if (m_rows && s.field >= 0 && SqlValue::isNumberType(m_rows->record().field(s.field).metaType().id()))
        return 2;
    return 0;
}

void DataGridModel::setRows(std::unique_ptr<RowSource> rows)
{
    // The old source is destroyed inside the reset, so pointers taken from rows() end here. Null
    // empties the table, and the field indexes are renewed before the views read again.
    beginResetModel();
    m_rows = std::move(rows);
    resolveFields();
    endResetModel();
}

bool DataGridModel::sortBy(const QList<GridSortKey>& keys)
{
    // Success without rows lets the grid remember the keys for a later load.
    if (!m_rows)
        return true;
    QList<RowSource::SortKey> fields;
    for (const GridSortKey& k : keys) {
        const int f = m_rows->fieldIndex(k.field);
        // Keys on fields the rows lack are dropped and the rest keep their priority. If none is
        // left, the source gets an empty list, as when the sort is cleared.
        if (f >= 0)
            fields.append({f, k.descending});
    }
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The result is held back until layoutChanged is sent, because the views need the closing
    // signal even after a failed sort.
    const bool ok = m_rows->sort(fields);
    // Rows are addressed by position only, so there are no persistent indexes to carry over:
    // the grid keeps its current row by key itself.
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return ok;
}

QString DataGridModel::footerText(int c) const
{
    if (c < 0 || c >= m_columns.size())
        return {};
    const ColumnState& s = m_columns[c];
    switch (s.spec.footerKind) {
    case FooterKind::Text:
        return s.spec.footerValue;
    case FooterKind::Sum: {
        if (!m_rows || s.field < 0)
            return {};
        const QVariant sum = m_rows->sum(s.field);
        // An invalid sum leaves the footer blank.
        if (!sum.isValid())
            return {};
        // A number pattern formats the sum like the column's cells; an empty or date pattern falls
        // back to plain text.
        return s.format.isEmpty() || s.format.isDate() ? SqlValue::text(sum)
                                                       : s.format.format(sum.toDouble());
    }
    default:
        return {};
    }
}

void DataGridModel::setRowColorHook(DataGridRowColorHook hook)
{
    m_hook = std::move(hook);
    // Colours are asked for while painting, so announcing all cells as changed is enough. The
    // check keeps index() from being asked for row or column -1 in an empty table.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void DataGridModel::setShownValueHook(DataGridShownValueHook hook)
{
    // The stored rows are untouched: the hook is applied on each read, so replacing it needs no
    // reload.
    m_shown = std::move(hook);
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}
