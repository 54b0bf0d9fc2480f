/*
 * Tests backup and restore from the small rules (schedule, file name, pruning, password) up to
 * whole databases. The database tests share one pattern: back up, change the live data, restore or
 * try to, then compare digests of the table contents taken before and after. A restore goes
 * through check, closing the connection, replace, reconnecting and finish, in that order, and the
 * fixture's restore() follows it. To test a restore that dies half-way, a separate helper program
 * is started and killed, and the files beside the live database are examined.
 */
#include "DatabaseBackup.h"
#include "AuditChain.h"
#include "AuditVerify.h"
#include "DatabaseRestore.h"
#include "DbConnection.h"
#include "IniFile.h"
#include "PgTools.h"
#include "RestorePassword.h"
#include "SchemaManager.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// One day tried against one schedule mode. The cases below show that mode 1 is due on the days
// tried, mode 2 on a Monday, mode 3 on the first of the month, and modes 0, 4 and -1 not at all,
// even on 2024-04-01, which is both a Monday and a first.
struct DueCase
{
    int mode;
    QDate day;
    bool due;
};

class ScheduleTest : public ::testing::TestWithParam<DueCase>
{
};

TEST_P(ScheduleTest, RunsOnTheDaysOfItsMode)
{
    const DueCase& c = GetParam();
    EXPECT_EQ(DatabaseBackup::AutoBackupDue(c.mode, c.day), c.due)
        << c.mode << " " << c.day.toString().toStdString();
}

// 2024-03-04 is a Monday, 2024-03-03 a Sunday, 2024-04-01 a Monday and the first.
INSTANTIATE_TEST_SUITE_P(Modes, ScheduleTest,
    ::testing::Values(DueCase {0, QDate(2024, 3, 4), false}, DueCase {0, QDate(2024, 4, 1), false},
        DueCase {1, QDate(2024, 3, 3), true}, DueCase {1, QDate(2024, 3, 5), true},
        DueCase {2, QDate(2024, 3, 4), true}, DueCase {2, QDate(2024, 3, 3), false},
        DueCase {2, QDate(2024, 3, 1), false}, DueCase {3, QDate(2024, 3, 1), true},
        DueCase {3, QDate(2024, 3, 2), false}, DueCase {3, QDate(2024, 3, 4), false},
        DueCase {4, QDate(2024, 4, 1), false}, DueCase {-1, QDate(2024, 4, 1), false}));

TEST(BackupFileName, IsDpAndTheDateInTheFolder)
{
    // Month and day are padded to two digits, so 5 March 2012 becomes 20120305 and the names sort
    // by date. The second case shows that a folder ending in a slash does not get another one.
    EXPECT_EQ(DatabaseBackup::BackupFileName(QStringLiteral("/srv/bak"), QDate(2012, 3, 5)),
        QStringLiteral("/srv/bak/dp20120305.back"));
    EXPECT_EQ(DatabaseBackup::BackupFileName(QStringLiteral("/srv/bak/"), QDate(2024, 12, 31)),
        QStringLiteral("/srv/bak/dp20241231.back"));
}

