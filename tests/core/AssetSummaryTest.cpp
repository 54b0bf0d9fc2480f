/*
 * Checks the text lines that AssetSummaryLines builds from an asset row, without a database. A
 * QVariantMap plays the row and summaryOf turns it into the field lookup the function asks for;
 * most tests take fullRow, change a few columns and compare the resulting lines. Order, date
 * threshold, number formats and NULL handling are covered.
 */
#include "AssetSummary.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

// The summary of a row given as column values; absent columns read as NULL.
QStringList summaryOf(const QVariantMap& row)
{
    // QVariantMap::value gives an invalid QVariant for an absent key, so an empty map acts as a
    // row of NULLs.
    return AssetSummaryLines([&](const QString& field) { return row.value(field); });
}

QVariantMap fullRow()
{
    return {{"F_code", "ZC-0001"}, {"F_name", "联想台式机"}, {"F_type", "\\\\办公设备\\电脑"},
        {"F_spec", "M720"}, {"F_factory", "联想"}, {"F_GBcode", "4010104"}, {"F_memo1", "i5/8G"},
        {"F_buildDate", QDate(2018, 6, 1)}, {"F_useDept", "财务部"}, {"F_useState", "在用"},
        {"F_address", "三楼301"}, {"F_amount", 1234.5}, {"F_unit", "台"}, {"F_OriginValue", 4999.5},
        {"F_addType", "购入"}, {"F_begDate", QDateTime(QDate(2019, 1, 2), QTime(0, 0))},
        {"F_endValue", 1234.567}, {"F_method", "平均年限法"}, {"F_useYears", 5}, {"F_user", "张三"}};
}

} // namespace

TEST(AssetSummary, FullRowGivesEveryLineInOrder)
{
    // The leading empty line and 19 labelled ones make 20. The amount 1234.5 is grouped and joined
    // to its unit, the original value 4999.5 is shown plainly, and 1234.567 is rounded to two
    // decimals.
    const QStringList expected
        = {"", "  资产编号:ZC-0001", "  资产名称:联想台式机", "  类    型:\\\\办公设备\\电脑",
            "  规格型号:M720", "  制造厂家:联想", "  国标编号:4010104", "  详细配置:i5/8G",
            "  出厂日期:2018-06-01", "  使用部门:财务部", "  使用情况:在用", "  存放地点:三楼301",
            "  数    量:1,234.5台", "  原    值:4999.5", "  增加方式:购入", "  入帐日期:2019-01-02",
            "  净 残 值:￥1,234.57", "  折旧方法:平均年限法", "  使用年限:5", "  保 管 员:张三"};
    EXPECT_EQ(summaryOf(fullRow()), expected);
}

TEST(AssetSummary, DatesNeedToBeLaterThanTheThreshold)
{
    struct Case
    {
        QVariant value;
        QString shown; // empty: the line is left out
    };
    // SQLite hands dates back as text, PostgreSQL as date values.
    const Case cases[] = {{QDate(1901, 8, 14), ""}, {QStringLiteral("1901-08-14 00:00:00"), ""},
        {QDate(1900, 8, 14), ""}, {QDate(1850, 1, 1), ""}, {QVariant(), ""},
        {QDate(1901, 8, 15), "1901-08-15"}, {QStringLiteral("2020-02-29 00:00:00"), "2020-02-29"}};
    // The threshold day 1901-08-14 is left out, given as a date or as text, and the next day is
    // shown.
    for (const Case& c : cases) {
        QVariantMap row = fullRow();
        row["F_buildDate"] = c.value;
        row["F_begDate"] = c.value;
        const QStringList lines = summaryOf(row);
        // indexOf with a regular expression needs the whole string to match, hence the .* after
        // the label.
        const int build = lines.indexOf(QRegularExpression("^  出厂日期:.*"));
        const int booked = lines.indexOf(QRegularExpression("^  入帐日期:.*"));
        if (c.shown.isEmpty()) {
            EXPECT_EQ(build, -1) << c.value.toString().toStdString();
            EXPECT_EQ(booked, -1) << c.value.toString().toStdString();
            // Both date lines drop out: 20 - 2 = 18.
            EXPECT_EQ(lines.size(), 18);
        } else {
            ASSERT_EQ(lines.size(), 20);
            EXPECT_EQ(lines.value(8), "  出厂日期:" + c.shown);
            EXPECT_EQ(lines.value(15), "  入帐日期:" + c.shown);
        }
    }
}

TEST(AssetSummary, NegativeNumbersUseTheNegativeSections)
{
    QVariantMap row = fullRow();
    // -2.125 is exact in binary, so this tests a true half, which is rounded away from zero to
    // -2.13.
    row["F_amount"] = -2.125;
    row["F_endValue"] = -9876.5;
    const QStringList lines = summaryOf(row);
    EXPECT_TRUE(lines.contains("  数    量:-2.13台"));
    EXPECT_TRUE(lines.contains("  净 残 值:-￥9,876.50"));
}

TEST(AssetSummary, NullsShowAsEmptyText)
{
    const QStringList expected
        = {"", "  资产编号:", "  资产名称:", "  类    型:", "  规格型号:", "  制造厂家:", "  国标编号:",
            "  详细配置:", "  使用部门:", "  使用情况:", "  存放地点:", "  数    量:", "  原    值:",
            "  增加方式:", "  净 残 值:", "  折旧方法:", "  使用年限:", "  保 管 员:"};
    // The labels stay with nothing after them and only the two date lines go, which leaves 18.
    EXPECT_EQ(summaryOf({}), expected);

    QVariantMap row = fullRow();
    row["F_amount"] = QVariant();
    EXPECT_TRUE(summaryOf(row).contains("  数    量:台")) << "an unknown quantity is not shown as 0";
}
