/*
 * Exercises the setup tool from its actions up to its form. The first test runs per engine: it
 * creates a database, fills it with demo assets, writes Config.ini and then opens the result
 * through TdmData, as the program would. The others run once without a database and cover
 * catalogue names, the encryption fields of TfrmSetup, and writing and reading Config.ini in a
 * temporary directory.
 */
#include "DbConnection.h"
#include "IniFile.h"
#include "ScriptedHost.h"
#include "SetupActions.h"
#include "TdmData.h"
#include "TestDb.h"
#include "TfrmSetup.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Supplies just the engine parameter; the test builds its own TestDb because it starts from an
// empty database.
class SetupToolTest : public EngineTest
{
};

// What the setup tool prepares is what the program then opens.
TEST_P(SetupToolTest, CreatesTheDatabaseWritesTheConfigurationAndTheProgramConnects)
{
    TestDb t(GetParam(), TestDb::Content::Empty);
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    // Lets go of the fixture's own connection before the tool works on the same database.
    t.closeConnection();
    ConnectionSettings s = t.settings();
    if (s.engine == Engine::PostgreSQL) {
        // The tool creates a missing catalogue itself: name one that does not exist yet.
        s.database = t.settings().database + "_new";
    }
    QString msg;
    // The order matters: the demo needs the tables that createOrUpgrade makes, and TdmData further
    // down finds its database through the Config.ini that writeConfig leaves in the directory.
    ASSERT_TRUE(SetupActions::createOrUpgrade(s, t.dir(), &msg)) << msg.toStdString();
    ASSERT_TRUE(SetupActions::fillDemo(s, t.dir(), 40, &msg)) << msg.toStdString();
    ASSERT_TRUE(SetupActions::writeConfig(s, t.dir(), &msg)) << msg.toStdString();

    const QString ini = QDir(t.dir()).filePath("Config.ini");
    // Neither the group nor other users may read the file, since it holds the connection settings.
    EXPECT_EQ(QFileInfo(ini).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    if (!s.password.isEmpty()) {
        EXPECT_FALSE(text.contains(s.password.toUtf8())) << "the password is never written in the clear";
    }

    {
        // The block ends the life of the data module before the upgrade below runs on the same
        // database. The host exists before the module, so messages raised while connecting are
        // collected and shown on failure.
        ScriptedHost host;
        TdmData dm(t.dir());
        dm.DataModuleCreate();
        EXPECT_TRUE(dm.Connected) << host.texts().join("|").toStdString();
        EXPECT_EQ(dm.QueryInt("select count(*) from t_assets"), 40);
        // Each of the 40 demo assets must refer to itself in F_mainID.
        EXPECT_EQ(dm.QueryInt("select count(*) from t_assets where F_mainID = F_ID"), 40);
    }
    // A second run upgrades in place and keeps the register; the demo is refused on a filled one.
    ASSERT_TRUE(SetupActions::createOrUpgrade(s, t.dir(), &msg)) << msg.toStdString();
    EXPECT_FALSE(SetupActions::fillDemo(s, t.dir(), 10, &msg));

    if (s.engine == Engine::PostgreSQL) {
        // PostgreSQL cannot drop a database from a session connected to it, so the catalogue made
        // above is dropped from a second connection to the postgres database.
        DbConnection::close("qx_setup");
        ConnectionSettings admin = PgTestSettings();
        admin.database = "postgres";
        ASSERT_TRUE(DbConnection::open(admin, {}, "qx_drop", DbConnection::Need::Server, &msg));
        // The query and its database handle are temporaries that are gone at the end of the
        // statement, before qx_drop is closed.
        QSqlQuery(QSqlDatabase::database("qx_drop"))
            .exec("drop database if exists " + s.database + " with (force)");
        DbConnection::close("qx_drop");
    }
}

TEST(SetupTool, RefusesACatalogueNameThatIsNoPlainName)
{
    // A quote with SQL behind it, a space and letters outside ASCII are each refused; letters,
    // digits, an underscore and a hyphen pass.
    for (const char* name : {"a\"; drop database x; --", "x y", "", "名字"})
        EXPECT_FALSE(DbConnection::isSafeCatalogueName(name)) << name;
    EXPECT_TRUE(DbConnection::isSafeCatalogueName("Tervanix_2026-a"));
}

TEST(SetupTool, TheEncryptionChoicesAndTheRootCertificateReachTheSettings)
{
    QTemporaryDir dir;
    ScriptedHost host;
    TfrmSetup form(dir.path(), true);
    auto* mode = form.findChild<QComboBox*>("cbbSslMode");
    auto* rootCert = form.findChild<QLineEdit*>("edtSslRootCert");
    auto* browse = form.findChild<QPushButton*>("btnSslRootCert");
    // The widgets are found by object name; a renamed one gives null and must stop the test before
    // it is used.
    ASSERT_TRUE(mode && rootCert && browse);
    QStringList captions;
    for (int i = 0; i < mode->count(); ++i)
        captions << mode->itemText(i);
    EXPECT_EQ(captions,
        QStringList(
            {QStringLiteral("优先使用加密"), QStringLiteral("必须加密"), QStringLiteral("必须加密并验证证书"),
                QStringLiteral("必须加密并验证服务器"), QStringLiteral("不加密")}));

    ConnectionSettings s;
    s.engine = Engine::PostgreSQL;
    s.sslMode = SslMode::VerifyFull;
    s.sslRootCert = "/etc/quorvex/ca.crt";
    form.setSettings(s);
    EXPECT_TRUE(rootCert->isEnabled());
    // The scripted host answers the file choice that the click opens, so the answer has to be
    // queued before the click. The path has a space and Chinese letters and must come back
    // unchanged.
    host.inputs = {"/srv/其他 ca.pem"};
    browse->click();
    EXPECT_EQ(form.settings().sslRootCert, "/srv/其他 ca.pem");
    EXPECT_EQ(form.settings().sslMode, SslMode::VerifyFull);

    // Only the modes that verify the server use the root certificate; SQLite has no encryption.
    const struct
    {
        Engine engine;
        SslMode mode;
        bool modeEnabled, rootCertEnabled;
    } cases[] = {
        {Engine::PostgreSQL, SslMode::Disable, true, false},
        {Engine::PostgreSQL, SslMode::Prefer, true, false},
        {Engine::PostgreSQL, SslMode::Require, true, false},
        {Engine::PostgreSQL, SslMode::VerifyCa, true, true},
        {Engine::SQLite, SslMode::VerifyFull, false, false},
    };
    // The same form is reused, so setSettings must both enable and disable the fields. The mode
    // comes back from settings() even for SQLite, where its box is disabled.
    for (const auto& c : cases) {
        s.engine = c.engine;
        s.sslMode = c.mode;
        form.setSettings(s);
        EXPECT_EQ(form.settings().sslMode, c.mode) << PgSsl::modeName(c.mode).toStdString();
        EXPECT_EQ(mode->isEnabled(), c.modeEnabled) << PgSsl::modeName(c.mode).toStdString();
        EXPECT_EQ(rootCert->isEnabled(), c.rootCertEnabled) << PgSsl::modeName(c.mode).toStdString();
        EXPECT_EQ(browse->isEnabled(), c.rootCertEnabled) << PgSsl::modeName(c.mode).toStdString();
    }
}

TEST(SetupTool, ARootCertificatePathTheDriverWouldAlterIsNotWritten)
{
    QTemporaryDir dir;
    ConnectionSettings s;
    s.engine = Engine::PostgreSQL;
    s.sslMode = SslMode::VerifyFull;
    s.sslRootCert = "/etc/quorvex/ca.crt";
    QString msg;
    ASSERT_TRUE(SetupActions::writeConfig(s, dir.path(), &msg)) << msg.toStdString();
    EXPECT_EQ(SetupActions::readConfig(dir.path()).sslRootCert, s.sslRootCert);

    // A semicolon separates the connect options of Qt's database drivers, so the rest of this path
    // would be read as an option of its own. The server is changed as well, to show that a refused
    // write leaves the whole earlier file in place and not just the certificate path.
    ConnectionSettings hostile = s;
    hostile.sslRootCert = "/etc/quorvex/ca.crt;sslmode=disable";
    hostile.server = "elsewhere";
    EXPECT_FALSE(SetupActions::writeConfig(hostile, dir.path(), &msg));
    EXPECT_EQ(
        msg, QStringLiteral("根证书文件的路径中不能有分号或控制字符，请把文件放到其他位置后重新选择。"));
    const ConnectionSettings kept = SetupActions::readConfig(dir.path());
    EXPECT_EQ(kept.sslRootCert, s.sslRootCert);
    EXPECT_EQ(kept.server, s.server);
}

TEST(SetupTool, AnUnknownModeInConfigIniIsReported)
{
    QTemporaryDir dir;
    QFile f(QDir(dir.path()).filePath("Config.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[DBconn]\ndriver=postgres\nSslMode=strict\n");
    // Closing flushes the text to disk; readConfig opens the file by itself.
    f.close();
    QString problem;
    // An unknown word falls back to Prefer, and the problem text names it.
    EXPECT_EQ(SetupActions::readConfig(dir.path(), &problem).sslMode, SslMode::Prefer);
    EXPECT_TRUE(problem.contains("strict")) << problem.toStdString();
    QTemporaryDir empty;
    // The string still holds the complaint from the first call, so readConfig has to clear it.
    SetupActions::readConfig(empty.path(), &problem);
    EXPECT_TRUE(problem.isEmpty()) << "no Config.ini yet is no problem";
}

QX_INSTANTIATE_ENGINES(SetupToolTest);
