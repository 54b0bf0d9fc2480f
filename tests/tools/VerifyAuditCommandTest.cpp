#include "AssetCard.h"
#include "TestDb.h"

#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

class VerifyAuditCommandTest : public DbTest
{
protected:
    // The setup tool's answer: exit code and standard output.
    std::pair<int, QString> verify()
    {
        QProcess p;
        p.start(QString::fromLocal8Bit(QX_PRANDEX),
            {"--dir", t.dir(), "--driver", "sqlite", "--database", t.settings().database, "--verify-audit"});
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed()};
    }
};

// As a script runs it: the chain holds (exit 0), then a row edited in the file is named (exit 1).
TEST_P(VerifyAuditCommandTest, SaysTheChainHoldsAndNamesARowEditedInTheFile)
{
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the command line is the same on both engines";
    AssetCard c = NewAssetCard(QDate(2024, 3, 15));
    c.code = QStringLiteral("A1");
    c.name = QStringLiteral("车床");
    ASSERT_TRUE(SaveAssetCard(t.dm(), c, {}, QStringLiteral("clerk"), QDate(2024, 3, 15)).saved());
    const auto [held, holds] = verify();
    EXPECT_EQ(held, 0) << holds.toStdString();
    EXPECT_TRUE(holds.startsWith(QString::fromUtf8("审计记录链完整：共 2 行"))) << holds.toStdString();

    QSqlQuery q(t.db());
    ASSERT_TRUE(q.exec("update t_audit set F_new = 'forged' where F_seq = 2"));
    const auto [broken, found] = verify();
    EXPECT_EQ(broken, 1);
    EXPECT_EQ(found, QString::fromUtf8("审计记录第 2 行（编号 2）已被修改。"));
}

QX_INSTANTIATE_ENGINES(VerifyAuditCommandTest);

} // namespace
