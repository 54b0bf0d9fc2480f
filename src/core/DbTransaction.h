#pragma once

#include <QSqlDatabase>

// Writes that belong together: begun on construction, rolled back on destruction unless
// committed.
class DbTransaction
{
public:
    explicit DbTransaction(QSqlDatabase db)
        : m_db(db)
    {
        m_open = m_db.isOpen() && m_db.transaction();
    }
    ~DbTransaction()
    {
        if (m_open)
            m_db.rollback();
    }
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    // False when the transaction could not be begun (connection lost).
    bool ok() const { return m_open; }
    bool commit()
    {
        if (!m_open)
            return false;
        m_open = false;
        return m_db.commit();
    }

private:
    QSqlDatabase m_db;
    bool m_open = false;
};
