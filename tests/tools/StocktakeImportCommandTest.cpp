/*
 * Tests the import of a count file into a stocktake, first by calling
 * SetupActions::stocktakeImport() and then by running the setup tool. SetUp() registers two
 * assets, opens a stocktake and adds one operator who may count and one who may not. In the direct
 * test the refused imports come first on the same stocktake and must leave counted() at 0, so the
 * accepted import at the end starts from nothing.
 */
#include "AssetCodeKey.h"
#include "CommandCodes.h"
#include "OperState.h"
#include "PasswordHash.h"
#include "SetupActions.h"
#include "Stocktake.h"
#include "TestDb.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Prandex --stocktake-import: a handheld terminal's count file into a stocktake, with the login
// and the checks of the counting window.
class StocktakeImportCommandTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* code : {"A-1", "A-2"})
            ASSERT_TRUE(
                t.dm().ExecSql("insert into t_assets (F_code, F_codeKey, F_name, F_useDept, F_Address) "
                               "values (:c, :k, 'x', :d, :a)",
                    {{"c", code}, {"k", AssetCodeKey(code)}, {"d", QString::fromUtf8("财务部")},
                        {"a", QString::fromUtf8("车库")}}));
        OperState admin;
        admin.OperName = "admin";
        id = Stocktake::Create(t.dm(), admin, "count", QDate(2024, 12, 31), {}).id;
        ASSERT_GT(id, 0);
        // A clerk with a password and the right to count, and one without the right.
        for (const char* name : {"clerk", "viewer"})
            ASSERT_TRUE(t.dm().ExecSql("insert into OperList (F_Name, F_PassWord, F_Flag) values (:n, :p, 0)",
                {{"n", name}, {"p", PasswordHash::hash("s3cret")}}));
        // The right is looked up by command code and stored by its name. viewer has the same
        // password but gets no such row, so its refusal is about the right alone.
        ASSERT_TRUE(t.dm().ExecSql("insert into OperLimit (F_OperName, F_lmtName) "
                                   "select 'clerk', F_name from Limits where F_code = :c",
            {{"c", QString::number(Cmd::Stocktake)}}));
    }
    // The file is closed, and so flushed, when f goes out of scope at the return. A second name
    // keeps one file from overwriting another, as with bad.csv beside count.csv.
    QString file(const QByteArray& text, const QString& name = QStringLiteral("count.csv"))
    {
        const QString path = folder.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        return path;
    }
    // A code on the stocktake's list gets an outcome in t_stocktakeItem, while an unlisted one
    // becomes a row in t_stocktakeExtra. Both are added, so 0 means that nothing of a file was
    // recorded.
    int counted()
    {
        return t.dm().QueryInt("select count(*) from t_stocktakeItem where F_outcome > 0")
            + t.dm().QueryInt("select count(*) from t_stocktakeExtra");
    }
    int id = 0;
    QTemporaryDir folder;
};

TEST_P(StocktakeImportCommandTest, TheLoginTheRightAndEveryRowAreCheckedBeforeAnythingIsCounted)
{
    const QString good
        = file(QString::fromUtf8("资产编号,盘点地点\nA-1,车库\nA-2,一号楼\nNEW-1,\n").toUtf8());
    struct Case
    {
        const char* what;
        SetupActions::StocktakeImport request;
        // Null where only the refusal is checked and not its wording.
        const char* message;
    };
    const std::vector<Case> refused = {
        {"a wrong password", {id, good, "clerk", "wrong", {}}, "操作员“clerk”的密码不正确。"},
        {"an unknown operator", {id, good, "nobody", "", {}}, "操作员“nobody”不存在或已停用。"},
        {"no right to count", {id, good, "viewer", "s3cret", {}}, "操作员“viewer”没有“资产盘点”的权限。"},
        {"no such stocktake", {id + 7, good, "clerk", "s3cret", {}}, nullptr},
    };
    for (const Case& c : refused) {
        QStringList lines;
        QString msg;
        EXPECT_FALSE(SetupActions::stocktakeImport(t.settings(), t.dir(), c.request, &lines, &msg)) << c.what;
        if (c.message)
            EXPECT_EQ(msg, QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(counted(), 0) << c.what;
    }

    QStringList lines;
    QString msg;
    const SetupActions::StocktakeImport bad {id, file("A-1\n,x\nA-2\n", "bad.csv"), "clerk", "s3cret", {}};
    EXPECT_FALSE(SetupActions::stocktakeImport(t.settings(), t.dir(), bad, &lines, &msg));
    EXPECT_EQ(lines, QStringList({QString::fromUtf8("2\t资产编号\t\t资产编号为空")}));
    EXPECT_EQ(counted(), 0);

    lines.clear();
    ASSERT_TRUE(SetupActions::stocktakeImport(
        t.settings(), t.dir(), {id, good, "clerk", "s3cret", QString::fromUtf8("仓库")}, &lines, &msg))
        << msg.toStdString();
    // A-1 was found at its registered place, A-2 at another, and NEW-1 is not registered. NEW-1
    // has no place in the file, so it takes 仓库 from the request.
    EXPECT_EQ(msg, QString::fromUtf8("共 3 条：相符 1，位置不符 1，盘盈 1"));
    EXPECT_EQ(t.dm().QueryString("select F_countEmp from t_stocktakeItem where F_code = 'A-1'"), "clerk");
    EXPECT_EQ(t.dm().QueryString("select F_countAddress from t_stocktakeExtra"), QString::fromUtf8("仓库"));
}

// As a terminal's sync script runs it: the password on standard input, exit codes that tell.
TEST_P(StocktakeImportCommandTest, TheSetupToolTakesThePasswordOnStandardInput)
{
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the command line is the same on both engines";
    const QString path = file("A-1\nA-2\n");
    const QStringList base = {"--dir", t.dir(), "--driver", "sqlite", "--database", t.settings().database,
        "--stocktake-import", QString::number(id), "--operator", "clerk", path};
    for (const auto& [password, exitCode] : {std::pair {"wrong", 1}, std::pair {"s3cret", 0}}) {
        QProcess p;
        p.start(QString::fromLocal8Bit(QX_PRANDEX), base);
        p.write(QByteArray(password) + "\n");
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), exitCode) << err.toStdString();
        EXPECT_FALSE(err.contains(password)) << "the password is never echoed";
    }
    // Both codes are on the stocktake's list, so the two lines end as two counted items and no
    // extra.
    EXPECT_EQ(counted(), 2);
}

QX_INSTANTIATE_ENGINES(StocktakeImportCommandTest);