TEST(PruneBackups, KeepsTheNewestOfThePatternOnly)
{
    QTemporaryDir dir;
    // Four names match the pattern, so keeping 2 removes dp20231231 and dp20240101. The files are
    // created out of date order, which shows that the date in the name decides and not the file's
    // age. The short dp2024.back, the .part file and notes.txt neither count towards the 2 nor get
    // removed.
    const QStringList names {"dp20240105.back", "dp20231231.back", "dp20240101.back", "dp20240102.back",
        "notes.txt", "dp2024.back", "dp20240101.back.1a2b.part"};
    for (const QString& n : names) {
        QFile f(dir.filePath(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QStringList removed = DatabaseBackup::PruneBackups(dir.path(), 2);
    EXPECT_EQ(removed.size(), 2);
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left,
        QStringList(
            {"dp2024.back", "dp20240101.back.1a2b.part", "dp20240102.back", "dp20240105.back", "notes.txt"}));
}

struct PasswordCase
{
    const char* typed;
    bool accepted;
};

TEST(RestorePassword, OnlyTheStoredTextOpensTheRestore)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Config.ini")));
    EXPECT_FALSE(RestorePassword::IsSet(ini));
    EXPECT_FALSE(RestorePassword::Verify(ini, QString())) << "no password set is not the empty password";
    QString why;
    // A refused password must give a reason and must leave the file without any password, as the
    // IsSet check after it confirms.
    EXPECT_FALSE(RestorePassword::Store(ini, QStringLiteral("12345"), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(RestorePassword::IsSet(ini));

    ASSERT_TRUE(RestorePassword::Store(ini, QStringLiteral("Kq7#x9"), &why)) << why.toStdString();
    // The wrong texts differ from the stored one by letter case, a missing last character, a
    // trailing space, or by being empty, so neither trimming nor case folding may happen before
    // the comparison.
    for (const PasswordCase& c : {PasswordCase {"Kq7#x9", true}, PasswordCase {"kq7#x9", false},
             PasswordCase {"Kq7#x", false}, PasswordCase {"Kq7#x9 ", false}, PasswordCase {"", false}})
        EXPECT_EQ(RestorePassword::Verify(ini, QString::fromUtf8(c.typed)), c.accepted) << c.typed;

    // Only the hash is kept, and a reread file still knows it.
    QFile f(ini.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_FALSE(text.contains("Kq7#x9"));
    EXPECT_TRUE(text.contains("$argon2id$"));
    IniFile again(ini.path());
    EXPECT_TRUE(RestorePassword::Verify(again, QStringLiteral("Kq7#x9")));
}

// A digest of every row of every table, independent of the order the engine returns them in.
// The audit trail's tables are left out: a restore adds its own row to the trail it brings back
// (RestoreEndsTheRestoredTrailWithItsSummary).
QByteArray contentDigest(const QSqlDatabase& db, Engine engine)
{
    QSqlQuery names(db);
    EXPECT_TRUE(names.exec(engine == Engine::SQLite
            ? QStringLiteral(
                "select name from sqlite_master where type = 'table' and name not like 'sqlite_%' "
                "and sql not like 'create virtual table%' order by name") // its own tables are compared
            : QStringLiteral(
                "select tablename from pg_tables where schemaname = 'public' order by tablename")));
    QCryptographicHash total(QCryptographicHash::Sha256);
    int tables = 0;
    while (names.next()) {
        const QString table = names.value(0).toString();
        if (table.startsWith(QLatin1String("t_audit"), Qt::CaseInsensitive))
            continue;
        QSqlQuery rows(db);
        EXPECT_TRUE(rows.exec(QStringLiteral("select * from ") + table)) << table.toStdString();
        QStringList lines;
        while (rows.next()) {
            QStringList values;
            // NULL gets a marker of its own so that it differs from an empty string. The control
            // characters 0x1f between fields and 0x1e between rows keep ("ab", "c") apart from
            // ("a", "bc").
            for (int c = 0; c < rows.record().count(); ++c)
                values << (rows.isNull(c) ? QStringLiteral("<null>") : rows.value(c).toString());
            lines << values.join(QChar(0x1f));
        }
        // Sorting the rows removes the engine's return order from the result, and the table name
        // is hashed before its rows so that rows cannot move to another table unnoticed. The order
        // of the tables themselves comes from the query, so digests are meant to be compared
        // within one engine.
        lines.sort();
        total.addData(table.toUtf8());
        total.addData(lines.join(QChar(0x1e)).toUtf8());
        ++tables;
    }
    // If the list of tables came back empty, two digests would be equal without having compared
    // anything.
    EXPECT_GT(tables, 10);
    return total.result();
}

// Backup needs pg_dump and restore needs pg_restore, so one missing program is enough to skip the
// tests on PostgreSQL. SQLite needs neither, and the answer is then false.
bool pgToolsMissing(Engine engine)
{
    return engine == Engine::PostgreSQL
        && (PgTools::find(QStringLiteral("pg_dump")).program.isEmpty()
            || PgTools::find(QStringLiteral("pg_restore")).program.isEmpty());
}

// Fills the database with 300 assets, A0 to A299, and offers the backup and restore steps the
// tests share. Until a restore the tests work on the connection of t; afterwards that one is
// closed, and the connection named conn takes its place behind t.dm().
class BackupRestoreTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before the database is touched.
        if (IsSkipped())
            return;
        if (pgToolsMissing(GetParam()))
            GTEST_SKIP() << "pg_dump and pg_restore are not installed";
        ASSERT_TRUE(folder.isValid());
        // The names hold both kinds of quotes and Chinese text, so the comparison also covers
        // escaping and encoding on the way through the backup. Prices rise from 1234.5, which
        // gives A7 the price 1241.5.
        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code, F_name, F_spec, F_price) "
                                       "values (:c, :n, :s, :p)",
                {{"c", QStringLiteral("A%1").arg(i)}, {"n", QStringLiteral("资产 '%1' \"名称\"").arg(i)},
                    {"s", QString(200, QLatin1Char('x'))}, {"p", 1234.5 + i}}));
    }
    // The date is fixed, so the file is dp20240304.back on whatever day the tests run.
    QString backupFile() const { return DatabaseBackup::BackupFileName(folder.path(), QDate(2024, 3, 4)); }
    // Reads through the original connection. After reopen() the tests call contentDigest with the
    // connection conn instead.
    QByteArray digest() const { return contentDigest(t.db(), GetParam()); }
    // The test's connection ends for the swap and comes back to the same database.
    bool restore(const QString& file, QString* why)
    {
        // The writer is taken while the original connection is still open, because replace() runs
        // after it has been closed. A file that check() refuses returns before that, so the caller
        // keeps a working connection.
        DatabaseRestore r(t.settings(), t.dir());
        r.setWriter(AuditChain::writer(t.db()));
        if (!r.check(file, why))
            return false;
        t.closeConnection();
        const bool ok = r.replace(why);
        // Reconnecting happens whether or not replace() succeeded, so the tests can look at the
        // database in both cases. finish() comes after it because the copy of the old database is
        // to stay until the new one has been opened.
        reopen();
        r.finish();
        return ok;
    }
    void reopen()
    {
        QString why;
        // The assertion ends only this function; a failed reopening is recorded as a fatal
        // failure, but restore() still goes on to finish().
        ASSERT_TRUE(DbConnection::open(t.settings(), t.dir(), conn, DbConnection::Need::Existing, &why))
            << why.toStdString();
        // Points the existing service object at the new connection, so t.dm() keeps working. The
        // false argument hands out the connection without opening it.
        t.dm().attach(QSqlDatabase::database(conn, false), t.dialect());
    }
    void TearDown() override
    {
        if (!t.ok())
            return; // skipped: no server, so no connection to give back
        // Qt wants no copies of a connection left when it is removed, so the service object gives
        // up its handle before the connection is closed.
        t.dm().attach(QSqlDatabase(), t.dialect());
        DbConnection::close(conn);
    }
    QTemporaryDir folder;
    // The random part keeps the connection name unique in Qt's process-wide list; Id128 writes it
    // without braces or hyphens.
    QString conn = QStringLiteral("qx_reopened_") + QUuid::createUuid().toString(QUuid::Id128);
};

