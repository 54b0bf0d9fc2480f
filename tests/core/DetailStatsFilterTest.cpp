/*
 * Checks the conditions that a detail statistics filter builds from its text fields, its two date
 * ranges and the operator's department restriction. codes() appends the built SQL to a query on
 * t_assets, binds the parameters and returns the codes found in order. Each test fills in a filter
 * and compares that list, over three assets whose texts and dates are chosen so that near misses
 * show.
 */
#include "DetailStatsFilter.h"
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

} // namespace

class DetailStatsFilterTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        struct Asset
        {
            const char *code, *name, *spec, *factory, *gb, *memo1, *dept, *state, *user, *address;
            // QVariant, so a row can hold a date, a date with a time, or NULL.
            QVariant built, booked;
        };
        // The texts tell "begins with" from "contains": XA1 contains A1 without beginning with it,
        // and 北京联想 ends in 联想. The spec axb would match a_b if the underscore were taken as a
        // wildcard.
        const Asset assets[] = {
            {"A1", "电脑A1", "X-100", "联想北京", "GB-7", "i5 内存8G", "技术部", "在用", "张三", "三楼",
                QDate(2020, 5, 10), QDate(2021, 1, 5)},
            // Built late on the last day of a range: the whole day belongs to the range.
            {"A10", "50%折扣", "a_b", "北京联想", "7GB", "内存 i5", "技术部一科", "闲置在用", "李张三",
                "三楼东", QDateTime(QDate(2020, 6, 30), QTime(10, 30)), QVariant()},
            {"XA1", "O'Neil A1", "axb", "", nullptr, nullptr, "财务部", "在用中", "王五", "二楼", QVariant(),
                QDate(2022, 3, 1)},
        };
        // Only nullptr becomes NULL; the empty factory of XA1 is passed on as empty text.
        auto text = [](const char* s) { return s ? QVariant(u8(s)) : QVariant(); };
        for (const Asset& a : assets)
            ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code, F_name, F_spec, F_factory, F_GBcode, "
                                       "F_memo1, F_useDept, F_useState, F_user, F_address, F_buildDate, "
                                       "F_begDate) values (:c, :n, :s, :f, :g, :m, :d, :st, :u, :a, :b, :k)",
                {{"c", text(a.code)}, {"n", text(a.name)}, {"s", text(a.spec)}, {"f", text(a.factory)},
                    {"g", text(a.gb)}, {"m", text(a.memo1)}, {"d", text(a.dept)}, {"st", text(a.state)},
                    {"u", text(a.user)}, {"a", text(a.address)}, {"b", a.built}, {"k", a.booked}}));
    }

    // The where clause starts with 1 = 1 so that the built conditions can follow, and a filter
    // that adds none still gives a valid query.
    QStringList codes(const DetailStatsFilter& f, const OperState& oper = {})
    {
        const SqlCondition c = f.build(t.dialect(), oper);
        QSqlQuery q(t.db());
        QString error;
        EXPECT_TRUE(t.dm().run(q,
            "select t.F_code from t_assets t where 1 = 1" + c.sql + " order by t.F_code", c.params, &error))
            << error.toStdString();
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

TEST_P(DetailStatsFilterTest, EachTextFieldBeginsWithOrContainsItsTextLiterally)
{
    struct Case
    {
        // A pointer to member, so one loop can fill a different field in each case.
        QString DetailStatsFilter::*field;
        const char* text;
        QStringList codes;
    };
    // code, factory, memo1 and useState must begin with the text; the other fields need only
    // contain it. Spaces around the text are dropped, and a text of nothing but spaces adds no
    // condition, so all three assets are found.
    const Case cases[] = {
        {&DetailStatsFilter::code, "A1", {"A1", "A10"}},
        {&DetailStatsFilter::code, " A1 ", {"A1", "A10"}},
        {&DetailStatsFilter::code, "   ", {"A1", "A10", "XA1"}},
        {&DetailStatsFilter::name, "A1", {"A1", "XA1"}},
        {&DetailStatsFilter::name, "50%", {"A10"}},
        {&DetailStatsFilter::name, "%", {"A10"}},
        {&DetailStatsFilter::name, "O'Neil", {"XA1"}},
        {&DetailStatsFilter::spec, "a_b", {"A10"}},
        {&DetailStatsFilter::spec, "_", {"A10"}},
        {&DetailStatsFilter::factory, "联想", {"A1"}},
        {&DetailStatsFilter::gbCode, "GB", {"A1", "A10"}},
        {&DetailStatsFilter::memo1, "内存", {"A10"}},
        {&DetailStatsFilter::useDept, "一科", {"A10"}},
        {&DetailStatsFilter::useDept, "技术", {"A1", "A10"}},
        {&DetailStatsFilter::useState, "在用", {"A1", "XA1"}},
        {&DetailStatsFilter::user, "张三", {"A1", "A10"}},
        {&DetailStatsFilter::address, "楼东", {"A10"}},
    };
    for (const Case& c : cases) {
        DetailStatsFilter f;
        // The dot binds tighter than .*, so this is f.*(c.field).
        f.*c.field = u8(c.text);
        EXPECT_EQ(codes(f), c.codes) << c.text;
    }
}

TEST_P(DetailStatsFilterTest, ATickedRangeBoundsOnlyByItsTickedEnds)
{
    using D = DetailStatsFilter::Dates;
    const QDate may1(2020, 6, 1), june30(2020, 6, 30);
    struct Case
    {
        const char* what;
        // The order is the tick of the whole range, then tick and date of its start, then tick and
        // date of its end.
        D built, booked;
        QStringList codes;
    };
    // A date whose end is unticked stays filled in but must not bound anything. A range that is
    // ticked itself still drops assets without that date, even with neither end ticked, so XA1 is
    // missing from the fourth case. In the last case A1 was booked on the very first day of the
    // range and counts, while A10 has no booking date.
    const Case cases[] = {
        {"both ranges off", {false, true, may1, true, june30}, {}, {"A1", "A10", "XA1"}},
        {"built up to the 30th, from unticked", {true, false, may1, true, june30}, {}, {"A1", "A10"}},
        {"built from June on, to unticked", {true, true, may1, false, june30}, {}, {"A10"}},
        {"built, no end ticked: every dated asset", {true, false, may1, false, june30}, {}, {"A1", "A10"}},
        {"booked in 2022", {}, {true, true, QDate(2022, 1, 1), true, QDate(2022, 12, 31)}, {"XA1"}},
        {"both ranges", {true, false, {}, true, june30}, {true, true, QDate(2021, 1, 5), false, {}}, {"A1"}},
    };
    for (const Case& c : cases) {
        DetailStatsFilter f;
        f.buildDates = c.built;
        f.begDates = c.booked;
        EXPECT_EQ(codes(f), c.codes) << c.what;
    }
}

// The restriction needs the whole department name, so A10 in 技术部一科 is not found. The filter 财务
// alone would find XA1, but it is joined to the restriction and can't widen it, so nothing is
// left.
TEST_P(DetailStatsFilterTest, TheOperatorsRestrictionComesWithTheConditions)
{
    OperState own;
    own.DeptFlag = 1;
    own.OperDept = u8("技术部");
    DetailStatsFilter f;
    EXPECT_EQ(codes(f, own), QStringList({"A1"}));
    f.useDept = u8("财务");
    EXPECT_EQ(codes(f, own), QStringList());
}

QX_INSTANTIATE_ENGINES(DetailStatsFilterTest);
