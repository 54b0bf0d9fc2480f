#include "LoginCheck.h"

#include "DataServices.h"
#include "HostServices.h"
#include "PasswordHash.h"
#include "SqlValue.h"

#include <QSqlQuery>

LoginCheck::Outcome LoginCheck::check(const QString& name, const QString& password)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return Outcome::EmptyName;
    const SqlParams params {{QStringLiteral("Name"), n}};
    {
        // A failed look-up is a database failure, never an operator that does not exist.
        QSqlQuery q(m_dm.database());
        q.setForwardOnly(true);
        if (!m_dm.run(q,
                QStringLiteral("select F_ID from OperList where F_Name = :Name and isNull(F_flag,0) = 0"),
                params)) {
            m_dm.reportFailure(DataServices::failText());
            return Outcome::Failed;
        }
        if (!q.next() || SqlValue::toInt(q.value(0)) <= 0)
            return Outcome::NoSuchOperator;
    }

    // A value read: its failure shows the message of a read, not of opening a list, and counts
    // as a wrong password (never as an empty stored one).
    QSqlQuery q(m_dm.database());
    q.setForwardOnly(true);
    bool match = false;
    if (!m_dm.run(q,
            QStringLiteral("select F_PassWord from OperList where F_Name = :Name and isNull(F_flag,0) = 0"),
            params)) {
        m_dm.reportFailure(DataServices::failText());
        // A lost connection is no attempt: counting it could end the program on the fourth.
        if (m_dm.connectionLost())
            return Outcome::Failed;
    } else if (q.next())
        match = PasswordHash::verify(SqlValue::text(q.value(0)), password);
    if (match)
        return Outcome::Success;
    ++m_failCount;
    return m_failCount < MaxFailures ? Outcome::WrongPassword : Outcome::Refused;
}