TEST_P(BackupRestoreTest, RestoringABackupGivesBackEveryTableAsItWas)
{
    const QByteArray before = digest();
    QString why;
    ASSERT_TRUE(DatabaseBackup::Backup(t.settings(), t.dir(), backupFile(), &why)) << why.toStdString();
    // The finished backup is the only file in the folder, so the temporary one it was written to
    // is gone.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList {"dp20240304.back"});

    ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_name = :n where F_code = 'A7'", {{"n", "changed"}}));
    ASSERT_TRUE(t.dm().ExecSql("delete from t_assets where F_code = 'A8'"));
    ASSERT_TRUE(t.dm().ExecSql("delete from OperList"));
    // Without a real difference here, the equality after the restore would prove nothing.
    ASSERT_NE(digest(), before);

    ASSERT_TRUE(restore(backupFile(), &why)) << why.toStdString();
    EXPECT_EQ(contentDigest(QSqlDatabase::database(conn, false), GetParam()), before);
    if (GetParam() == Engine::SQLite) {
        const QString live = t.settings().sqliteFile(t.dir());
        EXPECT_FALSE(QFile::exists(live + ".restoring"));
        EXPECT_FALSE(QFile::exists(live + ".before-restore")) << "the safety copy goes once reconnected";
    }
}

// The restored database carries the trail of the backup, then one row that says who restored
// which file, with the counts before and after; the chain holds with it.
TEST_P(BackupRestoreTest, RestoreEndsTheRestoredTrailWithItsSummary)
{
    t.dm().setOperName(QStringLiteral("管理员"));
    // Operator and command are set on the original connection and are expected in the summary row
    // after the restore, although that connection is closed by then; the writer handed to the
    // restore carries them across.
    AuditChain::setCommand(t.db(), QStringLiteral("507 数据备份及恢复"));
    ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_name = 'before' where F_code = 'A1'"));
    // Asks t.dm() for its database at the time of the call, so the same lambda reads the original
    // connection before the restore and the reopened one after it.
    auto trail = [this] {
        QSqlQuery q(t.dm().database());
        EXPECT_TRUE(q.exec("select F_seq, F_hash from t_audit order by F_seq"));
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + ' ' + q.value(1).toString();
        return rows;
    };
    const QStringList backedUp = trail();
    QString why;
    ASSERT_TRUE(DatabaseBackup::Backup(t.settings(), t.dir(), backupFile(), &why)) << why.toStdString();
    ASSERT_TRUE(t.dm().ExecSql("delete from t_assets where F_code in ('A2', 'A3')"));
    // Counted after the delete, so this number describes the live trail just before the restore,
    // while backedUp describes the one in the file.
    const int liveRows = t.dm().QueryInt("select count(*) from t_audit");

    ASSERT_TRUE(restore(backupFile(), &why)) << why.toStdString();
    const QStringList restored = trail();
    // Whatever the delete of A2 and A3 added to the live trail is gone again; the only addition to
    // the backup's rows is the summary.
    ASSERT_EQ(restored.size(), backedUp.size() + 1);
    EXPECT_EQ(restored.mid(0, backedUp.size()), backedUp) << "the backup's trail comes back as it was";
    QSqlQuery last(t.dm().database());
    ASSERT_TRUE(last.exec("select F_oper, F_station, F_command, F_action, F_table, F_field, F_old, F_new, "
                          "F_time from t_audit order by F_seq desc"));
    ASSERT_TRUE(last.next());
    EXPECT_EQ(last.value(0).toString(), QStringLiteral("管理员"));
    EXPECT_EQ(last.value(1).toString(), AuditChain::defaultStation());
    EXPECT_EQ(last.value(2).toString(), QStringLiteral("507 数据备份及恢复"));
    EXPECT_EQ(last.value(3).toString(), AuditChain::summaryAction());
    EXPECT_EQ(last.value(4).toString(), QStringLiteral("t_audit"));
    EXPECT_EQ(last.value(5).toString(), QStringLiteral("数据恢复"));
    // 300 assets less the deleted A2 and A3 make 298 before the restore. The next text has the 300
    // of the backup, and its trail count leaves out the summary row itself.
    EXPECT_EQ(last.value(6).toString(), QStringLiteral("恢复前：资产 298 张，操作审计 %1 行").arg(liveRows));
    EXPECT_EQ(last.value(7).toString(),
        QStringLiteral("备份文件 dp20240304.back：资产 300 张，操作审计 %1 行").arg(backedUp.size()));
    EXPECT_FALSE(last.value(8).toString().isEmpty());
    // Ends the open result before the verification reads the same table.
    last.finish();
    const AuditCheck check = AuditVerify::run(t.dm());
    EXPECT_TRUE(check.holds()) << check.text.toStdString();
}

