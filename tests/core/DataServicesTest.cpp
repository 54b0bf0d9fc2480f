/*
 * Runs the data service object on real database connections and checks the return value of its
 * calls together with the messages they show the user. The fixture's scripted host collects those
 * messages in a list, so a test can tell a failed call, which adds an entry, from an empty result,
 * which returns the same "" or 0 but adds none. Later tests cover bound text, the work log, a lost
 * connection and the callback that brackets a running statement.
 */
#include "DataServices.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QDate>
#include <QSqlQuery>
#include <gtest/gtest.h>

class DataServicesTest : public DbTest
{
protected:
    ScriptedHost host;
};

TEST_P(DataServicesTest, FailuresReturnTheirValueWithTheirMessage)
{
    DataServices& dm = t.dm();
    const QString bad = "select F_nope from no_such_table";
    EXPECT_FALSE(dm.ExecSql("update no_such_table set a = 1"));
    EXPECT_EQ(dm.QueryString(bad), "");
    EXPECT_EQ(dm.QueryInt(bad), 0);
    EXPECT_FALSE(dm.DeleteById("no_such_table", 1));
    // A good query is opened first, so the failed open has an active result to close; on a fresh
    // query isActive() would be false anyway.
    QSqlQuery q(t.db());
    ASSERT_TRUE(dm.OpenQuery("select F_name from t_code", q));
    EXPECT_FALSE(dm.OpenQuery(bad, q));
    EXPECT_FALSE(q.isActive()) << "a failed open leaves the caller's query closed";
    bool ok = true;
    EXPECT_TRUE(dm.ComboItems(bad, {}, &ok).isEmpty());
    EXPECT_FALSE(ok);
    dm.WriteLog("x"); // must not fail loudly even when it cannot write

    const QString fail = QStringLiteral("操作失败，请检查数据连接... ");
    // One entry per failed call, in call order: ExecSql, QueryString, QueryInt, DeleteById,
    // OpenQuery, ComboItems. The successful OpenQuery and WriteLog add nothing.
    const QList<QPair<QString, int>> expected
        = {{fail, 3}, {fail, 3}, {fail, 3}, {QStringLiteral("删除操作失败，请检查数据连接... "), 3},
            {QStringLiteral("打开操作失败，请检查数据连接... "), 3}, {fail, 3}};
    EXPECT_EQ(host.messages, expected);
}

