/*
 * Damages one page of an SQLite file on purpose and checks how the program notices and reacts. A
 * helper fills the asset table, closes the connection and overwrites the table's root page. One
 * test runs the quick check on a sound and on a damaged file. The other opens the damaged file,
 * meets the damage while listing, and then expects writes to be refused, other tables to stay
 * readable and the file's hash to stay the same.
 */
#include "DataServices.h"
#include "DatabaseHealth.h"
#include "DbConnection.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Fills the register over many pages, closes the test's connection and overwrites the root page
// of the asset table (a page in the middle of the file) with garbage. Returns the file.
QString damagedRegister(TestDb& t)
{
    // Taken while the connection is open, since the path is needed after it has been closed.
    const QString file = t.db().databaseName();
    QSqlQuery q(t.db());
    // One transaction for all 3000 rows, because SQLite would otherwise commit each insert to disk
    // separately.
    EXPECT_TRUE(t.db().transaction());
    for (int i = 0; i < 3000; ++i)
        EXPECT_TRUE(t.dm().ExecSql("insert into t_assets (F_code, F_name, F_spec) values (:c, :n, :s)",
            {{"c", QStringLiteral("A%1").arg(i)}, {"n", QStringLiteral("资产名称 %1").arg(i)},
                {"s", QString(120, QLatin1Char('x'))}}));
    EXPECT_TRUE(t.db().commit());
    const int root = t.dm().QueryInt("select rootpage from sqlite_master where name = 't_assets'");
    const int pageSize = t.dm().QueryInt("pragma page_size");
    const int pages = t.dm().QueryInt("pragma page_count");
    // Page 1 holds the file header and the schema, so it must survive for the file to open at all.
    // The upper bound keeps the write inside the file.
    EXPECT_GT(root, 1);
    EXPECT_LT(root, pages);
    // Closed before the overwrite, so no cached page can be written back over the garbage.
    t.closeConnection();
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1: root page 5 with pages of 4096 bytes starts at offset 16384.
    f.seek(qint64(root - 1) * pageSize);
    f.write(QByteArray(pageSize, '\x7f'));
    f.close();
    return file;
}

} // namespace

TEST(DatabaseDamage, TheQuickCheckFindsCorruptPagesAndPassesASoundFile)
{
    TestDb sound(Engine::SQLite);
    ASSERT_TRUE(sound.ok()) << sound.error().toStdString();
    // Tells a check that ran and found nothing from one that could not run, as an empty result
    // alone does not.
    bool ran = false;
    EXPECT_TRUE(DatabaseHealth::QuickCheck(sound.db().databaseName(), &ran).isEmpty());
    EXPECT_TRUE(ran);

    TestDb t(Engine::SQLite);
    ASSERT_TRUE(t.ok());
    const QString file = damagedRegister(t);
    EXPECT_FALSE(DatabaseHealth::QuickCheck(file, &ran).isEmpty());
    EXPECT_TRUE(ran);
}

TEST(DatabaseDamage, DamageMetWhileListingIsToldAndNothingMoreIsWritten)
{
    TestDb t(Engine::SQLite);
    ASSERT_TRUE(t.ok());
    const QString file = damagedRegister(t);

    QString why;
    ASSERT_TRUE(DbConnection::open(t.settings(), t.dir(), "damaged", DbConnection::Need::Existing, &why))
        << why.toStdString();
    {
        // The inner block ends the services and the query before the connection is closed by name.
        ScriptedHost host;
        DataServices dm(QSqlDatabase::database("damaged", false), Dialect(Engine::SQLite));
        // Hashed after opening, so only changes made from here on count.
        const QByteArray before = fileHash(file);

        QSqlQuery list(dm.database());
        // Listing the rows has to start at the table's root page, which is the overwritten one.
        EXPECT_FALSE(dm.OpenQuery("select * from t_assets order by F_name", list));
        EXPECT_TRUE(dm.damaged());
        EXPECT_EQ(host.texts(), QStringList {DatabaseHealth::DamageText(file)})
            << "the damage is named once, not blamed on the connection";
        EXPECT_TRUE(DatabaseHealth::DamageText(file).contains(QDir::toNativeSeparators(file)));

        host.messages.clear();
        // Neither table was touched by the damage. The writes are refused because damage has been
        // met on this connection, and each refusal repeats the damage text, hence two entries.
        EXPECT_FALSE(dm.ExecSql("insert into t_code (F_name, F_type) values ('新部门', 'usedept')"));
        EXPECT_FALSE(dm.ExecSql("update SysInfo set F_code = 'changed'"));
        EXPECT_EQ(
            host.texts(), QStringList({DatabaseHealth::DamageText(file), DatabaseHealth::DamageText(file)}));
        EXPECT_GT(dm.QueryInt("select count(*) from OperList"), 0) << "reading still works";
        EXPECT_EQ(fileHash(file), before) << "the damaged file is not changed further";
    }
    DbConnection::close("damaged");
}