TEST_P(BackupRestoreTest, CompactionKeepsTheData)
{
    const QByteArray before = digest();
    QString why;
    // Compact gets the settings and not the connection, and the test's own connection stays open
    // during the call.
    EXPECT_TRUE(DatabaseBackup::Compact(t.settings(), t.dir(), &why)) << why.toStdString();
    EXPECT_EQ(digest(), before);
}

enum class BadFile { Empty, Text, Truncated, Corrupt, ForeignSqlite, Missing };

// GoogleTest finds this overload by the argument's type, so the traces show a name instead of a
// bare number.
void PrintTo(BadFile b, std::ostream* os)
{
    // Indexed by the enum's value, so the names must stay in the order of BadFile, and a new kind
    // needs its name at the same place.
    const char* names[] = {"Empty", "Text", "Truncated", "Corrupt", "ForeignSqlite", "Missing"};
    *os << names[int(b)];
}

// Writes a file the restore must refuse, made from a good backup where it needs one.
QString makeBadFile(BadFile kind, const QString& good, const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("bad.back"));
    QFile in(good);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray data = in.readAll();
    switch (kind) {
    case BadFile::Empty:
        data.clear();
        break;
    case BadFile::Text:
        data = "[DBconn]\nserver=(Local)\n这不是备份文件\n";
        break;
    case BadFile::Truncated:
        // Half of a real backup: the beginning is intact, so looking at the file's header alone
        // would not reveal the damage.
        data.truncate(data.size() / 2);
        break;
    case BadFile::Corrupt:
        // Changes up to 8192 bytes from the middle on and leaves the size as it was. XOR with a
        // nonzero value alters each byte it touches; in a file of 100000 bytes those are 50000 to
        // 58191. The second bound stops at the end of a smaller file.
        for (qsizetype i = data.size() / 2; i < data.size() / 2 + 8192 && i < data.size(); ++i)
            data[i] = char(0x5a ^ data[i]);
        break;
    case BadFile::ForeignSqlite: {
        // A sound SQLite database with somebody else's tables, so on SQLite the refusal has to
        // come from its content. It returns early because the file is complete and the writing at
        // the end would replace it.
        const QString conn = QStringLiteral("qx_foreign");
        {
            // The inner block destroys the database handle and the query before removeDatabase,
            // which Qt requires.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(path);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec("create table notes (id integer primary key, body text)"));
            EXPECT_TRUE(q.exec("insert into notes (body) values ('another program')"));
            db.close();
        }
        QSqlDatabase::removeDatabase(conn);
        return path;
    }
    case BadFile::Missing:
        // Nothing is created under this name, so the restore meets a path without a file.
        return path + QStringLiteral(".none");
    }
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(data);
    return path;
}

TEST_P(BackupRestoreTest, ARefusedFileLeavesTheLiveDatabaseAsItWas)
{
    QString why;
    ASSERT_TRUE(DatabaseBackup::Backup(t.settings(), t.dir(), backupFile(), &why)) << why.toStdString();
    // Makes the live data differ from the backup, so a restore that went through by mistake would
    // show in the digest.
    ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_name = 'after the backup' where F_code = 'A1'"));
    const QByteArray before = digest();
    for (BadFile kind : {BadFile::Empty, BadFile::Text, BadFile::Truncated, BadFile::Corrupt,
             BadFile::ForeignSqlite, BadFile::Missing}) {
        SCOPED_TRACE(::testing::PrintToString(kind));
        const QString bad = makeBadFile(kind, backupFile(), folder.path());
        DatabaseRestore r(t.settings(), t.dir());
        // New in each round, so a reason left from the previous file cannot pass for this one's.
        QString reason;
        EXPECT_FALSE(r.check(bad, &reason));
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_FALSE(r.replace(&why)) << "an unchecked file is never put in place";
        // The kinds share one path. Left in place, the corrupted file would be opened by the
        // foreign SQLite case, which could then not create its table in it.
        QFile::remove(bad);
    }
    EXPECT_EQ(digest(), before);
    if (GetParam() == Engine::SQLite) {
        // The test's connection is still open here; the check must have left no staging copy or
        // other side file in the database folder.
        const QStringList left = QDir(t.dir()).entryList(QDir::Files);
        EXPECT_EQ(left, QStringList {"Tervanix.db"});
    }
}

