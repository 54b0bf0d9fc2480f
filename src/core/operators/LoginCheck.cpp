#include "LoginCheck.h"

#include "CommandCodes.h"
#include "DataServices.h"
#include "HostServices.h"
#include "PasswordHash.h"
#include "Rights.h"
#include "SqlValue.h"

#include <QSqlQuery>

bool LoginCheck::allowsCommand(const QString& name, const QString& password, int command, QString* refusal)
{
    switch (check(name, password)) {
    case Outcome::Success:
        break;
    case Outcome::EmptyName:
        *refusal = QStringLiteral("请指定操作员（--operator）！");
        return false;
    case Outcome::NoSuchOperator:
        *refusal = QStringLiteral("操作员“%1”不存在或已停用。").arg(name.trimmed());
        return false;
    case Outcome::WrongPassword:
    case Outcome::Refused:
        *refusal = QStringLiteral("操作员“%1”的密码不正确。").arg(name.trimmed());
        return false;
    }
    const QSet<int> visible = Rights::VisibleCommands(m_dm, name.trimmed());
    // The yearly table has no right of its own: it is in the statistics menu, which shows when
    // any of its commands does.
    int group = command == Cmd::YearlyDepreciation ? 4 : 0;
    QString caption = command == Cmd::YearlyDepreciation ? QStringLiteral("固定资产年折旧表") : QString();
    for (const Rights::Command& c : Rights::Table()) {
        if (c.code == command) {
            group = c.group;
            caption = QString::fromUtf8(c.caption);
        }
    }
    if (visible.contains(command) && Rights::GroupVisible(visible, group))
        return true;
    *refusal = QStringLiteral("操作员“%1”没有“%2”的权限。").arg(name.trimmed(), caption);
    return false;
}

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
