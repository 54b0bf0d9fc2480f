#include "WorkLogQuery.h"
#include "DataClearing.h"
#include "KeyedRowSource.h"
#include "SqlValue.h"
#include "TestDb.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

struct Line
{
    const char *emp, *oper, *date, *time;
};
// The lines are deliberately out of time order. Two share the date 2024-03-02 with the later time
// first, so a list sorted by date alone could leave them the wrong way round.
const Line kLines[] = {
    {"张三", "登录系统", "2024-03-02", "08:00:01"},
    {"李四", "重新登录", "2024-03-01", "09:30:00"},
    {"张三丰", "修改资产 50%", "2024-03-02", "07:59:59"},
    {"admin", "登录系统", "2024-03-05", "12:00:00"},
    {"O'Hara", "删除资产", "2024-02-28", "23:59:59"},
};

} // namespace

class WorkLogQueryTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so it has to
        // be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const Line& l : kLines)
            ASSERT_TRUE(t.dm().ExecSql("insert into LogREC (F_EmpName, F_OperType, F_OperDate, F_OperTime) "
                                       "values (:e, :o, :d, :t)",
                {{"e", u8(l.emp)}, {"o", u8(l.oper)}, {"d", l.date}, {"t", l.time}}));
    }

    // "employee/time" of the listed lines, in the list's order.
    QStringList listed(const WorkLogFilter& f)
    {
        const SqlStatement s = WorkLogQuery::Rows(t.dialect(), f);
        QSqlQuery q(t.db());
        EXPECT_TRUE(t.dm().run(q, s.sql, s.params)) << t.dm().lastError().toStdString();
        QStringList out;
        while (q.next())
            out << q.value(1).toString() + "/" + q.value(4).toString();
        return out;
    }

    int lines() { return t.dm().QueryInt("select count(*) from LogREC"); }
};

TEST_P(WorkLogQueryTest, FiltersAndOrder)
{
    struct Case
    {
        QDate from, to;
        const char *emp, *oper;
        QStringList expected;
    };
    // A null date leaves its end of the range open, and both ends are inclusive: 1 to 2 March
    // keeps the lines of both days. "登录" leaves out 李四, whose entry has it only at the end. If %
    // were a wildcard, "修改资产 5%" would find the 50% entry.
    const Case cases[] = {
        {{}, {}, "", "",
            {"O'Hara/23:59:59", u8("李四/09:30:00"), u8("张三丰/07:59:59"), u8("张三/08:00:01"),
                "admin/12:00:00"}},
        {{}, {}, "", "登录", {u8("张三/08:00:01"), "admin/12:00:00"}}, // begins with, not contains
        {{}, {}, "张三", "", {u8("张三丰/07:59:59"), u8("张三/08:00:01")}}, // contains
        {{}, {}, "", "修改资产 5%", {}}, // literal, no wildcard
        {{}, {}, "", "修改资产 50%", {u8("张三丰/07:59:59")}}, {{}, {}, "'", "", {"O'Hara/23:59:59"}},
        {QDate(2024, 3, 1), QDate(2024, 3, 2), "", "",
            {u8("李四/09:30:00"), u8("张三丰/07:59:59"), u8("张三/08:00:01")}},
        {{}, QDate(2024, 3, 1), "", "", {"O'Hara/23:59:59", u8("李四/09:30:00")}}, // only the upper end
    };
    for (const Case& c : cases) {
        WorkLogFilter f;
        f.from = c.from;
        f.to = c.to;
        f.operatorName = u8(c.emp);
        f.operation = u8(c.oper);
        EXPECT_EQ(listed(f), c.expected) << c.emp << "|" << c.oper;
    }
}