TEST_P(DataServicesTest, EmptyResultsAreNotFailures)
{
    DataServices& dm = t.dm();
    EXPECT_EQ(dm.QueryInt("select F_ID from t_code where F_type = 'none'"), 0);
    // Here a row exists but its value is NULL, which reads as "" and 0 just as a missing row does.
    ASSERT_TRUE(dm.ExecSql("insert into t_code (F_name, F_type) values (NULL, 'n')"));
    EXPECT_EQ(dm.QueryString("select F_name from t_code where F_type = 'n'"), "");
    EXPECT_EQ(dm.QueryInt("select F_name from t_code where F_type = 'n'"), 0);
    EXPECT_TRUE(dm.DeleteById("t_code", 987654));
    EXPECT_EQ(dm.QueryInt("select count(*) from t_code where F_type = 'n'"), 1);
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(DataServicesTest, ComboItemsSkipBlankRowsAndKeepTheRestAsTheyAre)
{
    DataServices& dm = t.dm();
    for (const QString& v : {QStringLiteral("A"), QStringLiteral("  "), QString(""), QStringLiteral(" B")})
        ASSERT_TRUE(dm.ExecSql("insert into t_code (F_name, F_type) values (:v, 'c')", {{"v", v}}));
    // Of the four values the two blank ones drop out, while " B" keeps its leading space:
    // blankness is judged on trimmed text, but the text itself comes back untrimmed.
    EXPECT_EQ(dm.ComboItems("select F_name from t_code where F_type = 'c' order by F_ID"),
        QStringList({"A", " B"}));
}

TEST_P(DataServicesTest, OperatorTextIsStoredAndMatchedExactly)
{
    DataServices& dm = t.dm();
    const QStringList texts
        = {QStringLiteral("O'Brien"), QStringLiteral("50% off_[x]"), QStringLiteral("a;--b"),
            QStringLiteral("  blank "), QStringLiteral("中文名称"), QString(400, QChar(0x6C49))};
    for (const QString& s : texts) {
        ASSERT_TRUE(
            dm.ExecSql("insert into t_code (F_name, F_type) values (:n, :t)", {{"n", s}, {"t", "q"}}));
        EXPECT_EQ(dm.QueryString("select F_name from t_code where F_name = :n", {{"n", s}}), s);
    }
    EXPECT_EQ(dm.QueryInt("select count(*) from t_code where F_type = :t", {{"t", "q"}}), texts.size());
    // Text compares without regard to letter case, as in the original database.
    EXPECT_EQ(dm.QueryString("select F_name from t_code where F_name = :n", {{"n", "o'brien"}}), "O'Brien");
}

TEST_P(DataServicesTest, WorkLogCarriesOperatorDateAndTime)
{
    DataServices& dm = t.dm();
    // Written before an operator name is set, so its row has an empty name and is expected as
    // "|登录失败！".
    dm.WriteLog(QStringLiteral("登录失败！"));
    dm.setOperName(QStringLiteral("张三"));
    dm.WriteLog(QStringLiteral("操作员日志管理！"));
    QSqlQuery q(t.db());
    ASSERT_TRUE(
        q.exec("select F_EmpName, F_OperType, F_OperDate, F_OperTime from LogREC order by F_OperType"));
    QStringList rows;
    while (q.next()) {
        EXPECT_EQ(q.value(2).toString(), QDate::currentDate().toString("yyyy-MM-dd"));
        EXPECT_TRUE(QTime::fromString(q.value(3).toString(), "hh:mm:ss").isValid())
            << q.value(3).toString().toStdString();
        rows << q.value(0).toString() + "|" + q.value(1).toString();
    }
    // Sorted again here because the engines may collate the texts differently; by code unit "|"
    // comes before "张".
    rows.sort();
    EXPECT_EQ(rows, QStringList({QStringLiteral("|登录失败！"), QStringLiteral("张三|操作员日志管理！")}));
}

TEST_P(DataServicesTest, ALostConnectionIsReportedNotFatal)
{
    DataServices& dm = t.dm();
    t.closeConnection();
    EXPECT_FALSE(dm.ExecSql("delete from t_code"));
    EXPECT_EQ(dm.QueryInt("select count(*) from t_code"), 0);
    // The 0 from QueryInt could also be a real count, so the two messages are what prove that both
    // calls failed.
    EXPECT_EQ(host.messages.size(), 2);
}

TEST_P(DataServicesTest, TheStatementWatchSeesEachOutermostStatementBeginAndEnd)
{
    // The busy cursor hangs on this: on while a statement runs, off after; a reader's rows
    // are read while its statement runs.
    DataServices& dm = t.dm();
    QStringList seen;
    dm.setStatementWatch([&seen](bool started) { seen << (started ? "on" : "off"); });
    EXPECT_GT(dm.QueryInt("select count(*) from Limits"), 0);
    EXPECT_EQ(seen, QStringList({"on", "off"}));
    seen.clear();
    int rows = 0;
    ASSERT_TRUE(dm.readRows("select F_code from Limits where F_code < '103'", {}, [&](QVariant*, int) {
        ++rows;
        EXPECT_EQ(seen, QStringList({"on"})) << "still running";
    }));
    EXPECT_EQ(rows, 2);
    // Two rows were read, yet there is one on/off pair: the watch follows the statement, not its
    // rows.
    EXPECT_EQ(seen, QStringList({"on", "off"}));
    seen.clear();
    EXPECT_FALSE(dm.ExecSql("select * from no_such_table"));
    EXPECT_EQ(seen, QStringList({"on", "off"})) << "a failure ends it too";
}

QX_INSTANTIATE_ENGINES(DataServicesTest);
