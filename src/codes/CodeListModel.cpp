/*
 * Holds the rows being edited and works out from them what has to be written. Each row keeps its
 * current name beside the stored text, and an id of 0 marks a new row. Removed rows leave only
 * their ids in m_deleted. write() turns these differences into one CodeListEdits batch, and save()
 * adjusts the rows only once that batch has gone through.
 */
#include "CodeListModel.h"

#include "CodeList.h"
#include "DataServices.h"

CodeListModel::CodeListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// The deletions are dropped together with the rows, since they belong to the previous list. Rows
// should arrive with name equal to stored; any that differ count as changed at once.
void CodeListModel::setRows(const QList<Row>& rows)
{
    beginResetModel();
    m_rows = rows;
    m_deleted.clear();
    endResetModel();
}

void CodeListModel::setCaption(const QString& caption)
{
    m_caption = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, ColName, ColName);
}

int CodeListModel::appendEmptyRow()
{
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append(Row {});
    endInsertRows();
    return row;
}

// An invalid range is rejected as a whole. After each removal the next row moves up, so the loop
// stays at the same index. With the ids 7, 0, 9, removing two rows from 0 notes 7 for deletion,
// drops the new row without a trace and leaves 9.
bool CodeListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > m_rows.size())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        if (m_rows[row].id != 0)
            m_deleted.append(m_rows[row].id);
        m_rows.removeAt(row);
    }
    endRemoveRows();
    return true;
}

// Compares with the stored text, so a name changed and then changed back is no change. An added
// row counts even while it is empty.
bool CodeListModel::hasChanges() const
{
    if (!m_deleted.isEmpty())
        return true;
    for (const Row& r : m_rows)
        if (r.id == 0 || r.name != r.stored)
            return true;
    return false;
}

bool CodeListModel::save(DataServices& dm, const QString& key)
{
    if (!write(dm, key))
        return false;
    // Only now do the new rows count as stored; their numbers come with the next load. The
    // rows show the texts as stored.
    for (Row& r : m_rows) {
        // Only rows that were part of the batch are converted to the stored form; untouched rows
        // already show what the database holds.
        if (r.id == 0 || r.name != r.stored)
            r.name = CodeListEntryText(r.name);
        r.stored = r.name;
    }
    m_deleted.clear();
    // An empty list has no last row, and the index would be built from -1.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, ColName), index(int(m_rows.size()) - 1, ColName));
    return true;
}

bool CodeListModel::write(DataServices& dm, const QString& key) const
{
    CodeListEdits edits;
    edits.deleted = m_deleted;
    for (const Row& r : m_rows) {
        if (r.id == 0)
            edits.added << r.name;
        else if (r.name != r.stored)
            edits.renamed.append({r.id, r.name});
    }
    return SaveCodeListEdits(dm, key, edits);
}

bool CodeListModel::isRow(const QModelIndex& index) const
{
    // Also turns away indexes of another model and those whose row has since been removed.
    return index.isValid() && index.model() == this && index.row() < m_rows.size();
}

int CodeListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CodeListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CodeListModel::data(const QModelIndex& index, int role) const
{
    if (!isRow(index) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Display and edit role give the same text, so an editor opens with what the cell shows.
    return m_rows[index.row()].name;
}

bool CodeListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!isRow(index) || role != Qt::EditRole)
        return false;
    // Only name changes; stored keeps the old text, which is how the edit is recognised later.
    m_rows[index.row()].name = value.toString();
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags CodeListModel::flags(const QModelIndex& index) const
{
    if (!isRow(index))
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant CodeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == ColName && role == Qt::DisplayRole)
        return m_caption;
    // Rows are numbered from 1 for the operator, so section 0 shows 1.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole && section >= 0 && section < m_rows.size())
        return section + 1;
    return {};
}
