#pragma once

#include <QAbstractTableModel>

class SheetTable;

// The data rows of a sheet under its heading row, read-only; the row headers are the rows'
// numbers in the sheet, so the operator can tell which row to name as the heading row.
class SheetTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SheetTableModel(QObject* parent = nullptr);

    // The table must outlive the model or be replaced by reset(nullptr) first.
    void reset(const SheetTable* table);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const SheetTable* m_table = nullptr;
    QStringList m_headings;
};
