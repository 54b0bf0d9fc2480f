/*
 * Runs monthly and yearly depreciation statistics over rows stored in t_assets and compares the
 * results with figures worked out by hand. The fixture inserts kAssets before each test; a test
 * then calls runMonth or runYear, takes the finished rows over with takeRows and looks them up by
 * code through Field and Codes. Expected lists, counts and sums rest on that shared table, so a
 * changed or added row there shifts expectations in several tests. Later tests sort the rows, edit
 * the table from a second connection, and cancel or break a run, to pin down what a result keeps.
 */
#include "DepreciationRun.h"
#include "DepreciationEngine.h"
#include "OperState.h"
#include "RowSource.h"
#include "SqlValue.h"
#include "TestDb.h"
#include "Workstation.h"

#include <QDate>
#include <QMap>
#include <gtest/gtest.h>

namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// One row of t_assets as SetUp inserts it. F_endValue has no member here because the insert fixes
// it at 0, so O - E equals O throughout these tests.
struct Asset
{
    // A null method is stored as SQL NULL, which is a different case from a text that names no
    // known method.
    const char *code, *dept, *type, *method;
    double o;
    int u;
    QDate begin;
    int disposed; // -1 NULL
    // An invalid date is stored as NULL, which gives A9 a disposal without a month.
    QDate disposedOn;
};
// O = 12000, E = 0, U = 5, in use from January 2020 unless the row says otherwise.
const QDate kJan2020(2020, 1, 10);
// The rows stand in code order, the order the unsorted results are expected in. The last code
// contains a quote and both LIKE wildcards, so that a filter text which is not escaped shows up as
// a wrong list or a failed statement.
const Asset kAssets[] = {
    {"A1", "技术部", "\\\\电子\\电脑", "平均年限法", 12000, 5, kJan2020, 0, {}},
    {"A2", "财务部", "\\\\电子", "年数总和法", 12000, 5, kJan2020, -1, {}},
    {"A3", "技术部一科", "\\\\家具", "双倍余额递减法", 12000, 5, kJan2020, 0, {}},
    {"A4", "技术部", "\\\\电子", "不计提折旧", 12000, 5, kJan2020, 0, {}},
    {"A5", "技术部", "\\\\电子", nullptr, 12000, 5, kJan2020, 0, {}},
    {"A6", "技术部", "\\\\电子", "平均年限法", 12000, 0, kJan2020, 0, {}},
    {"A7", "技术部", "\\\\电子", "平均年限法", 12000, 5, QDate(1900, 8, 14), 0, {}},
    {"A8", "财务部", "\\\\电子", "平均年限法", 12000, 5, kJan2020, 1, QDate(2021, 6, 15)},
    {"A9", "财务部", "\\\\电子", "平均年限法", 12000, 5, kJan2020, 1, {}},
    {"B'%_1", "财务部", "\\\\电子", "工作量法", 12000, 5, kJan2020, 0, {}},
};

// With mode 1 the department restricts the rows by equality: "技术部" admits A1 but not A3 of
// "技术部一科", whereas the department filter with the same text admits both.
OperState Oper(int mode = 0, const char* dept = "")
{
    OperState oper;
    oper.DeptFlag = mode;
    oper.OperDept = u8(dept);
    return oper;
}

struct Result
{
    DepreciationRun::Outcome outcome;
    std::unique_ptr<RowSource> rows;
    int leftOut;
};

// code -> a field of its row
QVariant Field(RowSource& rows, const QString& code, const char* field)
{
    const int c = rows.fieldIndex(QStringLiteral("F_code"));
    const int f = rows.fieldIndex(QLatin1String(field));
    for (int r = 0; r < rows.count(); ++r)
        if (rows.value(r, c).toString() == code)
            return rows.value(r, f);
    // A missing row yields a text and not a null value, so an isNull expectation on an empty
    // figure cannot pass merely because the row is absent.
    return QVariant(QStringLiteral("(no row)"));
}

QStringList Codes(RowSource& rows)
{
    QStringList out;
    for (int r = 0; r < rows.count(); ++r)
        out << rows.value(r, rows.fieldIndex(QStringLiteral("F_code"))).toString();
    return out;
}

} // namespace

class DepreciationRunTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The name :c is bound once and used for both F_code and F_name, so each asset's name
        // equals its code; the test of later edits relies on that.
        for (const Asset& a : kAssets)
            ASSERT_TRUE(t.dm().ExecSql(
                "insert into t_assets (F_code, F_name, F_useDept, F_type, F_method, F_OriginValue, "
                "F_endValue, F_useYears, F_begDate, F_delFlag, F_delDate) values (:c, :c, :d, :t, :m, :o, 0, "
                ":u, :b, :x, :dd)",
                {{"c", u8(a.code)}, {"d", u8(a.dept)}, {"t", u8(a.type)},
                    {"m", a.method ? QVariant(u8(a.method)) : QVariant()}, {"o", a.o}, {"u", a.u},
                    {"b", a.begin}, {"x", a.disposed < 0 ? QVariant() : QVariant(a.disposed)},
                    {"dd", a.disposedOn.isValid() ? QVariant(a.disposedOn) : QVariant()}}));
    }

    Result month(DataServices& dm, int year, int month, const DepreciationScope& scope = {})
    {
        DepreciationRun run;
        QString error;
        // Braced initialisers are evaluated from left to right, so runMonth has finished before
        // leftOut is read. With parentheses around function arguments that order would not be
        // guaranteed.
        Result r {run.runMonth(dm, scope, year, month, {}, &error), nullptr, run.leftOut()};
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        // The caller becomes the owner of the rows, which are read after the local run has been
        // destroyed.
        r.rows = run.takeRows();
        return r;
    }

    // Builds the conditions in the dialect of the test database; an empty text means no filter on
    // that column.
    DepreciationScope filtered(
        const char* dept, const char* type, const char* code, const OperState& oper = Oper())
    {
        DepreciationScope s;
        s.conditions = DepreciationRun::listFilters(t.dialect(), oper, u8(dept), u8(type), u8(code));
        return s;
    }
};

TEST_P(DepreciationRunTest, AMonthListsTheDepreciatedAssetsWithTheirFigures)
{
    // From January 2020 to March 2021 is 12 + 2 = 14 months, hence month 2 of life year 2 for the
    // assets started then.
    Result r = month(t.dm(), 2021, 3);
    ASSERT_EQ(r.outcome, DepreciationRun::Outcome::Done);
    ASSERT_TRUE(r.rows);
    // Not charged (A4, A5) and the undated disposal (A9) are not listed; A6 and A7 are left out.
    EXPECT_EQ(Codes(*r.rows), QStringList({"A1", "A2", "A3", "A8", u8("B'%_1")}));
    // A6 has a life of 0 years and A7 a start date in 1900. The unlisted A4, A5 and A9 are not
    // part of this count.
    EXPECT_EQ(r.leftOut, 2);
    struct Expect
    {
        const char* code;
        int m, t, y;
        double c, a, n;
    };
    // Straight line: 12000 / 60 = 200, times 14 = 2800. Sum of years: 12000 * 5/15 = 4000 for year
    // 1, then 12000 * 4/15 / 12 = 266.67 for two months. Double declining: 4800 for year 1, then
    // 7200 * 0.4 / 12 = 240 for two months, 5280 in all. The last asset's method names none of
    // these, so it keeps its full value during its life.
    const Expect cases[] = {
        {"A1", 14, 2, 2, 200, 2800, 9200},
        {"A2", 14, 2, 2, 266.666667, 4533.333333, 7466.666667},
        {"A3", 14, 2, 2, 240, 5280, 6720},
        {"B'%_1", 14, 2, 2, 0, 0, 12000},
    };
    for (const Expect& e : cases) {
        const QString code = u8(e.code);
        EXPECT_EQ(SqlValue::toInt(Field(*r.rows, code, "F_curMonths")), e.m) << e.code;
        EXPECT_EQ(SqlValue::toInt(Field(*r.rows, code, "F_ytMonths")), e.t) << e.code;
        EXPECT_EQ(SqlValue::toInt(Field(*r.rows, code, "F_curYears")), e.y) << e.code;
        EXPECT_EQ(SqlValue::toInt(Field(*r.rows, code, "F_useMonths")), 60) << e.code;
        EXPECT_NEAR(SqlValue::toDouble(Field(*r.rows, code, "F_curZJ")), e.c, 1e-5) << e.code;
        EXPECT_NEAR(SqlValue::toDouble(Field(*r.rows, code, "F_leijiZJ")), e.a, 1e-5) << e.code;
        EXPECT_NEAR(SqlValue::toDouble(Field(*r.rows, code, "F_endZJ")), e.n, 1e-5) << e.code;
    }
    // The footer sums read the result.
    EXPECT_NEAR(r.rows->sum(r.rows->fieldIndex("F_curZJ")).toDouble(), 200 + 266.666667 + 240 + 200, 1e-5);
}

