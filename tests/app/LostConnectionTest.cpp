#include "AssetCard.h"
#include "DataGrid.h"
#include "DatabaseBackup.h"
#include "DatabaseRestore.h"
#include "DbTransaction.h"
#include "IniFile.h"
#include "LoginCheck.h"
#include "PgTools.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "SqlValue.h"
#include "TdmData.h"
#include "TestDb.h"
#include "TfrmAssetEdit.h"
#include "Workstation.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

const QString kReconnected = QStringLiteral("已重新连接数据库，数据已重新读取。请重新执行刚才的操作。");

// Lets the deferred work of the data module run (the reconnect the operator asked for).
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Host services whose message boxes run an event loop, as the desktop's modal boxes do.
class ModalHost : public ScriptedHost
{
public:
    int showMess(const QString& message, int kind) override
    {
        settle();
        return ScriptedHost::showMess(message, kind);
    }
};

} // namespace

// The program's own data module on a PostgreSQL catalogue, whose session another workstation
// ends (as the server does when it stops, and as a restore does to the other workstations).
class LostConnectionTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        {
            IniFile ini(QDir(t.dir()).filePath("Config.ini"));
            ASSERT_TRUE(t.settings().write(ini));
        }
        dm = std::make_unique<TdmData>(t.dir());
        dm->DataModuleCreate();
        ASSERT_TRUE(dm->Connected) << host.texts().join("|").toStdString();
        dm->afterReconnect = [this] { ++rereads; };
    }
    void TearDown() override { dm.reset(); }

    // Ends the data module's session from another connection.
    void endSession()
    {
        const int pid = dm->QueryInt("select pg_backend_pid()");
        Workstation other(t);
        ASSERT_TRUE(other.ok()) << other.error();
        ASSERT_TRUE(other.dm().ExecSql("select pg_terminate_backend(:pid)", {{"pid", pid}}));
    }

    ScopedOperState login {"admin"};
    ModalHost host;
    std::unique_ptr<TdmData> dm;
    int rereads = 0;
};

TEST_P(LostConnectionTest, AnOpenEditorKeepsItsInputIsToldOnceAndSavesAfterTheReconnect)
{
    AssetCard c = NewAssetCard(QDate::currentDate());
    c.code = "L1";
    c.name = "lost";
    const int id = SaveAssetCard(*dm, c, {}, "seed", QDate::currentDate()).id;
    ASSERT_GT(id, 0);
    DataGrid grid;
    ASSERT_TRUE(grid.open(*dm, RowQuery {"select * from t_assets", {}, "F_ID", {{"F_ID"}}}));
    TfrmAssetEdit form(*dm, &grid);
    QTimer::singleShot(0, &form, [&] {
        form.memo2->setPlainText("typed before the loss");
        endSession();
        host.answers = {MessYes}; // "重新连接"
        form.Button1Click();
        // One message for the whole failed save: not the general ones, not "保存失败".
        EXPECT_EQ(host.messages,
            (QList<QPair<QString, int>> {{DataServices::lostText(false), int(MessReconnect)}}));
        EXPECT_TRUE(dm->connectionLost());
        EXPECT_EQ(form.memo2->toPlainText(), "typed before the loss");
        settle();
        EXPECT_FALSE(dm->connectionLost());
        EXPECT_EQ(rereads, 1) << "everything kept from the database is read again";
        EXPECT_EQ(host.texts().value(1), kReconnected);
        form.Button1Click();
        EXPECT_FALSE(form.isVisible()) << "saved on the reopened connection";
        if (form.isVisible())
            form.reject();
    });
    form.ShowCard(TfrmAssetEdit::ModeEdit);
    EXPECT_EQ(dm->QueryString("select F_memo2 from t_assets where F_ID = :id", {{"id", id}}),
        "typed before the loss");
    EXPECT_EQ(host.messages.size(), 2) << host.texts().join("|").toStdString();
}

