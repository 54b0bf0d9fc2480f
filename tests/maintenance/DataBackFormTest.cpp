#include "DatabaseBackup.h"
#include "DbConnection.h"
#include "IniFile.h"
#include "RestorePassword.h"
#include "ScriptedHost.h"
#include "TFrmDataBack.h"
#include "TestDb.h"

#include <QButtonGroup>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

const QString kPassword = QStringLiteral("Rx82!q");

class DataBackFormTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The base class may skip the test; the context is then left unfilled.
        if (IsSkipped())
            return;
        config.open(QDir(t.dir()).filePath("Config.ini"));
        ctx.dm = &t.dm();
        ctx.config = &config;
        ctx.settings = t.settings();
        ctx.baseDir = t.dir();
        ctx.autoMode = &mode;
        ctx.disconnect = [this] {
            ++disconnects;
            // The data module lets go of its handle first, so that it holds none on a connection
            // being closed. Then both possible connections go: the one a reconnect opened and the
            // fixture's own.
            t.dm().attach(QSqlDatabase(), t.dialect());
            DbConnection::close(conn);
            t.closeConnection();
        };
        ctx.reconnect = [this](QString* why) {
            // Counted before the attempt, so a failed reconnect counts as well.
            ++reconnects;
            if (!DbConnection::open(t.settings(), t.dir(), conn, DbConnection::Need::Existing, why))
                return false;
            // The false asks for the handle without opening the connection, which the call above
            // has already done.
            t.dm().attach(QSqlDatabase::database(conn, false), t.dialect());
            return true;
        };
        ctx.quit = [this] { ++quits; };
    }
    void TearDown() override
    {
        // Detached before the close for the same reason as in disconnect.
        if (!IsSkipped())
            t.dm().attach(QSqlDatabase(), t.dialect());
        DbConnection::close(conn);
    }
    QString assetName() { return t.dm().QueryString("select F_name from t_assets where F_code = 'R1'"); }

    ScriptedHost host;
    IniFile config;
    DataBackContext ctx;
    int mode = 0;
    int disconnects = 0, reconnects = 0, quits = 0;
    // Qt keeps connection names for the whole process, so each fixture object makes its own.
    QString conn = QStringLiteral("qx_form_") + QUuid::createUuid().toString(QUuid::Id128);
    QTemporaryDir folder;
};

// The restore asks for the password first; without one set, or with a wrong one, no file is
// chosen and nothing is touched.
TEST_P(DataBackFormTest, NoFileIsChosenWithoutTheRestorePassword)
{
    TFrmDataBack form(ctx);
    form.RecoverDataClick();
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0].first, RestorePassword::NotSetText());

    QString why;
    ASSERT_TRUE(RestorePassword::Store(config, kPassword, &why));
    host.messages.clear();
    // The first entry differs from the password in the case of one letter and must be refused. The
    // second is bait: a file chooser would take it from the queue, so one input left proves that
    // none was opened.
    host.inputs = QStringList {"rx82!q", "should never be offered as a file"};
    form.RecoverDataClick();
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0].first, QStringLiteral("对不起,恢复密码错误，你没有恢复数据的权限！"));
    EXPECT_EQ(host.inputs.size(), 1) << "the file chooser was opened";
    EXPECT_EQ(disconnects, 0);
    EXPECT_TRUE(form.RecoverData->isEnabled());
}

// A backup from the form, a change, and the restore through the form take the change back; the
// program reconnects and keeps running on "no".
TEST_P(DataBackFormTest, BackupThenRestoreThroughTheForm)
{
    t.dm().setOperName(QStringLiteral("管理员"));
    ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code, F_name) values ('R1', 'before')"));
    QString why;
    ASSERT_TRUE(RestorePassword::Store(config, kPassword, &why));
    TFrmDataBack form(ctx);
    form.edtBackPath->setText(folder.path());
    form.BackDataClick();
    const QString file = DatabaseBackup::BackupFileName(folder.path(), QDate::currentDate());
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(host.texts().last(), QStringLiteral("数据备份成功！"));

    // The second of the day asks before it overwrites; "no" keeps the first.
    ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_name = 'after' where F_code = 'R1'"));
    host.answers = {MessNo};
    form.BackDataClick();
    EXPECT_EQ(host.texts().last(), QStringLiteral("真的要覆盖以前备份吗？"));

    host.inputs = QStringList {kPassword, file};
    host.answers = {MessYes, MessNo};
    form.RecoverDataClick();
    EXPECT_EQ(host.texts().last(), QStringLiteral("数据恢复成功,重新启动当前程序吗？"))
        << host.texts().join("\n").toStdString();
    // The password is typed into a masked box.
    ASSERT_FALSE(host.inputBoxes.isEmpty());
    EXPECT_EQ(host.inputBoxes.last().first, QStringLiteral("请输入恢复密码"));
    EXPECT_EQ(host.inputBoxes.last().second, InputEcho::Password);
    EXPECT_EQ(reconnects, 1);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(assetName(), QStringLiteral("before"));
    // The restore is the last row of the restored trail, as the operator who restored.
    const QString last = " from t_audit where F_seq = (select max(F_seq) from t_audit)";
    EXPECT_EQ(t.dm().QueryString("select F_oper" + last), QStringLiteral("管理员"));
    EXPECT_EQ(t.dm().QueryString("select F_field" + last), QStringLiteral("数据恢复"));
    EXPECT_TRUE(t.dm()
                    .QueryString("select F_new" + last)
                    .startsWith(QStringLiteral("备份文件 %1：资产 1 张，").arg(QFileInfo(file).fileName())));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("数据备份及恢复"));
    EXPECT_TRUE(form.RecoverData->isEnabled());
}

