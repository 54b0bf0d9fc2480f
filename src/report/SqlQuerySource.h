#pragma once

#include "DataSource.h"

#include <QSqlQuery>

// Rows of an executed query. A forward-only query is run again when a second pass starts, so a
// long report never holds its rows. As a detail source it can follow a master: its statement
// then has a placeholder that is bound to the master's field and run for each master row.
class SqlQuerySource : public DataSource
{
public:
    // Takes over an executed (or, with a master link, prepared) query.
    explicit SqlQuerySource(QSqlQuery query);

    // Binds placeholder to the master's field and runs the statement on every master row.
    void followMaster(const QString& masterField, const QString& placeholder);

    QStringList fieldNames() const override { return m_names; }
    bool first() override;
    bool next() override;
    bool atEnd() const override { return !m_query.isValid(); }
    QVariant value(int field) const override;
    void masterMoved(const DataSource& master) override;

    // The last database error, empty when none.
    QString lastError() const override { return m_error; }

private:
    void readNames();

    QSqlQuery m_query;
    QStringList m_names;
    QString m_masterField;
    QString m_placeholder;
    QString m_error;
    bool m_moved = false;
};