TEST_P(DepreciationRunTest, FiltersRestrictionAndDisposalMonths)
{
    struct Case
    {
        const char *dept, *type, *code;
        OperState oper;
        QStringList codes;
    };
    // Read as wildcards, "%" would list every asset and "A_" all the A codes; taken literally, the
    // first finds one row and the second none. The last case shows that the filter and the
    // operator's restriction must both hold, since no department satisfies the two.
    const Case cases[] = {
        {"技术部", "", "", Oper(), {"A1", "A3"}}, // begins with
        {"", "电脑", "", Oper(), {"A1"}}, // contains
        {"", "", "'%_", Oper(), {u8("B'%_1")}}, // literally
        {"", "", "%", Oper(), {u8("B'%_1")}},
        {"", "", "A_", Oper(), {}},
        {"", "", "", Oper(1, "技术部"), {"A1"}},
        {"财务", "", "", Oper(1, "技术部"), {}},
    };
    for (const Case& c : cases) {
        Result r = month(t.dm(), 2021, 3, filtered(c.dept, c.type, c.code, c.oper));
        ASSERT_TRUE(r.rows);
        EXPECT_EQ(Codes(*r.rows), c.codes) << c.dept << "|" << c.type << "|" << c.code;
    }

    // A8 was disposed of in June 2021: counted in May, not from June on.
    EXPECT_TRUE(Codes(*month(t.dm(), 2021, 5).rows).contains("A8"));
    EXPECT_FALSE(Codes(*month(t.dm(), 2021, 6).rows).contains("A8"));
    // With disposed assets included, the disposal date no longer matters: A8 appears in its
    // disposal month, and A9 appears without any date and is charged the ordinary 200.
    DepreciationScope all;
    all.includeDisposed = true;
    Result r = month(t.dm(), 2021, 6, all);
    EXPECT_TRUE(Codes(*r.rows).contains("A8"));
    EXPECT_TRUE(Codes(*r.rows).contains("A9"));
    EXPECT_NEAR(SqlValue::toDouble(Field(*r.rows, "A9", "F_curZJ")), 200, 1e-9);
}

// Disposed of on the first of the following month (at midnight, as a date is stored): the asset
// is still depreciated in this month, on either engine's date comparison.
TEST_P(DepreciationRunTest, AnAssetDisposedOfOnTheFirstOfTheNextMonthIsDepreciatedThisMonth)
{
    // The disposal lies exactly on the boundary between May and June. A comparison that demands a
    // date later than June 1 would drop A1 from May.
    ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_delFlag = 1, F_delDate = :d where F_code = 'A1'",
        {{"d", QDateTime(QDate(2021, 6, 1), QTime(0, 0))}}));
    Result may = month(t.dm(), 2021, 5);
    ASSERT_TRUE(may.rows);
    EXPECT_TRUE(Codes(*may.rows).contains("A1"));
    EXPECT_NEAR(SqlValue::toDouble(Field(*may.rows, "A1", "F_curZJ")), 200, 1e-9);
    EXPECT_FALSE(Codes(*month(t.dm(), 2021, 6).rows).contains("A1"));
    // The same boundary is put to the engine directly, because the rows a run lists and the months
    // countsIn accepts have to agree. Only the disposal fields matter to this question.
    DepreciationAsset a;
    a.disposed = true;
    a.disposedOn = QDate(2021, 6, 1);
    EXPECT_TRUE(DepreciationEngine::countsIn(a, 2021, 5));
    EXPECT_FALSE(DepreciationEngine::countsIn(a, 2021, 6));
}