// The viewer holds only the keys, in the order of date and time the engine gives them (along the
// index on SQLite, by bytes on PostgreSQL): the same order as the statement's, and lines of the
// same second in the order they were written.
TEST_P(WorkLogQueryTest, TheKeyedListHasTheOrderOfDateAndTime)
{
    ASSERT_TRUE(t.dm().ExecSql("insert into LogREC (F_EmpName, F_OperType, F_OperDate, F_OperTime) "
                               "values ('later', 'x', '2024-03-01', '09:30:00')"));
    ASSERT_TRUE(t.dm().ExecSql("insert into LogREC (F_EmpName, F_OperType, F_OperDate, F_OperTime) "
                               "values ('earliest', 'x', '2023-12-31', '23:59:59')"));
    const WorkLogFilter all;
    KeyedRowSource keyed;
    QString error;
    ASSERT_EQ(
        keyed.open(t.dm(), WorkLogQuery::List(t.dialect(), all), {}, &error), KeyedRowSource::Outcome::Ok)
        << error.toStdString();
    QStringList rows;
    for (int r = 0; r < keyed.count(); ++r)
        rows << keyed.value(r, 1).toString() + "/" + keyed.value(r, 4).toString();
    EXPECT_EQ(rows, listed(all));
    EXPECT_EQ(rows,
        QStringList({"earliest/23:59:59", "O'Hara/23:59:59", u8("李四/09:30:00"), "later/09:30:00",
            u8("张三丰/07:59:59"), u8("张三/08:00:01"), "admin/12:00:00"}));
}

TEST_P(WorkLogQueryTest, ClearingRemovesExactlyTheListedLines)
{
    WorkLogFilter f;
    f.operation = u8("登录");
    f.lastKey = WorkLogQuery::LastKey(t.dm(), f);
    ASSERT_EQ(listed(f).size(), 2);
    // A matching line written after the list was read is not one of the listed lines.
    ASSERT_TRUE(t.dm().ExecSql("insert into LogREC (F_EmpName, F_OperType, F_OperDate, F_OperTime) values "
                               "('admin', :o, '2024-03-05', '12:00:01')",
        {{"o", u8("登录系统")}}));
    EXPECT_EQ(WorkLogQuery::Clear(t.dm(), f, 2), WorkLogQuery::ClearOutcome::Cleared);
    EXPECT_EQ(lines(), 4);
    f.lastKey = -1;
    EXPECT_EQ(listed(f), QStringList({"admin/12:00:01"}));

    // A list that no longer matches what the conditions remove clears nothing.
    WorkLogFilter all;
    all.lastKey = WorkLogQuery::LastKey(t.dm(), all) + 1000;
    EXPECT_EQ(WorkLogQuery::Clear(t.dm(), all, 3), WorkLogQuery::ClearOutcome::ListChanged);
    EXPECT_EQ(lines(), 4);
}

// A workstation whose clock runs ahead stamps its lines in the future: they are listed, and
// clearing the list removes them like any other.
TEST_P(WorkLogQueryTest, LinesStampedAheadOfThisClockAreClearedWithTheList)
{
    ASSERT_TRUE(t.dm().ExecSql("insert into LogREC (F_EmpName, F_OperType, F_OperDate, F_OperTime) values "
                               "('ahead', :o, '2099-01-01', '08:00:00')",
        {{"o", u8("登录系统")}}));
    WorkLogFilter f;
    f.operation = u8("登录");
    f.lastKey = WorkLogQuery::LastKey(t.dm(), f);
    const int shown = listed(f).size();
    ASSERT_EQ(shown, 3);
    // Written after the list was read, stamped before the listed ones: kept.
    ASSERT_TRUE(t.dm().ExecSql("insert into LogREC (F_EmpName, F_OperType, F_OperDate, F_OperTime) values "
                               "('behind', :o, '2000-01-01', '08:00:00')",
        {{"o", u8("登录系统")}}));
    const int before = lines();
    EXPECT_EQ(WorkLogQuery::Clear(t.dm(), f, shown), WorkLogQuery::ClearOutcome::Cleared);
    EXPECT_EQ(lines(), before - shown);
    f.lastKey = -1;
    EXPECT_EQ(listed(f), QStringList({"behind/08:00:00"}));
}

