/*
 * Shows the import preview as an editable grid and lays the check's verdicts over it. Cell texts,
 * counts and captions are read live from the ImportPreview it refers to, so it must outlive the
 * model; the model itself holds just the refusal reasons, keyed by row and column. An edit is
 * written to the preview and announced by edited(), upon which the owner checks again and returns
 * the outcome through setIssues().
 */
#include "ImportPreviewModel.h"

#include "ImportPreview.h"

#include <QBrush>
#include <QColor>

ImportPreviewModel::ImportPreviewModel(ImportPreview& preview, QObject* parent)
    : QAbstractTableModel(parent)
    , m_preview(preview)
{
}

// The reasons go too: they are keyed by row number, so after a removal they would mark whichever
// rows moved up.
void ImportPreviewModel::reload()
{
    beginResetModel();
    m_reasons.clear();
    endResetModel();
}

void ImportPreviewModel::setIssues(const QList<ImportIssue>& issues)
{
    m_reasons.clear();
    for (const ImportIssue& i : issues) {
        // A cell refused on several grounds gathers them in one entry, parted by "；". Row 2,
        // column 3 has the key (2 << 16) | 3 = 131075.
        QString& reason = m_reasons[key(i.row, i.column)];
        reason += (reason.isEmpty() ? QString() : QStringLiteral("；")) + i.reason;
    }
    // Without rows there is no last cell to name as the end of the range, so nothing is signalled.
    if (rowCount() > 0)
        Q_EMIT dataChanged(
            index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole, Qt::ToolTipRole});
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_preview.rowCount();
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_preview.columnCount();
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_preview.cell(index.row(), index.column()).display();
    case Qt::BackgroundRole:
        if (m_reasons.contains(key(index.row(), index.column())))
            return QBrush(QColor(255, 190, 190));
        return {};
    case Qt::ToolTipRole:
        return m_reasons.value(key(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool ImportPreviewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    m_preview.setText(index.row(), index.column(), value.toString());
    Q_EMIT dataChanged(index, index);
    // Comes after the preview holds the new text, since the listener checks the preview at once.
    Q_EMIT edited();
    return true;
}

Qt::ItemFlags ImportPreviewModel::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_preview.fields().value(section).caption;
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (orientation == Qt::Vertical && role == Qt::DisplayRole && section < m_preview.rowCount())
        return m_preview.sheetRowNumber(section);
    return {};
}