TEST_P(DepreciationRunTest, AYearHasTwelveMonthsAndTheirTotal)
{
    DepreciationRun run;
    ASSERT_EQ(run.runYear(t.dm(), {}, 2021), DepreciationRun::Outcome::Done);
    std::unique_ptr<RowSource> rows = run.takeRows();
    ASSERT_TRUE(rows);
    EXPECT_EQ(Codes(*rows), QStringList({"A1", "A2", "A3", "A8", u8("B'%_1")}));
    EXPECT_NEAR(SqlValue::toDouble(Field(*rows, "A1", "F_NDzj")), 2400, 1e-9);
    // January 2021 still belongs to life year 1, 12000 * 0.4 / 12 = 400; February opens year 2
    // with 7200 * 0.4 / 12 = 240.
    EXPECT_NEAR(SqlValue::toDouble(Field(*rows, "A3", "F_1")), 400, 1e-9); // M = 12, still year 1
    EXPECT_NEAR(SqlValue::toDouble(Field(*rows, "A3", "F_2")), 240, 1e-9);
    // disposed in June: five months charged
    EXPECT_NEAR(SqlValue::toDouble(Field(*rows, "A8", "F_5")), 200, 1e-9);
    EXPECT_NEAR(SqlValue::toDouble(Field(*rows, "A8", "F_6")), 0, 1e-9);
    // January to May at 200 each; the month of disposal itself carries no charge.
    EXPECT_NEAR(SqlValue::toDouble(Field(*rows, "A8", "F_NDzj")), 1000, 1e-9);
    // a method naming no method: empty months and total
    EXPECT_TRUE(Field(*rows, u8("B'%_1"), "F_1").isNull());
    // The yearly figures are null for this asset, while the monthly run gives it a charge of 0.
    // Sorting and summing below depend on the difference.
    EXPECT_TRUE(Field(*rows, u8("B'%_1"), "F_NDzj").isNull());
    // The count and its note can still be read after takeRows has handed the rows over.
    EXPECT_EQ(run.leftOut(), 2);
    EXPECT_FALSE(run.leftOutNote().isEmpty());
}

// Two workstations running statistics at once each keep the rows of their own run.
TEST_P(DepreciationRunTest, RunsOnTwoConnectionsKeepTheirOwnRows)
{
    Workstation other(t);
    ASSERT_TRUE(other.ok()) << other.error();
    DepreciationRun mine;
    DepreciationRun theirs;
    bool started = false;
    // The other workstation runs in the middle of this one's reading.
    ASSERT_EQ(mine.runMonth(t.dm(), filtered("技术部", "", ""), 2021, 3,
                  [&](qint64) {
                      // The callback may be called more than once, so the flag lets the other run
                      // start a single time.
                      if (!started) {
                          started = true;
                          // EXPECT is needed here: a failing ASSERT returns without a value, which
                          // does not compile in a lambda returning bool.
                          EXPECT_EQ(theirs.runMonth(other.dm(), filtered("财务部", "", ""), 2021, 3),
                              DepreciationRun::Outcome::Done);
                      }
                      // Returning true lets the reading go on; false would cancel this run.
                      return true;
                  }),
        DepreciationRun::Outcome::Done);
    std::unique_ptr<RowSource> a = mine.takeRows();
    std::unique_ptr<RowSource> b = theirs.takeRows();
    // Also catches a callback that was never called, since the second run would then have no rows.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Codes(*a), QStringList({"A1", "A3"}));
    EXPECT_EQ(Codes(*b), QStringList({"A2", "A8", u8("B'%_1")}));
}

namespace {

// Every value of every row, keyed by the code, so two readings in different orders compare.
QMap<QString, QVariantList> Values(RowSource& rows)
{
    // The map orders by code, which hides the row order. A repeated code would overwrite the
    // earlier row, so this relies on codes being unique.
    QMap<QString, QVariantList> out;
    const int code = rows.fieldIndex(QStringLiteral("F_code"));
    for (int r = 0; r < rows.count(); ++r) {
        QVariantList row;
        for (int f = 0; f < rows.record().count(); ++f)
            row << rows.value(r, f);
        out.insert(rows.value(r, code).toString(), row);
    }
    return out;
}

QVariantList Sums(RowSource& rows)
{
    QVariantList out;
    for (int f = 0; f < rows.record().count(); ++f)
        out << rows.sum(f);
    return out;
}

} // namespace