// Saving the settings creates the folder on "yes" and stores the mode and the folder.
TEST_P(DataBackFormTest, SavingStoresTheModeAndTheFolder)
{
    const QString target = folder.filePath("new/bak");
    TFrmDataBack form(ctx);
    // The surrounding blanks must be gone from both the created folder and the stored path.
    form.edtBackPath->setText(" " + target + " ");
    form.RadioGroup1->button(2)->setChecked(true);
    host.answers = {MessYes};
    form.Button1Click();
    EXPECT_TRUE(QDir(target).exists());
    EXPECT_EQ(mode, 2);
    // A fresh IniFile reads the setting from disk, so a value held only in memory would not pass.
    EXPECT_EQ(IniFile(config.path()).readInt("Config", "IBAK", 0), 2);
    EXPECT_EQ(t.dm().QueryString("select F_BakPath from SysInfo"), target);
    EXPECT_EQ(host.texts().last(), QStringLiteral("当前软件设置更改成功！"));
}

QX_INSTANTIATE_ENGINES(DataBackFormTest);

} // namespace

// The setup tool sets the restore password while the form is open: "恢复" finds it, and "确定"
// keeps it in the file with everything else written meanwhile.
TEST_P(DataBackFormTest, APasswordSetWhileTheProgramRunsIsFoundAndKeptBySaving)
{
    ASSERT_TRUE(config.writeInt("config", "ibak", 0));
    TFrmDataBack form(ctx);
    {
        IniFile tool(config.path());
        QString why;
        ASSERT_TRUE(RestorePassword::Store(tool, kPassword, &why)) << why.toStdString();
        ASSERT_TRUE(tool.writeString("set", "awokeday", "3"));
    }
    host.inputs = QStringList {"wrong!!"};
    form.RecoverDataClick();
    ASSERT_FALSE(host.messages.isEmpty());
    EXPECT_EQ(host.messages.last().first, QStringLiteral("对不起,恢复密码错误，你没有恢复数据的权限！"));

    {
        IniFile tool(config.path());
        QString why;
        ASSERT_TRUE(RestorePassword::Store(tool, "Other-9", &why));
    }
    form.edtBackPath->setText(folder.path());
    form.RadioGroup1->button(1)->setChecked(true);
    form.Button1Click();
    IniFile onDisk(config.path());
    EXPECT_TRUE(RestorePassword::Verify(onDisk, "Other-9"));
    EXPECT_EQ(onDisk.readInt("set", "awokeday"), 3);
    EXPECT_EQ(onDisk.readInt("config", "ibak"), 1);
}

// With no folder typed, neither "备份" nor "确定" offers to create one: the operator is told that
// none is given.
TEST_P(DataBackFormTest, AnEmptyFolderIsToldAsNoFolderGiven)
{
    const QString stored = t.dm().QueryString("select F_BakPath from SysInfo");
    TFrmDataBack form(ctx);
    form.edtBackPath->setText("  ");
    form.BackDataClick();
    form.Button1Click();
    ASSERT_EQ(host.messages.size(), 2) << host.texts().join("\n").toStdString();
    for (const auto& m : host.messages) {
        EXPECT_EQ(m.first, DatabaseBackup::NoFolderText());
        EXPECT_EQ(m.second, MessWarning);
    }
    EXPECT_EQ(t.dm().QueryString("select F_BakPath from SysInfo"), stored);
}
