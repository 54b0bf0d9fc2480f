#include "DepreciationEngine.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

DepreciationAsset Asset(DepreciationMethod method, double o, double e, int u, QDate inUse)
{
    DepreciationAsset a;
    a.original = o;
    a.residual = e;
    a.usefulYears = u;
    a.inUse = inUse;
    a.method = method;
    return a;
}

constexpr auto SL = DepreciationMethod::StraightLine;
constexpr auto SYD = DepreciationMethod::SumOfYears;
constexpr auto DDB = DepreciationMethod::DoubleDeclining;

} // namespace

TEST(DepreciationEngine, MethodsAreFoundByTheirFragments)
{
    const std::pair<const char*, DepreciationMethod> cases[] = {
        {"不计提折旧", DepreciationMethod::None},
        {"平均年限法", SL},
        {"年数总和法", SYD},
        {"双倍余额递减法", DDB},
        {"按平均法", SL},
        {"工作量法", DepreciationMethod::Other},
        {"", DepreciationMethod::Other},
    };
    for (const auto& [text, method] : cases)
        EXPECT_EQ(DepreciationEngine::methodOf(QString::fromUtf8(text)), method) << text;
    EXPECT_EQ(DepreciationEngine::methodOf(QString(), true), DepreciationMethod::None);
}

TEST(DepreciationEngine, MonthCountingOfTheChosenMonth)
{
    const QDate start(2020, 1, 31);
    struct Case
    {
        int year, month, m, t, y;
    };
    const Case cases[] = {
        {2020, 1, 0, 12, 1}, // put into use in the chosen month
        {2020, 2, 1, 1, 1},
        {2020, 13 - 1, 11, 11, 1},
        {2021, 1, 12, 12, 1}, // the end of the first year of life
        {2021, 2, 13, 1, 2},
        {2021, 3, 14, 2, 2},
        {2019, 12, -1, -1, 1},
        {2018, 12, -13, -1, 0},
    };
    for (const Case& c : cases) {
        const DepreciationMonth m = DepreciationEngine::month(Asset(SL, 12000, 0, 5, start), c.year, c.month);
        EXPECT_EQ(m.months, c.m) << c.year << "-" << c.month;
        EXPECT_EQ(m.yearMonths, c.t) << c.year << "-" << c.month;
        EXPECT_EQ(m.lifeYear, c.y) << c.year << "-" << c.month;
    }
}

// The worked examples: O = 12000, E = 0, U = 5, put into use in January 2020.
TEST(DepreciationEngine, WorkedExamplesOfTheThreeMethods)
{
    struct Case
    {
        DepreciationMethod method;
        double o, e;
        int u, year, month;
        double c, a, n;
    };
    const Case cases[] = {
        {SL, 12000, 0, 5, 2021, 3, 200, 2800, 9200},
        {SYD, 12000, 0, 5, 2021, 3, 266.6667, 4533.3333, 7466.6667},
        {SYD, 12000, 0, 5, 2021, 1, 333.3333, 4000, 8000}, // M = 12: the first year complete
        {DDB, 12000, 0, 5, 2021, 3, 240, 5280, 6720},
        {DDB, 12000, 0, 5, 2023, 3, 108, 9624, 2376}, // year 4, the last but one
        {DDB, 12000, 0, 5, 2025, 1, 108, 12000, 0}, // year 5, its twelfth month
        // with a residual value: the sums of the years' digits share out O - E, and the closing
        // window of double declining balance spreads V(U - 1) - E over its 24 months
        {SYD, 12000, 600, 5, 2021, 3, 253.3333, 4306.6667, 7693.3333},
        {DDB, 12000, 600, 5, 2021, 3, 240, 5280, 6720},
        {DDB, 12000, 600, 5, 2023, 3, 83, 9574, 2426},
        {DDB, 12000, 600, 5, 2025, 1, 83, 11400, 600},
        // the last month of life carries its charge, the month after is fully depreciated
        {SL, 12000, 600, 5, 2025, 1, 190, 11400, 600},
        {SL, 12000, 600, 5, 2025, 2, 0, 11400, 600},
        {SYD, 12000, 0, 5, 2025, 1, 66.6667, 12000, 0},
        {SYD, 12000, 0, 5, 2025, 2, 0, 12000, 0},
        {DDB, 12000, 0, 5, 2025, 2, 0, 12000, 0},
        // not yet in use: nothing under any method
        {SL, 12000, 0, 5, 2020, 1, 0, 0, 12000},
        {SYD, 12000, 0, 5, 2019, 6, 0, 0, 12000},
        {DDB, 12000, 0, 5, 2020, 1, 0, 0, 12000},
        // a life of one year under double declining balance: (O - E) / 12 a month
        {DDB, 1200, 0, 1, 2020, 2, 100, 100, 1100},
        {DDB, 1200, 0, 1, 2021, 1, 100, 1200, 0},
        {DDB, 1200, 0, 1, 2021, 2, 0, 1200, 0},
        // a life of two years: one window of 24 months over O - E
        {DDB, 2400, 0, 2, 2020, 4, 100, 300, 2100},
        {DDB, 2400, 0, 2, 2021, 4, 100, 1500, 900},
        {DDB, 2400, 240, 2, 2022, 1, 90, 2160, 240},
    };
    for (const Case& c : cases) {
        const DepreciationMonth m
            = DepreciationEngine::month(Asset(c.method, c.o, c.e, c.u, QDate(2020, 1, 10)), c.year, c.month);
        const std::string at
            = std::to_string(int(c.method)) + " " + std::to_string(c.year) + "-" + std::to_string(c.month);
        EXPECT_NEAR(m.charge, c.c, 0.0001) << at;
        EXPECT_NEAR(m.accumulated, c.a, 0.0001) << at;
        EXPECT_NEAR(m.net, c.n, 0.0001) << at;
    }
}

