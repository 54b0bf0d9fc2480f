/*
 * Runs the data module's whole start-up in a temporary folder and checks how it ends: connected,
 * or asking to end after a message. A test first prepares the folder (a Config.ini, a database
 * file, or nothing), then creates a ScriptedHost with its answers, and builds Start last, because
 * start-up runs entirely inside that constructor. Afterwards it compares the module's flags with
 * the messages the host recorded and the splash texts Start collected. The parameterised suites
 * repeat this against a real test database on each engine.
 */
#include "IniFile.h"
#include "PassScramble.h"
#include "SchemaManager.h"
#include "ScriptedHost.h"
#include "TdmData.h"
#include "TestDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kQuestion = QStringLiteral("数据连接失败，是否要安装配置数据库？");
const QString kBadConfig = QStringLiteral("配置文件不存在或出错，请先配置系统！");

// A failed open ends only this helper: the failure is recorded, but the calling test goes on. The
// file is closed on return, so the bytes are on disk before start-up reads them.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Runs the data module's start-up in dir and records the splash texts.
struct Start
{
    explicit Start(const QString& dir)
        : dm(dir)
    {
        // Both hooks must be set before DataModuleCreate, or the first splash texts would be
        // missed. They capture this, so a Start must stay where it was built.
        dm.splashLabel = [this](const QString& s) { labels << s; };
        dm.dropSplash = [this] { splashDropped = true; };
        dm.DataModuleCreate();
    }
    TdmData dm;
    QStringList labels;
    bool splashDropped = false;
};

} // namespace

TEST(Startup, WithoutConfigTheDefaultsAreTriedAndNoEndsWithoutTheSetupTool)
{
    QTemporaryDir dir;
    ScriptedHost host;
    host.answers = {MessNo};
    Start s(dir.path());
    EXPECT_FALSE(s.dm.Connected);
    EXPECT_TRUE(s.dm.endRequested());
    EXPECT_EQ(s.dm.DatabaseName, "Tervanix");
    EXPECT_EQ(s.dm.settings.server, "(Local)");
    EXPECT_EQ(s.dm.settings.user, "sa");
    EXPECT_EQ(s.dm.settings.password, "");
    EXPECT_EQ(host.messages, (QList<QPair<QString, int>> {{kQuestion, MessQuestion}}));
    EXPECT_TRUE(s.splashDropped) << "the splash goes before the question";
    EXPECT_TRUE(host.started.isEmpty());
    // Shows that a connection was really tried with the default settings; the blank-name test
    // below expects this label to be absent.
    EXPECT_TRUE(s.labels.contains(QStringLiteral("正在连接数据库 .....")));
    // The program never creates a database of its own.
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("Tervanix.db")));
}

TEST(Startup, YesStartsTheSetupToolFromTheProgramFolder)
{
    QTemporaryDir dir;
    const QString tool = QDir(dir.path()).filePath("Prandex");
    writeFile(tool, "#!/bin/sh\n");
    // A newly written file has no execute permission on Unix, so it is added here to make the tool
    // a runnable program.
    QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ScriptedHost host;
    host.answers = {MessYes};
    Start s(dir.path());
    EXPECT_TRUE(s.dm.endRequested());
    EXPECT_EQ(host.started, QStringList {tool});
}

TEST(Startup, ABlankDatabaseNameFailsWithoutAnAttemptAndIsKeptAsRead)
{
    QTemporaryDir dir;
    // Section and key are deliberately in another letter case than "DBconn" elsewhere. A
    // case-sensitive lookup would miss the key and leave the default "Tervanix" instead of the
    // three blanks expected below.
    writeFile(QDir(dir.path()).filePath("Config.ini"), "[dbconn]\nDATABASE=   \n");
    ScriptedHost host;
    Start s(dir.path());
    EXPECT_FALSE(s.dm.Connected);
    EXPECT_EQ(s.dm.DatabaseName, "   ");
    EXPECT_EQ(host.texts(), QStringList {kQuestion});
    EXPECT_FALSE(s.labels.contains(QStringLiteral("正在连接数据库 .....")));
}

