#pragma once

#include "DataSource.h"

#include <QList>

class QAbstractItemModel;

// The rows of an item model as a report source: fields are its columns, named by their
// horizontal headers (or by the names given), values its edit role. As a detail source it can
// keep only the rows whose field equals the master's.
class ModelSource : public DataSource
{
public:
    explicit ModelSource(const QAbstractItemModel* model, const QStringList& names = {});

    // Keeps the rows whose detailField equals the master's masterField.
    void followMaster(const QString& masterField, const QString& detailField);

    QStringList fieldNames() const override { return m_names; }
    bool first() override;
    bool next() override;
    bool atEnd() const override;
    QVariant value(int field) const override;
    void masterMoved(const DataSource& master) override;

private:
    bool matches(int row) const;
    void skipToMatch();

    const QAbstractItemModel* m_model;
    QStringList m_names;
    int m_row = 0;
    QString m_masterField;
    int m_detailField = -1;
    QVariant m_key;
    bool m_filtered = false;
};