TEST_P(LostConnectionTest, DecliningKeepsTheStateEachActionHearsOfItOnceAndTheLoginIsNoUnknownOperator)
{
    endSession();
    host.answers = {MessNo};
    // The first action: every statement fails, one message.
    EXPECT_EQ(dm->QueryInt("select count(*) from Limits"), 0);
    EXPECT_EQ(dm->QueryString("select F_code from SysInfo"), "");
    EXPECT_FALSE(dm->ExecSql("update SysInfo set F_code = F_code"));
    EXPECT_EQ(host.messages.size(), 1);
    settle();
    // The next action (a re-login) is told again and reports no unknown operator.
    LoginCheck check(*dm);
    host.answers = {MessNo};
    EXPECT_EQ(check.check("admin", ""), LoginCheck::Outcome::Failed);
    EXPECT_EQ(check.failCount(), 0) << "no attempt counted";
    EXPECT_EQ(host.messages.size(), 2);
    EXPECT_EQ(host.messages.value(1), qMakePair(DataServices::lostText(false), int(MessReconnect)));
    EXPECT_FALSE(host.texts().contains(text("此操作员并不存在，请重新选择操作员！")));
    EXPECT_FALSE(host.texts().contains(DataServices::failText()));
    EXPECT_EQ(rereads, 0) << "no automatic reconnect";
    settle();
    host.answers = {MessYes};
    EXPECT_EQ(check.check("admin", ""), LoginCheck::Outcome::Failed);
    settle();
    EXPECT_EQ(check.check("admin", ""), LoginCheck::Outcome::Success);
    EXPECT_EQ(rereads, 1);
}

TEST_P(LostConnectionTest, ARestoreByAnotherWorkstationIsNamedAndTheReconnectReadsTheRestoredData)
{
    if (PgTools::find(QStringLiteral("pg_dump")).program.isEmpty()
        || PgTools::find(QStringLiteral("pg_restore")).program.isEmpty())
        GTEST_SKIP() << "pg_dump and pg_restore are not installed";
    QTemporaryDir folder;
    const QString file = DatabaseBackup::BackupFileName(folder.path(), QDate(2027, 1, 5));
    QString why;
    ASSERT_TRUE(DatabaseBackup::Backup(t.settings(), t.dir(), file, &why)) << why.toStdString();
    ASSERT_TRUE(dm->ExecSql("update SysInfo set F_code = 'after the backup'"));
    {
        // Another workstation restores the backup: it ends this session and stamps the database.
        DatabaseRestore other(t.settings(), t.dir());
        ASSERT_TRUE(other.check(file, &why)) << why.toStdString();
        ASSERT_TRUE(other.replace(&why)) << why.toStdString();
    }
    host.answers = {MessYes};
    EXPECT_EQ(dm->QueryString("select F_code from SysInfo"), "");
    EXPECT_EQ(
        host.messages, (QList<QPair<QString, int>> {{DataServices::lostText(true), int(MessReconnect)}}));
    EXPECT_TRUE(DataServices::lostText(true).contains(text("数据库已被其他工作站恢复")));
    settle();
    EXPECT_NE(dm->QueryString("select F_code from SysInfo"), "after the backup") << "the restored data";
    EXPECT_EQ(rereads, 1);
    // The restore is known now: a later loss is a plain one.
    endSession();
    host.answers = {MessNo};
    dm->QueryInt("select 1");
    EXPECT_EQ(host.messages.last(), qMakePair(DataServices::lostText(false), int(MessReconnect)));
}

