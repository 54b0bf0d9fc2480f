/*
 * Presents a SheetTable it does not own as a read-only grid, taking cells and row numbers from the
 * table when the view asks. The headings are copied in reset(), so a changed heading row needs
 * another reset() to show. Without a table it has no rows and no columns.
 */
#include "SheetTableModel.h"

#include "SheetTable.h"

SheetTableModel::SheetTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void SheetTableModel::reset(const SheetTable* table)
{
    beginResetModel();
    m_table = table;
    m_headings = table ? table->headings() : QStringList();
    endResetModel();
}

int SheetTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_table ? 0 : m_table->dataCount();
}

int SheetTableModel::columnCount(const QModelIndex& parent) const
{
    // The copied headings set the width; data cells beyond them are not shown.
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant SheetTableModel::data(const QModelIndex& index, int role) const
{
    if (!m_table || !index.isValid() || role != Qt::DisplayRole)
        return {};
    return m_table->cell(index.row(), index.column()).display();
}

QVariant SheetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_table)
        return {};
    if (orientation == Qt::Horizontal)
        return m_headings.value(section);
    return section < m_table->dataCount() ? QVariant(m_table->dataRowNumber(section)) : QVariant();
}