TEST(Startup, UnreadableConfigurationWarnsAndNeverEntersNormalOperation)
{
    // One bad value per entry: an unknown driver, a port that is no number, an unknown encryption
    // mode, and a certificate path whose semicolon would start a second connection option.
    const QList<QByteArray> configs = {"[DBconn]\ndriver=oracle\n", "[DBconn]\nport=abc\n",
        "[DBconn]\nSslMode=strict\n", "[DBconn]\nSslRootCert=/a;sslmode=disable\n"};
    for (const QByteArray& text : configs) {
        QTemporaryDir dir;
        writeFile(QDir(dir.path()).filePath("Config.ini"), text);
        ScriptedHost host;
        Start s(dir.path());
        EXPECT_TRUE(s.dm.endRequested()) << text.constData();
        ASSERT_FALSE(host.messages.isEmpty());
        EXPECT_EQ(host.messages.first(), qMakePair(kBadConfig, int(MessWarning))) << text.constData();
    }
    // A Config.ini that cannot be read at all.
    QTemporaryDir dir;
    // A folder of that name exists but cannot be opened as a file, whatever rights the test runs
    // with.
    QDir(dir.path()).mkdir("Config.ini");
    ScriptedHost host;
    Start s(dir.path());
    EXPECT_TRUE(s.dm.endRequested());
    EXPECT_EQ(host.texts().value(0), kBadConfig);
}

TEST(Startup, ACorruptDatabaseFileIsAFailedConnection)
{
    QTemporaryDir dir;
    // With no Config.ini the default name leads to Tervanix.db. These bytes lack the SQLite
    // header, so the file is there but is refused as a database.
    writeFile(QDir(dir.path()).filePath("Tervanix.db"), QByteArray(4096, 'x'));
    ScriptedHost host;
    Start s(dir.path());
    EXPECT_FALSE(s.dm.Connected);
    EXPECT_EQ(host.texts(), QStringList {kQuestion});
}

class StartupOnEngine : public EngineTest
{
};

TEST_P(StartupOnEngine, ConnectsWithTheConfiguredSettings)
{
    TestDb t(GetParam());
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    ConnectionSettings cs = t.settings();
    // The connection must succeed and DatabaseName must still carry the blanks, so a trimmed name
    // must not be written back to it.
    cs.database = "  " + cs.database + " "; // blanks around the name are kept as read
    {
        IniFile ini(QDir(t.dir()).filePath("Config.ini"));
        ASSERT_TRUE(cs.write(ini));
    }
    ScriptedHost host;
    Start s(t.dir());
    EXPECT_TRUE(s.dm.Connected) << host.texts().join("|").toStdString();
    EXPECT_FALSE(s.dm.endRequested());
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(s.dm.DatabaseName, cs.database);
    // Compares the whole list, so an extra, missing or reordered splash text fails too.
    EXPECT_EQ(s.labels,
        QStringList({QStringLiteral("系统正在启动，请稍候 ....."), QStringLiteral("正在连接数据库 ....."),
            QStringLiteral("连接成功，正在登录 ...")}));
    EXPECT_EQ(s.dm.QueryInt("select count(*) from Limits"), 43);
}