// The figures are worked out from the inputs the result keeps: sorting, finding and the sums
// treat them as the stored columns they stand for.
TEST_P(DepreciationRunTest, ComputedColumnsSortFindAndSumLikeStoredOnes)
{
    Result r = month(t.dm(), 2021, 3);
    ASSERT_TRUE(r.rows);
    RowSource& rows = *r.rows;
    const QMap<QString, QVariantList> before = Values(rows);
    const QVariantList sums = Sums(rows);
    const int charge = rows.fieldIndex("F_curZJ");
    const int lifeYear = rows.fieldIndex("F_curYears");
    // Whole-number figures come as whole numbers, money as reals, as the grid formats them.
    EXPECT_EQ(Field(rows, "A1", "F_curMonths").typeId(), QMetaType::LongLong);
    EXPECT_EQ(Field(rows, "A1", "F_curZJ").typeId(), QMetaType::Double);

    struct Case
    {
        QList<RowSource::SortKey> keys;
        QStringList codes;
    };
    // The charges are 0, 200 (A1), 200 (A8), 240 and 266.67. All five rows are in life year 2, so
    // in the third case the second key alone decides.
    const Case cases[] = {
        // ties keep the statement's order (by the code) in both directions
        {{{charge, false}}, {u8("B'%_1"), "A1", "A8", "A3", "A2"}},
        {{{charge, true}}, {"A2", "A3", "A1", "A8", u8("B'%_1")}},
        {{{lifeYear, false}, {charge, true}}, {"A2", "A3", "A1", "A8", u8("B'%_1")}},
        {{{rows.fieldIndex("F_method"), false}, {charge, false}},
            {u8("B'%_1"), "A2", "A1", "A8", "A3"}}, // by pinyin: 工作量 年数 平均 平均 双倍
        {{}, {"A1", "A2", "A3", "A8", u8("B'%_1")}},
    };
    // The cases sort the same rows one after another, so the empty key list at the end shows that
    // the statement's order comes back.
    for (const Case& c : cases) {
        ASSERT_TRUE(rows.sort(c.keys));
        EXPECT_EQ(Codes(rows), c.codes) << c.codes.join(',').toStdString();
        // Sorting may only move rows: each code must keep its own figures, and the column sums
        // must stay equal.
        EXPECT_EQ(Values(rows), before);
        EXPECT_EQ(Sums(rows), sums);
    }
    ASSERT_TRUE(rows.sort({{charge, true}}));
    // In descending order the charges are 266.67, 240, 200, 200, 0. A search includes its start
    // row, so 200 sought from row 3 is found at row 3, although row 2 holds it too.
    EXPECT_EQ(rows.find(charge, 240.0, 0), 1);
    EXPECT_EQ(rows.find(charge, 200.0, 3), 3);
    EXPECT_EQ(rows.find(charge, 201.0, 0), -1);
    // The prefix is matched against the figure as text: 4533.33 of A2, in row 0, begins with "45".
    EXPECT_EQ(rows.findPrefix(rows.fieldIndex("F_leijiZJ"), "45", 0), 0);
    EXPECT_NEAR(sums[charge].toDouble(), 906.666667, 1e-5);
    // Five rows with 14 months each.
    EXPECT_DOUBLE_EQ(sums[rows.fieldIndex("F_curMonths")].toDouble(), 70);

    DepreciationRun run;
    ASSERT_EQ(run.runYear(t.dm(), {}, 2021), DepreciationRun::Outcome::Done);
    std::unique_ptr<RowSource> year = run.takeRows();
    const int total = year->fieldIndex("F_NDzj");
    ASSERT_TRUE(year->sort({{total, false}}));
    // the method naming no method has an empty total: first
    EXPECT_EQ(Codes(*year), QStringList({u8("B'%_1"), "A8", "A1", "A3", "A2"}));
    // A3 has 400 + 11 * 240 = 3040 and A2 has 333.33 + 11 * 266.67 = 3266.67; the empty total adds
    // nothing.
    EXPECT_NEAR(year->sum(total).toDouble(), 2400 + 1000 + 3040 + 3266.666667, 1e-5);
    // June has no charge for A8, disposed of in that month, so three assets remain.
    EXPECT_NEAR(year->sum(year->fieldIndex("F_6")).toDouble(), 200 + 240 + 266.666667, 1e-5);
    // The rows are still sorted by total, which puts A3, the one asset charged 400 in January, in
    // row 3.
    EXPECT_EQ(year->find(year->fieldIndex("F_1"), 400.0, 0), 3);
}

