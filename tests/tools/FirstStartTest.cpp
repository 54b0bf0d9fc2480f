/*
 * Plays the first start of the program in a temporary copy of the installed folder layout.
 * Installed builds the folders and links the real setup tool into them, ScriptedHost gives the
 * prepared answers and records messages and started programs, and TdmData::DataModuleCreate()
 * performs the start. The tests then look at the connection, the request to end and the files on
 * disk after a yes, a no, a failing tool and a shared connection file.
 */
#include "AppPaths.h"
#include "ConnectionSettings.h"
#include "IniFile.h"
#include "SchemaManager.h"
#include "ScriptedHost.h"
#include "SetupActions.h"
#include "TdmData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kOffer = QStringLiteral("尚未建立数据库。是否现在在您的用户文件夹中新建一个单机数据库？\n"
                                      "（选“否”可运行数据库配置工具，连接单位的网络数据库。）");

// The program as the package installs it: PREFIX/bin with the setup tool, PREFIX/share/quorvex,
// and a new operator's home with nothing in it yet.
struct Installed
{
    // The home folder is only named, not created, so the start itself has to make it. The tool is
    // a link, so a test can replace it without touching the built program.
    Installed()
    {
        QDir().mkpath(root.filePath("usr/bin"));
        QDir().mkpath(root.filePath("usr/share/quorvex"));
        tool = root.filePath("usr/bin/Prandex");
        QFile::link(QString::fromLocal8Bit(QX_PRANDEX), tool);
        paths = AppPaths::resolve(root.filePath("usr/bin"), root.filePath("home/.local/share/quorvex"),
            root.filePath("etc/Config.ini"));
    }
    QString database() const { return QDir(paths.dataDir()).filePath("Tervanix.db"); }

    QTemporaryDir root;
    QString tool;
    AppPaths paths;
};

// AppPaths::current() for the length of a test: the setup tool's functions read it.
struct CurrentPaths
{
    explicit CurrentPaths(const AppPaths& p) { AppPaths::setCurrent(p); }
    // Goes back to the paths of the test program's own folder, not to whatever was set before, so
    // these guards must not be nested.
    ~CurrentPaths() { AppPaths::setCurrent(AppPaths::resolve(QCoreApplication::applicationDirPath())); }
};

} // namespace

TEST(FirstStart, ANewOperatorGetsHisOwnDatabaseMadeByTheSetupToolAndTheProgramConnects)
{
    Installed inst;
    ScriptedHost host;
    host.answers = {MessYes};
    TdmData dm(inst.paths);
    dm.DataModuleCreate();
    ASSERT_TRUE(dm.Connected) << host.texts().join("|").toStdString();
    EXPECT_FALSE(dm.endRequested());
    ASSERT_GE(host.messages.size(), 2);
    EXPECT_EQ(host.messages[0], qMakePair(kOffer, int(MessQuestion)));
    EXPECT_EQ(host.messages[1].second, int(MessInfo));
    EXPECT_TRUE(host.messages[1].first.contains(inst.database())) << host.messages[1].first.toStdString();
    EXPECT_TRUE(QFileInfo(inst.database()).isFile());
    EXPECT_EQ(SchemaManager(dm.database(), dm.dialect()).version(), SchemaManager::CurrentVersion);
    EXPECT_EQ(dm.QueryInt("select count(*) from OperList where F_Name = 'admin'"), 1);
    EXPECT_TRUE(host.started.isEmpty());
    // The folder holds the register and the operators' accounts, so neither the group nor others
    // may read it.
    EXPECT_EQ(
        QFileInfo(inst.paths.dataDir()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST(FirstStart, NoStartsTheSetupToolOnTheOperatorsFolderAndCreatesNothing)
{
    Installed inst;
    ScriptedHost host;
    host.answers = {MessNo};
    TdmData dm(inst.paths);
    dm.DataModuleCreate();
    EXPECT_FALSE(dm.Connected);
    EXPECT_TRUE(dm.endRequested());
    EXPECT_EQ(host.texts(), QStringList {kOffer});
    EXPECT_EQ(host.started, QStringList {inst.tool});
    EXPECT_FALSE(QFileInfo::exists(inst.database()));
}

TEST(FirstStart, AFailedCreateIsReportedWithTheToolsWordsAndTheProgramEnds)
{
    Installed inst;
    // The link must go first: opening it for writing would follow it and overwrite the real setup
    // tool. The script is then closed, so that it is complete before it runs, and made executable,
    // or it could not be started.
    QFile::remove(inst.tool);
    QFile script(inst.tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho 'disk full'\nexit 1\n");
    script.close();
    QFile::setPermissions(
        inst.tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ScriptedHost host;
    host.answers = {MessYes};
    TdmData dm(inst.paths);
    dm.DataModuleCreate();
    EXPECT_FALSE(dm.Connected);
    EXPECT_TRUE(dm.endRequested());
    ASSERT_EQ(host.messages.size(), 2) << host.texts().join("|").toStdString();
    // The script's own output follows the heading line, without the newline that echo adds.
    EXPECT_EQ(host.messages[1], qMakePair(QStringLiteral("新建数据库失败！\ndisk full"), int(MessError)));
    EXPECT_FALSE(QFileInfo::exists(inst.database()));
}

TEST(FirstStart, TheSetupToolReadsTheMachinesSharedConnectionLikeTheProgram)
{
    Installed inst;
    QDir().mkpath(QFileInfo(inst.paths.sharedConfigFile()).absolutePath());
    QFile f(inst.paths.sharedConfigFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Nothing listens on port 1 of this machine: the program's attempt fails at once.
    f.write("[DBconn]\ndriver=postgres\nserver=127.0.0.1\nport=1\nDatabase=Central\n");
    f.close();
    // readConfig() is given only the data folder and finds the shared file through
    // AppPaths::current(), so the paths must be set before the call.
    CurrentPaths current(inst.paths);
    QString problem;
    const ConnectionSettings tool = SetupActions::readConfig(inst.paths.dataDir(), &problem);
    EXPECT_TRUE(problem.isEmpty());
    EXPECT_EQ(tool.engine, Engine::PostgreSQL);
    EXPECT_EQ(tool.server, "127.0.0.1");
    EXPECT_EQ(tool.port, 1);
    EXPECT_EQ(tool.database, "Central");
    // An explicit other folder is that folder's file alone.
    QTemporaryDir other;
    EXPECT_EQ(SetupActions::readConfig(other.path(), &problem).engine, Engine::SQLite);

    ScriptedHost host;
    TdmData dm(inst.paths);
    dm.DataModuleCreate();
    EXPECT_FALSE(dm.Connected);
    // The operator's folder is there for what the login and the forms write.
    EXPECT_TRUE(QFileInfo(inst.paths.dataDir()).isDir());
    // Both readers must arrive at the same server, port and database, or the tool would work on
    // another database than the one the program opens.
    EXPECT_EQ(dm.settings.server, tool.server);
    EXPECT_EQ(dm.settings.port, tool.port);
    EXPECT_EQ(dm.settings.database, tool.database);
}