class DataClearingTest : public DbTest
{
protected:
    // The table name is joined into the text because SQL parameters can stand for values only.
    int rows(const QString& table) { return t.dm().QueryInt("select count(*) from " + table); }
};

TEST_P(DataClearingTest, TheChosenTablesAreEmptiedTogetherOrNotAtAll)
{
    ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code) values ('A1')"));
    ASSERT_TRUE(t.dm().ExecSql("insert into t_AssetXL (F_mainID) values (1)"));
    ASSERT_TRUE(t.dm().ExecSql("insert into T_FileREC (F_mainID) values (1)"));
    ASSERT_TRUE(t.dm().ExecSql("insert into t_code (F_type, F_name) values ('user', 'x')"));
    // Remembered rather than assumed to be 1, since the table may already hold entries.
    const int codes = rows("t_code");

    // The empty braces start with no box ticked. Clearing with that choice succeeds and deletes
    // nothing.
    DataClearing::Choice none {};
    EXPECT_TRUE(DataClearing::Clear(t.dm(), none));
    EXPECT_EQ(rows("t_assets"), 1);

    DataClearing::Choice some {};
    some[0] = true; // 固定资产档案
    some[6] = true; // 资产维修
    EXPECT_TRUE(DataClearing::Clear(t.dm(), some));
    EXPECT_EQ(rows("t_assets"), 0);
    EXPECT_EQ(rows("t_AssetXL"), 0);
    // This record also has F_mainID 1, but its own table was not chosen, so it stays.
    EXPECT_EQ(rows("T_FileREC"), 1);
    EXPECT_EQ(rows("t_code"), codes);

    // A failing table undoes what the earlier boxes emptied.
    ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code) values ('A2')"));
    ASSERT_TRUE(t.dm().ExecSql("drop table t_ZYrec"));
    DataClearing::Choice failing {};
    failing[0] = true;
    failing[3] = true; // 资产转移, now missing
    QString error;
    EXPECT_FALSE(DataClearing::Clear(t.dm(), failing, &error));
    EXPECT_FALSE(error.isEmpty());
    // The row A2 is still there only because the deletion for box 0 was rolled back when box 3
    // failed.
    EXPECT_EQ(rows("t_assets"), 1);
}

// The last box empties its table too; a table the database keeps rows in (here a trigger or a
// rule that swallows the delete) makes the clearing fail and undo the rest.
TEST_P(DataClearingTest, TheLastBoxEmptiesTheCategoriesAndATableLeftFullIsAFailure)
{
    ASSERT_TRUE(t.dm().ExecSql("insert into t_treecode (F_code, F_name) values ('001', 'A')"));
    DataClearing::Choice last {};
    last[9] = true; // 资产类型
    EXPECT_TRUE(DataClearing::Clear(t.dm(), last));
    EXPECT_EQ(rows("t_treecode"), 0);

    ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code) values ('A1')"));
    ASSERT_TRUE(t.dm().ExecSql("insert into t_code (F_type, F_name) values ('user', 'x')"));
    ASSERT_TRUE(t.dm().ExecSql(GetParam() == Engine::SQLite
            ? "create trigger qx_keep before delete on t_code begin select raise(ignore); end"
            : "create rule qx_keep as on delete to t_code do instead nothing"));
    DataClearing::Choice both {};
    both[0] = true;
    both[8] = true; // 选项设置...
    QString error;
    EXPECT_FALSE(DataClearing::Clear(t.dm(), both, &error));
    EXPECT_TRUE(error.contains(QString::fromUtf8("选项设置"))) << error.toStdString();
    EXPECT_EQ(rows("t_assets"), 1);
}

QX_INSTANTIATE_ENGINES(WorkLogQueryTest);
QX_INSTANTIATE_ENGINES(DataClearingTest);