// A result is the snapshot its figures were computed from: another workstation's edits after
// the run change none of its rows, texts or figures, sorted or not.
TEST_P(DepreciationRunTest, EditsAfterARunLeaveItsRowsAsTheyWere)
{
    Result m = month(t.dm(), 2021, 3);
    DepreciationRun run;
    ASSERT_EQ(run.runYear(t.dm(), {}, 2021), DepreciationRun::Outcome::Done);
    std::unique_ptr<RowSource> y = run.takeRows();
    ASSERT_TRUE(m.rows && y);
    const QMap<QString, QVariantList> month = Values(*m.rows);
    const QMap<QString, QVariantList> year = Values(*y);
    const QVariantList monthSums = Sums(*m.rows);
    const QVariantList yearSums = Sums(*y);

    Workstation other(t);
    ASSERT_TRUE(other.ok()) << other.error();
    // Changes the inputs of the figures as well as the code itself, so a result that read the
    // table again, by code or otherwise, would differ or lose the row.
    ASSERT_TRUE(other.dm().ExecSql(
        "update t_assets set F_name = 'renamed', F_code = 'Z1', F_OriginValue = 99999, F_useYears = 2, "
        "F_method = :m, F_begDate = :b, F_useDept = 'x' where F_code = 'A1'",
        {{"m", u8("双倍余额递减法")}, {"b", QDate(2021, 1, 5)}}));
    ASSERT_TRUE(other.dm().ExecSql("delete from t_assets where F_code = 'A2'"));

    EXPECT_EQ(Values(*m.rows), month);
    EXPECT_EQ(Values(*y), year);
    for (RowSource* rows : {m.rows.get(), y.get()}) {
        // Sorts by one computed and one stored column. The life is 60 months in each row, so the
        // name decides, and it has to be the name as read by the run.
        ASSERT_TRUE(
            rows->sort({{rows->fieldIndex("F_useMonths"), true}, {rows->fieldIndex("F_name"), false}}));
        EXPECT_EQ(Values(*rows), rows == y.get() ? year : month);
        EXPECT_EQ(Sums(*rows), rows == y.get() ? yearSums : monthSums);
    }
    EXPECT_NEAR(SqlValue::toDouble(Field(*m.rows, "A1", "F_curZJ")), 200, 1e-9);
    EXPECT_EQ(Field(*m.rows, "A1", "F_name").toString(), "A1");
}

TEST_P(DepreciationRunTest, ACancelOrADatabaseErrorLeavesNoResult)
{
    DepreciationRun run;
    EXPECT_EQ(
        run.runMonth(t.dm(), {}, 2021, 3, [](qint64) { return false; }), DepreciationRun::Outcome::Cancelled);
    EXPECT_FALSE(run.takeRows());

    DepreciationScope broken;
    // A column the table lacks makes the statement itself fail, which exercises the error path
    // without touching the connection.
    broken.extraColumns << QStringLiteral("F_noSuchColumn");
    QString error;
    // The run object is reused after a cancel; the failure must fill the error text and again
    // leave no rows to take.
    EXPECT_EQ(run.runMonth(t.dm(), broken, 2021, 3, {}, &error), DepreciationRun::Outcome::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(run.takeRows());
}

// Tests written with TEST_P run only when their suite is instantiated, so the cases above depend
// on this line.
QX_INSTANTIATE_ENGINES(DepreciationRunTest);
