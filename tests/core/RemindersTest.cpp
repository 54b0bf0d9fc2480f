/*
 * Runs the statements of Reminders against real tables and compares the rows and day counts they
 * give for one fixed day. The tests insert clients, lendings or assets placed just inside and just
 * outside each limit, then read() turns every result row into a short text such as "overdue=-10".
 * Lendings and assets are also read by operators restricted to some departments. The last test
 * takes its expectations from the depreciation engine, so that the SQL and the engine cannot drift
 * apart unnoticed.
 */
#include "Reminders.h"
#include "DepreciationEngine.h"
#include "OperState.h"
#include "TestDb.h"

#include <QDateTime>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// Every list is read on 2024-02-20: February of a leap year, so the month ends on the 29th.
const QDate kToday(2024, 2, 20);

// "label=F_num" of each listed row, in the statement's order.
using Listed = QStringList;

// Mode 1 restricts to the single department and mode 2 to the quoted list, so each case fills in
// only the one its mode reads.
OperState restricted(int mode, const char* dept, const char* list)
{
    OperState oper;
    oper.DeptFlag = mode;
    oper.OperDept = u8(dept);
    oper.DeptQX = u8(list);
    return oper;
}

} // namespace

class RemindersTest : public DbTest
{
protected:
    // Returns void because ASSERT_TRUE requires it. A failure ends only this helper, and the
    // calling test goes on.
    void exec(const char* sql, const SqlParams& params)
    {
        ASSERT_TRUE(t.dm().ExecSql(QString::fromUtf8(sql), params)) << t.dm().lastError().toStdString();
    }

    // An asset of its own F_mainID, as the register saves cards.
    int asset(const char* code, const char* dept, const QVariant& start = {}, const QVariant& years = {},
        const QVariant& method = {}, int disposed = 0)
    {
        exec("insert into t_assets (F_code, F_useDept, F_begDate, F_UseYears, F_Method, F_delFlag) "
             "values (:c, :d, :b, :y, :m, :x)",
            {{"c", u8(code)}, {"d", u8(dept)}, {"b", start}, {"y", years}, {"m", method}, {"x", disposed}});
        // Covers the whole table, but rows set earlier just get the same value again.
        exec("update t_assets set F_mainID = F_ID", {});
        // The id is found by code, so codes must differ within a test.
        return t.dm().QueryInt(
            QStringLiteral("select F_ID from t_assets where F_code = :c"), {{"c", u8(code)}});
    }

    // A statement that fails is reported and gives an empty list. The number is the count of days
    // from the given day, negative when the date has passed.
    Listed read(const SqlStatement& s, const char* label)
    {
        QSqlQuery q(t.db());
        QString error;
        EXPECT_TRUE(t.dm().run(q, s.sql, s.params, &error)) << error.toStdString();
        Listed out;
        while (q.next())
            out << QStringLiteral("%1=%2").arg(q.value(label).toString()).arg(q.value("F_num").toInt());
        return out;
    }
};