TEST_P(StartupOnEngine, AWrongPasswordOrAMissingCatalogueIsAFailedConnection)
{
    TestDb t(GetParam());
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    QList<ConnectionSettings> bad;
    ConnectionSettings missing = t.settings();
    missing.database = "no_such_catalogue";
    bad << missing;
    // Only PostgreSQL checks a password, so SQLite runs one round and PostgreSQL two. Appending a
    // character gives a different password even if the configured one is empty.
    if (GetParam() == Engine::PostgreSQL) {
        ConnectionSettings wrong = t.settings();
        wrong.password += "x";
        bad << wrong;
    }
    for (const ConnectionSettings& cs : bad) {
        // Starts each round without the previous file, so no key of the earlier settings survives.
        QFile::remove(QDir(t.dir()).filePath("Config.ini"));
        IniFile ini(QDir(t.dir()).filePath("Config.ini"));
        ASSERT_TRUE(cs.write(ini));
        ScriptedHost host;
        Start s(t.dir());
        EXPECT_FALSE(s.dm.Connected);
        EXPECT_TRUE(s.dm.endRequested());
        EXPECT_EQ(host.texts(), QStringList {kQuestion});
    }
}

// Covers the whole suite, including the test that follows, because GoogleTest combines tests and
// parameters only when it starts.
QX_INSTANTIATE_ENGINES(StartupOnEngine);

TEST_P(StartupOnEngine, ADatabaseOfAnotherLayoutVersionIsNotUsed)
{
    // An older layout goes to the setup tool's upgrade; a newer one needs a newer program.
    TestDb t(GetParam());
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    {
        IniFile ini(QDir(t.dir()).filePath("Config.ini"));
        ASSERT_TRUE(t.settings().write(ini));
    }
    const struct
    {
        int version;
        QString text;
    } cases[] = {
        {SchemaManager::CurrentVersion - 1,
            QStringLiteral("数据库需要升级后才能使用，是否现在运行数据库配置工具进行升级？")},
        {SchemaManager::CurrentVersion + 1, QStringLiteral("数据库由更新版本的程序建立，请先升级本程序！")},
    };
    for (const auto& c : cases) {
        // Changes the stored version through the test's own connection; the second round
        // overwrites the first, going from one below the current version to one above.
        ASSERT_TRUE(
            t.dm().ExecSql(QStringLiteral("update qx_schema set F_version = :v"), {{"v", c.version}}));
        ScriptedHost host;
        Start s(t.dir());
        EXPECT_FALSE(s.dm.Connected) << c.version;
        EXPECT_TRUE(s.dm.endRequested());
        EXPECT_EQ(host.texts(), QStringList {c.text});
        EXPECT_TRUE(s.splashDropped);
    }
}

// A suite of its own, so that it can be instantiated for PostgreSQL alone; the encryption settings
// mean nothing to a SQLite file.
class StartupOnPostgreSQL : public EngineTest
{
};

TEST_P(StartupOnPostgreSQL, AnEncryptionModeThatCannotBeMetIsExplainedBeforeTheQuestion)
{
    TestDb t(GetParam());
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    ConnectionSettings cs = t.settings();
    cs.sslMode = SslMode::VerifyFull;
    cs.sslRootCert = "no-such-ca.crt";
    {
        IniFile ini(QDir(t.dir()).filePath("Config.ini"));
        ASSERT_TRUE(cs.write(ini));
    }
    ScriptedHost host;
    Start s(t.dir());
    EXPECT_FALSE(s.dm.Connected);
    EXPECT_TRUE(s.dm.endRequested());
    // Must stop the test on failure, since the lines below index both messages directly.
    ASSERT_EQ(host.messages.size(), 2) << host.texts().join("|").toStdString();
    const QStringList lines = host.messages[0].first.split('\n');
    EXPECT_EQ(lines.value(0),
        QStringLiteral("找不到或无法读取根证书文件。请在数据库配置工具中选择数据库服务器的根证书文件，或更改"
                       "加密方式。"));
    EXPECT_TRUE(lines.mid(1).join(' ').contains("no-such-ca.crt")) << "the driver's own text follows";
    EXPECT_EQ(host.messages[0].second, MessWarning);
    EXPECT_EQ(host.messages[1], qMakePair(kQuestion, int(MessQuestion)));
}

QX_INSTANTIATE_POSTGRESQL(StartupOnPostgreSQL);