TEST_P(LostConnectionTest, AServerStoppedAndStartedUnderAnOpenEditor)
{
    // Stopping the shared test server would fail the tests running beside this one: it runs
    // only when QUORVEX_TEST_PG_RESTART gives the commands that stop and start the server
    // ("stop command;start command"), one test at a time. On a machine where other servers
    // start meanwhile, give the server a port outside the range they look for free ones in:
    // another may take the port while this one is stopped.
    const QStringList commands
        = qEnvironmentVariable("QUORVEX_TEST_PG_RESTART").split(';', Qt::SkipEmptyParts);
    if (commands.size() != 2)
        GTEST_SKIP() << "QUORVEX_TEST_PG_RESTART names no commands that stop and start the server";
    auto shell = [](const QString& command) {
        return QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}) == 0;
    };
    AssetCard c = NewAssetCard(QDate::currentDate());
    c.code = "S1";
    c.name = "restart";
    const int id = SaveAssetCard(*dm, c, {}, "seed", QDate::currentDate()).id;
    DataGrid grid;
    ASSERT_TRUE(grid.open(*dm, RowQuery {"select * from t_assets", {}, "F_ID", {{"F_ID"}}}));
    TfrmAssetEdit form(*dm, &grid);
    QTimer::singleShot(0, &form, [&] {
        form.memo2->setPlainText("typed while the server was down");
        ASSERT_TRUE(shell(commands[0]));
        host.answers = {MessYes}; // the server is still down: the reconnect fails and is offered again
        form.Button1Click();
        EXPECT_EQ(host.messages.value(0), qMakePair(DataServices::lostText(false), int(MessReconnect)));
        host.answers << MessNo;
        settle();
        EXPECT_TRUE(host.texts().value(1).startsWith(text("重新连接失败：")));
        EXPECT_TRUE(dm->connectionLost());
        EXPECT_EQ(form.memo2->toPlainText(), "typed while the server was down");
        ASSERT_TRUE(shell(commands[1]));
        host.answers = {MessYes};
        form.Button1Click(); // the next action hears of it again and reconnects on request
        settle();
        EXPECT_FALSE(dm->connectionLost());
        form.Button1Click();
        EXPECT_FALSE(form.isVisible());
        if (form.isVisible())
            form.reject();
    });
    form.ShowCard(TfrmAssetEdit::ModeEdit);
    EXPECT_EQ(dm->QueryString("select F_memo2 from t_assets where F_ID = :id", {{"id", id}}),
        "typed while the server was down");
}

QX_INSTANTIATE_POSTGRESQL(LostConnectionTest);

// The data module with a statement timeout of one second, on either engine.
class StatementTimeoutTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        {
            IniFile ini(QDir(t.dir()).filePath("Config.ini"));
            ASSERT_TRUE(t.settings().write(ini));
            ASSERT_TRUE(ini.writeString("DBconn", "StatementTimeout", "1"));
        }
        dm = std::make_unique<TdmData>(t.dir());
        dm->DataModuleCreate();
        ASSERT_TRUE(dm->Connected) << host.texts().join("|").toStdString();
    }
    void TearDown() override { dm.reset(); }

    ScopedOperState login {"admin"};
    ModalHost host;
    std::unique_ptr<TdmData> dm;
};

TEST_P(StatementTimeoutTest, ASaveWaitingForAnotherWorkstationsWriteGivesUpWithAMessage)
{
    AssetCard c = NewAssetCard(QDate::currentDate());
    c.code = "W1";
    c.name = "waits";
    const int id = SaveAssetCard(*dm, c, {}, "seed", QDate::currentDate()).id;
    DataGrid grid;
    ASSERT_TRUE(grid.open(*dm, RowQuery {"select * from t_assets", {}, "F_ID", {{"F_ID"}}}));
    Workstation other(t);
    ASSERT_TRUE(other.ok()) << other.error();
    TfrmAssetEdit form(*dm, &grid);
    QTimer::singleShot(0, &form, [&] {
        // The other workstation's write is not committed yet: PostgreSQL locks the row, SQLite
        // the database.
        auto hold = std::make_unique<DbTransaction>(other.dm().database());
        ASSERT_TRUE(hold->ok());
        ASSERT_TRUE(
            other.dm().ExecSql("update t_assets set F_spec = 'theirs' where F_ID = :id", {{"id", id}}));
        form.memo2->setPlainText("mine");
        QElapsedTimer waited;
        waited.start();
        form.Button1Click();
        EXPECT_GE(waited.elapsed(), 900);
        EXPECT_LT(waited.elapsed(), 10000) << "given up, not waited for without end";
        EXPECT_EQ(
            host.messages, (QList<QPair<QString, int>> {{DataServices::timeoutText(1), int(MessWarning)}}));
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.memo2->toPlainText(), "mine");
        EXPECT_FALSE(dm->connectionLost());
        hold.reset(); // rolled back
        settle();
        form.Button1Click();
        EXPECT_FALSE(form.isVisible()) << "saved once the lock is gone";
        if (form.isVisible())
            form.reject();
    });
    form.ShowCard(TfrmAssetEdit::ModeEdit);
    EXPECT_EQ(dm->QueryString("select F_memo2 from t_assets where F_ID = :id", {{"id", id}}), "mine");
}

QX_INSTANTIATE_ENGINES(StatementTimeoutTest);