TEST_P(RemindersTest, ClientsAreListedFromTodayToTodayPlusTheDayCount)
{
    // February 2024 has 29 days, so 2024-02-20 plus 10 days is 2024-03-01: 9 days to the 29th and
    // one more. The entry at 23:59 shows that a time of day does not change the count.
    const std::pair<const char*, QVariant> clients[] = {
        {"today", QDate(2024, 2, 20)},
        {"today, late", QDateTime(QDate(2024, 2, 20), QTime(23, 59))},
        {"in 10 days", QDate(2024, 3, 1)},
        {"in 11 days", QDate(2024, 3, 2)},
        {"yesterday", QDate(2024, 2, 19)},
        {"no date", QVariant()},
    };
    for (const auto& [name, date] : clients)
        exec("insert into t_client (F_name, f_awokeDate) values (:n, :d)", {{"n", name}, {"d", date}});

    struct Case
    {
        int days;
        Listed listed;
    };
    // A negative count acts as 0: -5 lists the same rows as 0.
    const Case cases[] = {
        {0, {"today=0", "today, late=0"}},
        {10, {"today=0", "today, late=0", "in 10 days=10"}},
        {11, {"today=0", "today, late=0", "in 10 days=10", "in 11 days=11"}},
        {-5, {"today=0", "today, late=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        // The list imposes no order.
        Listed got = read(Reminders::ClientRows(c.days, kToday, t.dialect()), "F_name"), want = c.listed;
        got.sort();
        want.sort();
        EXPECT_EQ(got, want);
    }
}

TEST_P(RemindersTest, BorrowingsDueWithinTheDaysOrOverdueAreListedMostOverdueFirst)
{
    const int current = asset("A1", "技术部");
    const int other = asset("A2", "财务部");
    const int disposed = asset("A3", "技术部", {}, {}, {}, 1);
    struct Lending
    {
        int asset;
        const char* code;
        QVariant planned;
        QVariant flag;
    };
    // A NULL flag counts as not returned. The date 1900-08-14 stands for no date; taken literally,
    // it would be the most overdue of all.
    const Lending lendings[] = {
        {current, "overdue", QDate(2024, 2, 10), 0},
        {current, "due today", QDateTime(QDate(2024, 2, 20), QTime(8, 0)), QVariant()},
        {other, "due in 10", QDate(2024, 3, 1), 0},
        {current, "due in 11", QDate(2024, 3, 2), 0},
        {current, "returned", QDate(2024, 2, 18), 1},
        {current, "no date", QDate(1900, 8, 14), 0},
        {current, "never given", QVariant(), 0},
        {disposed, "disposed", QDate(2024, 2, 18), 0},
    };
    for (const Lending& l : lendings)
        exec("insert into t_AssetJY (F_mainID, F_ZCcode, F_NHdate, F_flag) values (:m, :c, :p, :f)",
            {{"m", l.asset}, {"c", l.code}, {"p", l.planned}, {"f", l.flag}});

    struct Case
    {
        int days;
        OperState oper;
        Listed listed;
    };
    // The restriction goes by the department of the lent asset: "due in 10" belongs to 财务部, the
    // other two listed to 技术部.
    const Case cases[] = {
        {10, OperState(), {"overdue=-10", "due today=0", "due in 10=10"}},
        {0, OperState(), {"overdue=-10", "due today=0"}},
        {10, restricted(1, "财务部", ""), {"due in 10=10"}},
        {10, restricted(2, "", "'技术部'"), {"overdue=-10", "due today=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.days << " days, restriction " << c.oper.DeptFlag);
        // Compared without sorting, since the order is part of what is promised here.
        EXPECT_EQ(read(Reminders::BorrowRows(c.days, kToday, c.oper, t.dialect()), "F_ZCcode"), c.listed);
    }
}

TEST_P(RemindersTest, AssetsWhoseLifeEndsWithinTheDaysAreListedWithTheLastDayOfTheLastMonth)
{
    // The life runs to the end of the month in which the years are up, whatever the starting day:
    // 2023-02-10 plus 1 year gives 2024-02-29, 9 days ahead.
    asset("ends this month", "技术部", QDate(2023, 2, 10), 1, "平均年限法");
    asset("ten years", "财务部", QDateTime(QDate(2014, 2, 1), QTime(9, 30)), 10, "年数总和法");
    asset("declining", "技术部", QDate(2022, 2, 28), 2, "双倍余额递减法");
    // Ends on 2024-03-31, which is 9 + 31 = 40 days ahead.
    asset("ends next month", "技术部", QDate(2023, 3, 5), 1, "平均年限法");
    // Ended on 2024-01-31. Unlike overdue lendings, a life already over is not listed.
    asset("ended", "技术部", QDate(2023, 1, 31), 1, "平均年限法");
    asset("not charged", "技术部", QDate(2023, 2, 10), 1, "不计提折旧");
    asset("no method", "技术部", QDate(2023, 2, 10), 1);
    // Starts this month, so with 0 years it would end on 2024-02-29 and be listed, if a life of 0
    // were not left out.
    asset("no life", "技术部", QDate(2024, 2, 10), 0, "平均年限法");
    asset("no start", "技术部", QDate(1900, 8, 14), 1, "平均年限法");
    asset("disposed", "技术部", QDate(2023, 2, 10), 1, "平均年限法", 1);

    struct Case
    {
        int days;
        OperState oper;
        Listed listed;
    };
    // 9 and 8 lie on either side of the month's end. The earliest end comes first and equal ends
    // follow by code, which puts "ends next month" last.
    const Case cases[] = {
        {9, OperState(), {"declining=9", "ends this month=9", "ten years=9"}},
        {8, OperState(), {}},
        {40, OperState(), {"declining=9", "ends this month=9", "ten years=9", "ends next month=40"}},
        {39, restricted(1, "财务部", ""), {"ten years=9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.days << " days, restriction " << c.oper.DeptFlag);
        EXPECT_EQ(read(Reminders::LifeEndRows(c.days, kToday, c.oper, t.dialect()), "F_code"), c.listed);
    }
    // Read once more for the date itself, which read() does not return.
    const SqlStatement s = Reminders::LifeEndRows(40, kToday, OperState(), t.dialect());
    QSqlQuery q(t.db());
    ASSERT_TRUE(t.dm().run(q, s.sql, s.params));
    QStringList ends;
    while (q.next())
        ends << q.value("F_lifeEnd").toDate().toString(Qt::ISODate);
    EXPECT_EQ(ends, QStringList({"2024-02-29", "2024-02-29", "2024-02-29", "2024-03-31"}));
}

// The life-end list picks assets by method exactly as the depreciation engine tells methods
// apart, for texts that name one, two or none of them.
TEST_P(RemindersTest, LifeEndListsTheMethodsTheEngineDepreciates)
{
    const char* const methods[] = {"平均年限法", "年数总和法", "双倍余额递减法", "不计提折旧", "工作量法",
        "平均年限法（不计提）", "总和平均", "双倍余额", "pingjun", "平均%", ""};
    QStringList expected;
    int n = 0;
    for (const char* m : methods) {
        // Two digits, so that the order by code is the order of insertion: M02 comes before M10,
        // whereas M2 would come after it.
        const QString code = QStringLiteral("M%1").arg(n++, 2, 10, QLatin1Char('0'));
        asset(code.toUtf8().constData(), "技术部", QDate(2023, 2, 10), 1, u8(m));
        // The engine decides what is expected; the test holds no list of its own.
        if (DepreciationEngine::depreciates(DepreciationEngine::methodOf(u8(m))))
            expected << code + QStringLiteral("=9");
    }
    // Guards against an empty comparison: if the engine recognised no method, both lists could be
    // empty and still agree.
    EXPECT_EQ(expected.size(), 6);
    EXPECT_EQ(read(Reminders::LifeEndRows(9, kToday, OperState(), t.dialect()), "F_code"), expected);
}

QX_INSTANTIATE_ENGINES(RemindersTest);