// Double declining balance with a high residual rate: the Part-free arithmetic would book
// negative charges in the closing window and take the net value below E.
TEST(DepreciationEngine, DoubleDecliningNeverChargesBelowTheResidualValue)
{
    struct Case
    {
        double o, e;
        int u;
    };
    const Case cases[] = {{10000, 4900, 5}, {10000, 5000, 5}, {10000, 9000, 3}, {12000, 0, 5},
        {8000, 100, 10}, {5000, 6000, 5}};
    for (const Case& c : cases) {
        const DepreciationAsset a = Asset(DDB, c.o, c.e, c.u, QDate(2020, 1, 1));
        double before = 0;
        double sum = 0;
        for (int m = 1; m <= c.u * 12 + 3; ++m) {
            const QDate at = QDate(2020, 1, 1).addMonths(m);
            const DepreciationMonth d = DepreciationEngine::month(a, at.year(), at.month());
            const std::string where = std::to_string(c.e) + " month " + std::to_string(m);
            EXPECT_GE(d.charge, 0) << where;
            EXPECT_GE(d.net, std::min(c.e, c.o) - 1e-6) << where;
            EXPECT_NEAR(d.accumulated - before, d.charge, 1e-6) << where;
            EXPECT_NEAR(d.net, c.o - d.accumulated, 1e-6) << where;
            before = d.accumulated;
            sum += d.charge;
        }
        EXPECT_NEAR(sum, std::max(0.0, c.o - c.e), 1e-6) << c.e;
    }
    // The month that reaches E charges what remains: 4000 after the first year, then 200 a
    // month, 5000 at M = 17; M = 18 reaches B = 5100 with 100, not 200; then nothing.
    const DepreciationAsset a = Asset(DDB, 10000, 4900, 5, QDate(2020, 1, 1));
    EXPECT_NEAR(DepreciationEngine::month(a, 2021, 6).charge, 200, 1e-9);
    EXPECT_NEAR(DepreciationEngine::month(a, 2021, 7).charge, 100, 1e-9);
    EXPECT_NEAR(DepreciationEngine::month(a, 2021, 8).charge, 0, 1e-9);
}

