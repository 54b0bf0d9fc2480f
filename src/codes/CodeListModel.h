#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

class DataServices;

// The entries of one code list while the operator edits them. Nothing reaches the database
// until save(), which writes the whole batch or nothing: a cancelled or rejected edit never
// leaves half of its rows stored.
class CodeListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColName, ColumnCount };

    struct Row
    {
        int id = 0; // F_ID; 0 for a row not stored yet
        QString name {};
        QString stored {}; // the text the database holds
    };

    explicit CodeListModel(QObject* parent = nullptr);

    // Starts an edit of these stored rows; pending changes are dropped.
    void setRows(const QList<Row>& rows);
    const QList<Row>& rows() const { return m_rows; }
    void setCaption(const QString& caption);

    // Appends an empty entry and returns its row.
    int appendEmptyRow();
    // Takes a row out; a stored one is deleted on save.
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    bool hasChanges() const;

    // Writes deletions, changed texts and new entries under the list key in one transaction.
    // On a failure the message has been shown, nothing of the batch is stored and the pending
    // changes stay here for correction; on success they become the stored state.
    bool save(DataServices& dm, const QString& key);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool write(DataServices& dm, const QString& key) const;
    bool isRow(const QModelIndex& index) const;

    QList<Row> m_rows;
    QList<int> m_deleted;
    QString m_caption;
};