// A backup a newer program made (its schema version above this build's) is refused on either
// engine, and so is one cut off near its end, where only the last part of the archive is missing;
// the live database stays as it was.
TEST_P(BackupRestoreTest, ANewerBackupAndOneCutOffNearItsEndAreRefused)
{
    QString why;
    // The version is raised just long enough to make the first backup and put back before the
    // second, so the live database and the good backup carry the current one.
    ASSERT_TRUE(
        t.dm().ExecSql("update qx_schema set F_version = :v", {{"v", SchemaManager::CurrentVersion + 1}}));
    const QString newer = folder.filePath("newer.back");
    ASSERT_TRUE(DatabaseBackup::Backup(t.settings(), t.dir(), newer, &why)) << why.toStdString();
    ASSERT_TRUE(
        t.dm().ExecSql("update qx_schema set F_version = :v", {{"v", SchemaManager::CurrentVersion}}));
    ASSERT_TRUE(DatabaseBackup::Backup(t.settings(), t.dir(), backupFile(), &why)) << why.toStdString();
    ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_name = 'after the backup' where F_code = 'A1'"));
    const QByteArray before = digest();
    {
        DatabaseRestore r(t.settings(), t.dir());
        QString reason;
        EXPECT_FALSE(r.check(newer, &reason));
        // The text must speak of a newer version, which shows that the file was refused for its
        // version and not as damaged.
        EXPECT_TRUE(reason.contains(QString::fromUtf8("更新版本"))) << reason.toStdString();
        EXPECT_FALSE(r.replace(&why));
    }
    QFile good(backupFile());
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    // With integer division a file of 200000 bytes is cut to 190000 at 95 percent and to 196000 at
    // 98, so nearly all of it is there and only the tail is missing.
    for (int percent : {95, 96, 97, 98}) {
        SCOPED_TRACE(percent);
        const QString cut = folder.filePath("cut.back");
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes.left(bytes.size() * percent / 100));
        // Closing flushes the buffered bytes, so the check sees the full length of the cut.
        out.close();
        DatabaseRestore r(t.settings(), t.dir());
        QString reason;
        EXPECT_FALSE(r.check(cut, &reason));
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_FALSE(r.replace(&why));
    }
    EXPECT_EQ(digest(), before);
}

