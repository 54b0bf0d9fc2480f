#pragma once

#include "ImportCheck.h"

#include <QAbstractTableModel>
#include <QHash>

class ImportPreview;

// The preview rows, editable: one column per mapping field titled with its caption. A cell the
// checks refuse is marked and tells why in its tool tip.
class ImportPreviewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ImportPreviewModel(ImportPreview& preview, QObject* parent = nullptr);

    // After the preview was rebuilt or rows were removed.
    void reload();
    // Marks the cells of the issues (and unmarks the rest).
    void setIssues(const QList<ImportIssue>& issues);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
    // The operator changed a cell.
    void edited();

private:
    static qint64 key(int row, int column) { return (qint64(row) << 16) | column; }

    ImportPreview& m_preview;
    QHash<qint64, QString> m_reasons;
};
