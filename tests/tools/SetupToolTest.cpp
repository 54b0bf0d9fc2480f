#include "DbConnection.h"
#include "IniFile.h"
#include "ScriptedHost.h"
#include "SetupActions.h"
#include "TdmData.h"
#include "TestDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>

class SetupToolTest : public EngineTest
{
};

// What the setup tool prepares is what the program then opens.
TEST_P(SetupToolTest, CreatesTheDatabaseWritesTheConfigurationAndTheProgramConnects)
{
    TestDb t(GetParam(), TestDb::Content::Empty);
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    t.closeConnection();
    ConnectionSettings s = t.settings();
    if (s.engine == Engine::PostgreSQL) {
        // The tool creates a missing catalogue itself: name one that does not exist yet.
        s.database = t.settings().database + "_new";
    }
    QString msg;
    ASSERT_TRUE(SetupActions::createOrUpgrade(s, t.dir(), &msg)) << msg.toStdString();
    ASSERT_TRUE(SetupActions::fillDemo(s, t.dir(), 40, &msg)) << msg.toStdString();
    ASSERT_TRUE(SetupActions::writeConfig(s, t.dir(), &msg)) << msg.toStdString();

    const QString ini = QDir(t.dir()).filePath("Config.ini");
    EXPECT_EQ(QFileInfo(ini).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    if (!s.password.isEmpty()) {
        EXPECT_FALSE(text.contains(s.password.toUtf8())) << "the password is never written in the clear";
    }

    {
        ScriptedHost host;
        TdmData dm(t.dir());
        dm.DataModuleCreate();
        EXPECT_TRUE(dm.Connected) << host.texts().join("|").toStdString();
        EXPECT_EQ(dm.QueryInt("select count(*) from t_assets"), 40);
        EXPECT_EQ(dm.QueryInt("select count(*) from t_assets where F_mainID = F_ID"), 40);
    }
    // A second run upgrades in place and keeps the register; the demo is refused on a filled one.
    ASSERT_TRUE(SetupActions::createOrUpgrade(s, t.dir(), &msg)) << msg.toStdString();
    EXPECT_FALSE(SetupActions::fillDemo(s, t.dir(), 10, &msg));

    if (s.engine == Engine::PostgreSQL) {
        DbConnection::close("qx_setup");
        ConnectionSettings admin = PgTestSettings();
        admin.database = "postgres";
        ASSERT_TRUE(DbConnection::open(admin, {}, "qx_drop", DbConnection::Need::Server, &msg));
        QSqlQuery(QSqlDatabase::database("qx_drop"))
            .exec("drop database if exists " + s.database + " with (force)");
        DbConnection::close("qx_drop");
    }
}

TEST(SetupTool, RefusesACatalogueNameThatIsNoPlainName)
{
    for (const char* name : {"a\"; drop database x; --", "x y", "", "名字"})
        EXPECT_FALSE(DbConnection::isSafeCatalogueName(name)) << name;
    EXPECT_TRUE(DbConnection::isSafeCatalogueName("Tervanix_2026-a"));
}

QX_INSTANTIATE_ENGINES(SetupToolTest);