// A folder the backup cannot write to: the failure is reported and nothing is left behind.
TEST_P(BackupRestoreTest, AFolderThatCannotTakeTheFileGetsNoPartialFile)
{
    QString why;
    // Under a regular file no folder can exist.
    const QString blocker = folder.filePath(QStringLiteral("plain-file"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(DatabaseBackup::Backup(
        t.settings(), t.dir(), DatabaseBackup::BackupFileName(blocker + "/sub", QDate(2024, 3, 4)), &why));
    EXPECT_FALSE(why.isEmpty());

    // Read-only: a folder without write permission, or for the superuser one of the kernel's.
    QString readOnly = folder.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Permission bits do not stop the superuser, so for that user the folder is one in /proc,
    // where the kernel refuses new files.
    if (::geteuid() == 0)
        readOnly = QStringLiteral("/proc/self");
    why.clear();
    EXPECT_FALSE(DatabaseBackup::Backup(
        t.settings(), t.dir(), DatabaseBackup::BackupFileName(readOnly, QDate(2024, 3, 4)), &why));
    EXPECT_FALSE(why.isEmpty());
    // Gives the write permission back so that the temporary folder can be deleted. The path is
    // built again because readOnly may point into /proc by now.
    QFile::setPermissions(
        folder.filePath("ro"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A full disk, as a file size limit: the write fails half-way (the tools inherit the limit).
    struct rlimit old
    {
    };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error instead, and started programs inherit that setting as well.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered; the hard limit stays, so the process may raise it again
    // afterwards.
    small.rlim_cur = 8192;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    why.clear();
    // The result is kept and checked after the limit is lifted, since the limit applies to all
    // files this process writes, and a failed assertion must not return with it still in force.
    const bool ok = DatabaseBackup::Backup(t.settings(), t.dir(), backupFile(), &why);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(why.isEmpty());
    // The listing takes files only, so the folder "ro" does not appear; anything besides the
    // blocker would be left over from a failed backup.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList {"plain-file"});
}

// The day's automatic backup goes into the folder of the database, once a day; without a folder
// there is none, and nothing is asked.
TEST_P(BackupRestoreTest, TheAutomaticBackupNeedsTheDatabasesFolder)
{
    ScriptedHost host;
    ASSERT_TRUE(t.dm().ExecSql("update SysInfo set F_BakPath = ''"));
    EXPECT_EQ(DatabaseBackup::AutoBackupFile(t.dm(), QDate(2024, 3, 4)), QString());
    EXPECT_TRUE(host.messages.isEmpty());
    ASSERT_TRUE(t.dm().ExecSql("update SysInfo set F_BakPath = :p", {{"p", folder.path()}}));
    // AutoBackupFile only names the file that is due and writes nothing. The Backup call below
    // creates it, and from then on the same day gives an empty name.
    EXPECT_EQ(DatabaseBackup::AutoBackupFile(t.dm(), QDate(2024, 3, 4)), backupFile());
    QString why;
    ASSERT_TRUE(DatabaseBackup::Backup(t.settings(), t.dir(), backupFile(), &why)) << why.toStdString();
    EXPECT_EQ(DatabaseBackup::AutoBackupFile(t.dm(), QDate(2024, 3, 4)), QString()) << "made already today";
}

// The restore in a process of its own, killed at the steps it reports and at moments in between
// (the staging copy, the check, the write into the live file): afterwards the live file opens,
// passes the full integrity check and holds either the database before the restore or the
// backup, never a mix; the next restore still works.
TEST_P(BackupRestoreTest, ARestoreKilledHalfWayLeavesTheOldOrTheNewDatabase)
{
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "PostgreSQL restores in one server transaction, ended with the session";
    // Enough rows that the restore takes a while to be killed in.
    ASSERT_TRUE(t.db().transaction());
    // One transaction around the 30000 inserts saves a commit for every row. The F_spec texts
    // alone come to 9 million characters.
    for (int i = 0; i < 30000; ++i)
        ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code, F_name, F_spec) values (:c, :n, :s)",
            {{"c", QStringLiteral("K%1").arg(i)}, {"n", QStringLiteral("资产%1").arg(i)},
                {"s", QString(300, QLatin1Char('k'))}}));
    ASSERT_TRUE(t.db().commit());
    QString why;
    ASSERT_TRUE(DatabaseBackup::Backup(t.settings(), t.dir(), backupFile(), &why)) << why.toStdString();
    const QByteArray restored = digest();
    // K1% matches 1 + 10 + 100 + 1000 + 10000 = 11111 of the rows K0 to K29999, and K2% as many.
    // With the differences spread this widely, a half-written file should match neither digest.
    ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_name = 'changed' where F_code like 'K1%'"));
    ASSERT_TRUE(t.dm().ExecSql("delete from t_assets where F_code like 'K2%'"));
    const QByteArray old = digest();
    ASSERT_NE(old, restored);
    // Closed before the copy, so the file is complete and no connection of the test is using it.
    // Each round then starts from this copy.
    t.closeConnection();
    const QString live = t.settings().sqliteFile(t.dir());
    const QString pristine = folder.filePath(QStringLiteral("before.db"));
    ASSERT_TRUE(QFile::copy(live, pristine));

    // One way to end the helper: at a step it reports, or after a delay. The two steps hit known
    // states, and the twelve delays from 0 to 900 ms try the moments between them.
    struct Kill
    {
        const char* stopAt; // a step the helper reports and waits at, or none
        int afterMs; // without a step: how long after the start
    };
    const Kill kills[] = {{"checked", 0}, {"replaced", 0}, {nullptr, 0}, {nullptr, 30}, {nullptr, 60},
        {nullptr, 90}, {nullptr, 120}, {nullptr, 160}, {nullptr, 200}, {nullptr, 250}, {nullptr, 300},
        {nullptr, 400}, {nullptr, 600}, {nullptr, 900}};
    int midWrite = 0;
    for (const Kill& k : kills) {
        SCOPED_TRACE(k.stopAt ? k.stopAt : std::to_string(k.afterMs) + " ms");
        // The empty suffix removes the live file itself, because QFile::copy does not overwrite.
        // An old journal must go too, or SQLite would roll it back into the fresh copy.
        for (const char* side : {"", "-journal", ".restoring", ".before-restore"})
            QFile::remove(live + QLatin1String(side));
        ASSERT_TRUE(QFile::copy(pristine, live));
        QProcess helper;
        QStringList args {t.dir(), t.settings().database, backupFile()};
        // With a fourth argument the helper waits at that step; without one it runs the restore to
        // its end.
        if (k.stopAt)
            args << QString::fromLatin1(k.stopAt);
        helper.start(QStringLiteral(QX_RESTORE_HELPER), args);
        ASSERT_TRUE(helper.waitForStarted());
        if (k.stopAt) {
            QByteArray said;
            // Output may arrive in pieces, so it is collected until the word is complete. The wait
            // also ends after 30 seconds or when the helper exits, and the assertion below then
            // shows its error output.
            while (!said.contains(k.stopAt) && helper.waitForReadyRead(30000))
                said += helper.readAllStandardOutput();
            ASSERT_TRUE(said.contains(k.stopAt)) << helper.readAllStandardError().toStdString();
        } else {
            QThread::msleep(k.afterMs);
        }
        ::kill(pid_t(helper.processId()), SIGKILL);
        // SIGKILL cannot be caught, so the helper has no chance to tidy up. Waiting for its end
        // makes sure it no longer writes while the files are examined.
        helper.waitForFinished();
        // A rollback journal with content means that the kill came during the write into the live
        // file. It has to be looked at before the next opening, which uses it up. The count
        // depends on timing, so it is printed and not asserted.
        if (QFileInfo(live + "-journal").size() > 0)
            ++midWrite;

        // The next opening rolls back what the killed write left.
        const QString probe = QStringLiteral("qx_after_kill");
        ASSERT_TRUE(DbConnection::open(t.settings(), t.dir(), probe, DbConnection::Need::Existing, &why))
            << why.toStdString();
        {
            // The block lets go of the handle and the query before the connection is closed.
            QSqlDatabase db = QSqlDatabase::database(probe, false);
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("pragma integrity_check") && q.next());
            EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok"));
            q.finish();
            const QByteArray now = contentDigest(db, GetParam());
            EXPECT_TRUE(now == old || now == restored) << "a mix of the two databases";
            if (k.stopAt) {
                // At "checked" the live file has not been touched, and at "replaced" it already
                // holds the backup, so here the outcome is certain. A kill by delay may give
                // either.
                EXPECT_EQ(now, std::string(k.stopAt) == "checked" ? old : restored);
            }
        }
        DbConnection::close(probe);
    }
    std::printf("kills during the write into the live file: %d of %zu\n", midWrite, std::size(kills));

    // What a killed restore leaves does not stand in the way of the next one.
    QProcess helper;
    // Starts on whatever the last kill left, with no clean-up in between, and without a step to
    // stop at.
    helper.start(QStringLiteral(QX_RESTORE_HELPER), {t.dir(), t.settings().database, backupFile()});
    ASSERT_TRUE(helper.waitForFinished(60000));
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();
    reopen();
    EXPECT_EQ(contentDigest(QSqlDatabase::database(conn, false), GetParam()), restored);
}

