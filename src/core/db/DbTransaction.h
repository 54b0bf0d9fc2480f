#pragma once

#include "audit/AuditChain.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

// Writes that belong together: begun on construction, rolled back on destruction unless
// committed.
//
// On SQLite the transaction takes the write lock when it begins (BEGIN IMMEDIATE): writers of
// all workstations then run one after the other, so what a transaction reads before it writes
// (a code still free, a category still there, a row version) still holds when it writes. A
// deferred transaction would take the lock only at its first write and fail there, without
// waiting, when another workstation wrote meanwhile.
//
// Every write of the program runs in one of these, and so does its audit trail: the transaction
// tells the audited tables' triggers who writes, and seals their rows into the chain as it
// commits (AuditChain). A trail that cannot be written fails the commit.
class DbTransaction
{
public:
    explicit DbTransaction(QSqlDatabase db)
        : m_db(db)
    {
        if (!m_db.isOpen())
            return;
        if (m_db.driverName() == QLatin1String("QSQLITE")) {
            // The driver keeps no transaction state of its own: its commit and rollback simply
            // send COMMIT and ROLLBACK, which end this transaction too.
            QSqlQuery begin(m_db);
            m_open = begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
            if (!m_open)
                m_beginError = begin.lastError();
        } else {
            // Qt's driver keeps no transaction state either: its COMMIT and ROLLBACK end one
            // begun on the connection's own handle.
            switch (AuditChain::beginWithEnd(m_db, &m_beginError)) {
            case AuditChain::Opening::Begun:
                m_open = true;
                return;
            case AuditChain::Opening::Refused:
                return;
            case AuditChain::Opening::Elsewhere:
                break;
            }
            m_open = m_db.transaction();
            if (!m_open)
                m_beginError = m_db.lastError();
        }
        if (!m_open)
            return;
        if (!AuditChain::begin(m_db, &m_beginError)) {
            m_db.rollback();
            m_open = false;
            AuditChain::ended(m_db, false);
        }
    }
    ~DbTransaction()
    {
        if (m_open) {
            m_db.rollback();
            AuditChain::ended(m_db, false);
        }
    }
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    // False when the transaction could not be begun (connection lost, or on SQLite another
    // workstation kept the database locked past the busy timeout).
    bool ok() const { return m_open; }
    // A commit the database refuses is rolled back, so the connection is never left inside a
    // transaction; commitError() then tells why.
    bool commit()
    {
        if (!m_open)
            return false;
        m_open = false;
        QString sealError;
        if (!AuditChain::seal(m_db, &sealError)) {
            m_commitError = QSqlError(QStringLiteral("audit trail"), sealError, QSqlError::TransactionError);
            m_db.rollback();
            AuditChain::ended(m_db, false);
            return false;
        }
        const bool done = m_db.commit();
        if (!done) {
            m_commitError = m_db.lastError();
            m_db.rollback();
        }
        AuditChain::ended(m_db, done);
        return done;
    }
    const QSqlError& commitError() const { return m_commitError; }
    // Why the transaction could not be begun (for DataServices::transactionFailed).
    const QSqlError& beginError() const { return m_beginError; }

private:
    QSqlDatabase m_db;
    bool m_open = false;
    QSqlError m_commitError;
    QSqlError m_beginError;
};
