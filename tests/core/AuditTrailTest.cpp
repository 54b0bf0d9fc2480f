#include "AssetCard.h"
#include "AuditChain.h"
#include "AuditVerify.h"
#include "DbTransaction.h"
#include "SqlValue.h"
#include "TestDb.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

const QDate kToday(2024, 3, 15);

struct AuditRow
{
    QString table, key, action, field, oldValue, newValue, oper, command;
    int mainId = 0;
    bool sealed = false;
};

QList<AuditRow> trail(DataServices& dm)
{
    QList<AuditRow> out;
    QSqlQuery q(dm.database());
    EXPECT_TRUE(q.exec(QStringLiteral("select F_table, F_key, F_action, F_field, F_old, F_new, F_oper, "
                                      "F_command, F_mainID, F_seq from t_audit order by F_ID")))
        << q.lastError().text().toStdString();
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString(), q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
            q.value(7).toString(), q.value(8).toInt(), !q.value(9).isNull()});
    return out;
}

class AuditTrailTest : public DbTest
{
};

TEST_P(AuditTrailTest, Smoke)
{
    AssetCard c = NewAssetCard(kToday);
    c.code = QStringLiteral("A1");
    c.name = QStringLiteral("车床");
    const AssetSaveResult r = SaveAssetCard(t.dm(), c, {}, QStringLiteral("clerk"), kToday);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    for (const AuditRow& a : trail(t.dm()))
        std::cout << a.table.toStdString() << " " << a.key.toStdString() << " " << a.action.toStdString()
                  << " " << a.field.toStdString() << " [" << a.oldValue.toStdString() << "] -> ["
                  << a.newValue.toStdString() << "] " << a.mainId << " " << a.sealed << "\n";
    const AuditCheck check = AuditVerify::run(t.dm());
    EXPECT_TRUE(check.holds()) << check.text.toStdString();
    std::cout << check.text.toStdString() << "\n";
}

QX_INSTANTIATE_ENGINES(AuditTrailTest);

} // namespace