// A restore killed at either step leaves the checked copy or the safety copy of the old database
// beside the live one; the next start (or backup) removes them, but never while a restore runs.
TEST_P(BackupRestoreTest, WhatAKilledRestoreLeftIsRemovedOnceNoRestoreRuns)
{
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "a PostgreSQL restore leaves nothing beside the database";
    QString why;
    ASSERT_TRUE(DatabaseBackup::Backup(t.settings(), t.dir(), backupFile(), &why)) << why.toStdString();
    t.closeConnection();
    const QString live = t.settings().sqliteFile(t.dir());
    for (const char* step : {"checked", "replaced"}) {
        SCOPED_TRACE(step);
        QProcess helper;
        helper.start(QStringLiteral(QX_RESTORE_HELPER),
            {t.dir(), t.settings().database, backupFile(), QString::fromLatin1(step)});
        ASSERT_TRUE(helper.waitForStarted());
        QByteArray said;
        while (!said.contains(step) && helper.waitForReadyRead(30000))
            said += helper.readAllStandardOutput();
        ASSERT_TRUE(said.contains(step)) << helper.readAllStandardError().toStdString();
        // Which file is left depends on the step: the staged copy while the live file is still
        // untouched, the copy of the old database once it has been replaced.
        const QString left = live + (std::string(step) == "checked" ? ".restoring" : ".before-restore");
        ASSERT_TRUE(QFileInfo::exists(left));
        // The helper is still alive and waiting at its step, so nothing may be removed, and a
        // second restore must be refused at its check.
        EXPECT_TRUE(DatabaseRestore::RemoveLeftovers(t.settings(), t.dir()).isEmpty()) << "the restore runs";
        EXPECT_TRUE(QFileInfo::exists(left));
        DatabaseRestore other(t.settings(), t.dir());
        EXPECT_FALSE(other.check(backupFile(), &why)) << "a second restore waits for the first";

        ::kill(pid_t(helper.processId()), SIGKILL);
        helper.waitForFinished();
        // Once the helper is dead, exactly the one expected file is reported as removed, so the
        // other step's file was not lying there too.
        EXPECT_EQ(DatabaseRestore::RemoveLeftovers(t.settings(), t.dir()), QStringList(left));
        EXPECT_FALSE(QFileInfo::exists(left));
    }
    // The backup cleans up as well.
    QFile stray(live + ".restoring");
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    ASSERT_TRUE(DatabaseBackup::Backup(t.settings(), t.dir(), backupFile(), &why)) << why.toStdString();
    EXPECT_FALSE(QFileInfo::exists(live + ".restoring"));
    reopen();
}

// A backup killed half-way (pg_dump writing, or the SQLite copy) leaves a ".part" file; the next
// backup into the folder removes it, but not one that a running backup still writes.
TEST_P(BackupRestoreTest, TheNextBackupRemovesTheUnfinishedFilesOfKilledOnes)
{
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForFinished());
    // A process that has ended serves as the killed backup. Qt reports id 0 once a process has
    // finished, and then the fixed number is used, on the assumption that no process has it.
    const qint64 gone = ended.processId() > 0 ? ended.processId() : 999999;
    QProcess running;
    // Sleeps through the backup below, so its id belongs to a process that is really running.
    running.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(running.waitForStarted());
    const QString file = backupFile();
    // The content is flushed before the time is set back, because a later write would make the
    // file new again.
    auto touch = [](const QString& path, int daysAgo) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("part");
        f.flush();
        if (daysAgo > 0)
            f.setFileTime(QDateTime::currentDateTime().addDays(-daysAgo), QFileDevice::FileModificationTime);
    };
    const QString killed = DatabaseBackup::PartFileName(file, gone);
    const QString writing = DatabaseBackup::PartFileName(file, running.processId());
    // Without a running process to ask about, age decides. The name without a process id and those
    // with another machine's prefix go when two days old, while the new one from the other machine
    // stays. The file of the killed process goes at once although it is new.
    const QString olderVersion = file + ".0a1b2c3d.part";
    const QString otherMachineNew = file + ".ffffffff-12-0a1b2c3d.part";
    const QString otherMachineOld = file + ".fffffffe-12-0a1b2c3d.part";
    // Does not start with the backup's file name, so it stays in spite of its five days.
    const QString unrelated = folder.filePath("notes.part");
    touch(killed, 0);
    touch(writing, 0);
    touch(olderVersion, 2);
    touch(otherMachineNew, 0);
    touch(otherMachineOld, 2);
    touch(unrelated, 5);
    QString why;
    ASSERT_TRUE(DatabaseBackup::Backup(t.settings(), t.dir(), file, &why)) << why.toStdString();
    for (const QString& removed : {killed, olderVersion, otherMachineOld})
        EXPECT_FALSE(QFileInfo::exists(removed)) << removed.toStdString();
    for (const QString& kept : {writing, otherMachineNew, unrelated})
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    EXPECT_TRUE(QFileInfo(file).size() > 0);
    running.kill();
    running.waitForFinished();
}