TEST(DepreciationEngine, AssetsLeftOutAndAbsurdValues)
{
    using Skip = DepreciationEngine::Skip;
    const QDate d(2020, 1, 1);
    EXPECT_EQ(DepreciationEngine::skipOf(Asset(SL, 100, 0, 0, d)), Skip::NoUsefulLife);
    EXPECT_EQ(DepreciationEngine::skipOf(Asset(DDB, 100, 0, -3, d)), Skip::NoUsefulLife);
    EXPECT_EQ(DepreciationEngine::skipOf(Asset(DepreciationMethod::Other, 100, 0, 0, d)), Skip::None);
    EXPECT_EQ(DepreciationEngine::skipOf(Asset(SL, 100, 0, 5, QDate(1900, 8, 14))), Skip::NoStartDate);
    EXPECT_EQ(DepreciationEngine::skipOf(Asset(SL, 100, 0, 5, QDate())), Skip::NoStartDate);
    EXPECT_EQ(
        DepreciationEngine::skipOf(Asset(DepreciationMethod::None, 100, 0, 5, d)), Skip::NotDepreciated);
    // A left-out asset computes nothing, whatever its life
    const DepreciationMonth none = DepreciationEngine::month(Asset(SYD, 100, 0, 0, d), 2021, 1);
    EXPECT_EQ(none.charge, 0);
    EXPECT_EQ(none.net, 100);

    // A method naming none of the three charges nothing and is written off once its life ends.
    const DepreciationAsset other = Asset(DepreciationMethod::Other, 1000, 100, 1, d);
    EXPECT_EQ(DepreciationEngine::month(other, 2020, 6).accumulated, 0);
    EXPECT_EQ(DepreciationEngine::month(other, 2021, 2).accumulated, 900);

    // Absurd values stay finite: a life of centuries, O below E, a date far ahead or long ago.
    const DepreciationAsset absurd[] = {Asset(DDB, 12000, 0, 500, d), Asset(SYD, 12000, 0, 500, d),
        Asset(SL, 100, 900, 5, d), Asset(DDB, 100, 900, 5, d), Asset(SL, 100, 0, 5, QDate(2999, 1, 1)),
        Asset(DDB, 100, 0, 2000000000, d), Asset(SYD, 1e300, 0, 2000000000, QDate(1902, 1, 1))};
    for (const DepreciationAsset& a : absurd)
        for (int year : {1950, 2021, 2400, 2525}) {
            const DepreciationMonth m = DepreciationEngine::month(a, year, 6);
            EXPECT_TRUE(std::isfinite(m.charge) && std::isfinite(m.accumulated) && std::isfinite(m.net))
                << a.usefulYears << " " << year;
        }
    // O below E is computed as given under straight line: the charge is negative, not hidden.
    EXPECT_NEAR(DepreciationEngine::month(Asset(SL, 100, 700, 5, d), 2020, 2).charge, -10, 1e-9);
}

TEST(DepreciationEngine, TheTwelveMonthsOfACalendarYear)
{
    struct Case
    {
        DepreciationMethod method;
        QDate inUse;
        int year;
        std::array<double, 12> months;
    };
    const Case cases[] = {
        {SL, QDate(2021, 3, 5), 2021, {0, 0, 0, 200, 200, 200, 200, 200, 200, 200, 200, 200}},
        {SL, QDate(2016, 3, 5), 2021, {200, 200, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {DDB, QDate(2021, 3, 5), 2021, {0, 0, 0, 400, 400, 400, 400, 400, 400, 400, 400, 400}},
        {DDB, QDate(2021, 3, 5), 2022, {400, 400, 400, 240, 240, 240, 240, 240, 240, 240, 240, 240}},
    };
    for (const Case& c : cases) {
        std::array<double, 12> got {};
        ASSERT_TRUE(DepreciationEngine::yearCharges(Asset(c.method, 12000, 0, 5, c.inUse), c.year, &got));
        for (size_t k = 0; k < 12; ++k)
            EXPECT_NEAR(got[k], c.months[k], 1e-9) << c.year << " month " << k + 1;
    }
    // Full precision: O = 1000.50 over one year is 83.375 a month, the monthly statistic's charge.
    std::array<double, 12> got {};
    ASSERT_TRUE(DepreciationEngine::yearCharges(Asset(SL, 1000.5, 0, 1, QDate(2020, 12, 1)), 2021, &got));
    EXPECT_DOUBLE_EQ(got[0], 83.375);
    // A method text naming no method has no charges at all.
    EXPECT_FALSE(DepreciationEngine::yearCharges(
        Asset(DepreciationMethod::Other, 12000, 0, 5, QDate(2020, 1, 1)), 2021, &got));
}

TEST(DepreciationEngine, ADisposedAssetCountsBeforeTheMonthOfItsDisposal)
{
    DepreciationAsset a = Asset(SL, 12000, 0, 5, QDate(2020, 1, 1));
    a.disposed = true;
    a.disposedOn = QDate(2021, 6, 15);
    EXPECT_TRUE(DepreciationEngine::countsIn(a, 2021, 5));
    EXPECT_FALSE(DepreciationEngine::countsIn(a, 2021, 6));
    EXPECT_FALSE(DepreciationEngine::countsIn(a, 2022, 1));
    std::array<double, 12> got {};
    ASSERT_TRUE(DepreciationEngine::yearCharges(a, 2021, &got));
    EXPECT_EQ(got[4], 200);
    EXPECT_EQ(got[5], 0);
    a.disposedOn = QDate();
    EXPECT_FALSE(DepreciationEngine::countsIn(a, 2000, 1));
    a.disposed = false;
    EXPECT_TRUE(DepreciationEngine::countsIn(a, 2099, 1));
}
