#include "SqlQuerySource.h"

#include <QSqlError>
#include <QSqlRecord>

SqlQuerySource::SqlQuerySource(QSqlQuery query)
    : m_query(std::move(query))
{
    readNames();
}

void SqlQuerySource::readNames()
{
    const QSqlRecord r = m_query.record();
    m_names.clear();
    for (int i = 0; i < r.count(); ++i)
        m_names.append(r.fieldName(i));
}

void SqlQuerySource::followMaster(const QString& masterField, const QString& placeholder)
{
    m_masterField = masterField;
    m_placeholder = placeholder;
}

bool SqlQuerySource::first()
{
    if (m_query.isForwardOnly() && (m_moved || m_query.at() > QSql::BeforeFirstRow)) {
        // A forward-only result cannot go back: run the statement again. A statement that was
        // run as text, not prepared, has to be given again (PostgreSQL keeps nothing to re-run).
        const bool ok = m_query.boundValues().isEmpty() ? m_query.exec(m_query.lastQuery()) : m_query.exec();
        if (!ok) {
            m_error = m_query.lastError().text();
            return false;
        }
    }
    m_moved = true;
    return m_query.isForwardOnly() ? m_query.next() : m_query.first();
}

bool SqlQuerySource::next()
{
    return m_query.next();
}

QVariant SqlQuerySource::value(int field) const
{
    return m_query.isValid() ? m_query.value(field) : QVariant();
}

void SqlQuerySource::masterMoved(const DataSource& master)
{
    if (m_masterField.isEmpty())
        return;
    m_query.bindValue(m_placeholder, master.value(m_masterField));
    if (!m_query.exec())
        m_error = m_query.lastError().text();
    if (m_names.isEmpty())
        readNames();
    m_moved = false;
}