// Another workstation stays connected through the restore: its next statement sees the restored
// database (SQLite) or fails, its session ended (PostgreSQL), and it finds the restored database
// when it connects again. What it writes afterwards lands in the restored database.
TEST_P(BackupRestoreTest, AnotherWorkstationSeesTheRestoredDatabaseOrIsCutOff)
{
    QString why;
    ASSERT_TRUE(DatabaseBackup::Backup(t.settings(), t.dir(), backupFile(), &why)) << why.toStdString();
    ASSERT_TRUE(t.dm().ExecSql("delete from t_assets where F_code = 'A8'"));
    const QString other = QStringLiteral("qx_other_workstation");
    ASSERT_TRUE(DbConnection::open(t.settings(), t.dir(), other, DbConnection::Need::Existing, &why))
        << why.toStdString();
    // Returns the count, or -1 when the statement fails. The query ends with the call, so on
    // SQLite the idle second connection holds no read lock that would keep the restore waiting.
    auto assets = [&](const QString& name, bool* ok) {
        QSqlQuery q(QSqlDatabase::database(name, false));
        *ok = q.exec("select count(*) from t_assets where F_code = 'A8'") && q.next();
        return *ok ? q.value(0).toInt() : -1;
    };
    bool ok = false;
    ASSERT_EQ(assets(other, &ok), 0);

    ASSERT_TRUE(restore(backupFile(), &why)) << why.toStdString();
    // Uses the second connection exactly as it was before the restore, without reconnecting.
    const int seen = assets(other, &ok);
    if (GetParam() == Engine::SQLite) {
        ASSERT_TRUE(ok);
        EXPECT_EQ(seen, 1) << "the other connection still reads the old database";
    } else {
        EXPECT_FALSE(ok) << "the other session was not ended";
        ASSERT_TRUE(DbConnection::open(t.settings(), t.dir(), other, DbConnection::Need::Existing, &why))
            << why.toStdString();
        EXPECT_EQ(assets(other, &ok), 1);
    }
    // Written through the second connection and counted through the test's own, so both must be on
    // the same restored database.
    QSqlQuery write(QSqlDatabase::database(other, false));
    ASSERT_TRUE(write.exec("insert into t_assets (F_code) values ('from the other')"));
    write.finish();
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_assets where F_code = 'from the other'"), 1);
    DbConnection::close(other);
}

// On SQLite a workstation in the middle of reading holds the file: the restore gives up after
// waiting, says the database is in use, and the live database stays as it was.
TEST_P(BackupRestoreTest, ARestoreWaitsForAReaderAndGivesUpCleanly)
{
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "PostgreSQL ends the other sessions";
    QString why;
    ASSERT_TRUE(DatabaseBackup::Backup(t.settings(), t.dir(), backupFile(), &why)) << why.toStdString();
    ASSERT_TRUE(t.dm().ExecSql("delete from t_assets where F_code = 'A8'"));
    const QByteArray before = digest();
    const QString other = QStringLiteral("qx_reading_workstation");
    ASSERT_TRUE(DbConnection::open(t.settings(), t.dir(), other, DbConnection::Need::Existing, &why));
    {
        QSqlDatabase db = QSqlDatabase::database(other, false);
        ASSERT_TRUE(db.transaction());
        QSqlQuery reading(db);
        // Fetching one row leaves the statement unfinished inside the transaction, and with it
        // SQLite's shared lock on the file.
        ASSERT_TRUE(reading.exec("select F_code from t_assets") && reading.next());

        DatabaseRestore r(t.settings(), t.dir());
        ASSERT_TRUE(r.check(backupFile(), &why)) << why.toStdString();
        // With the test's own connection gone, the reader is the only one left that can hold up
        // the replacement. The check before it passes in spite of the reader.
        t.closeConnection();
        bool inUse = false;
        EXPECT_FALSE(r.replace(&why, &inUse));
        // The flag separates a database in use from other failures, so the caller can tell the
        // user to close the other program's connection and try again.
        EXPECT_TRUE(inUse) << why.toStdString();
        // The statement is ended before the rollback, and both handles are gone before the
        // connection is closed.
        reading.finish();
        db.rollback();
    }
    DbConnection::close(other);
    reopen();
    EXPECT_EQ(contentDigest(QSqlDatabase::database(conn, false), GetParam()), before);
    const QString live = t.settings().sqliteFile(t.dir());
    // A restore that gave up must also take back the copy it may have made of the old database.
    EXPECT_FALSE(QFile::exists(live + ".before-restore"));
}

QX_INSTANTIATE_ENGINES(BackupRestoreTest);

} // namespace
