/*
 * Checks, with tables of cases, how text and spreadsheet cells become typed values. Two tests call
 * the number and date parsers directly; the third sends whole cells through convert, which answers
 * with a value or with a reason in Chinese. An invalid value with an empty reason is a legal
 * result too: it stands for a blank cell.
 */
#include "ImportConversion.h"

#include <gtest/gtest.h>

using namespace ImportConversion;

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(ImportConversionTest, NumbersFromText)
{
    // Commas pass when they part groups of three, so "1,234,567.89" is a number while "12,34" and
    // "1,2345" are not. A sign may stand on either side of the currency mark, but a unit after the
    // digits is refused.
    struct Case
    {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"1234.5", 1234.5}, {"1,234,567.89", 1234567.89}, {"¥1,200", 1200}, {"￥ 35.5", 35.5},
        {"$12", 12}, {"-￥8", -8}, {"￥-8", -8}, {"１２３．５", 123.5}, {"  42  ", 42}, {"1e3", 1000},
        {"+7", 7}, {".5", 0.5}, {"12,34", std::nullopt}, {"1,2345", std::nullopt}, {"12元", std::nullopt},
        {"abc", std::nullopt}, {"", std::nullopt}, {"1.2.3", std::nullopt}, {"--1", std::nullopt},
        {"nan", std::nullopt}, {"inf", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(parseNumber(u(c.text)), c.value) << c.text;
}

TEST(ImportConversionTest, DatesFromTextAndSerials)
{
    struct Case
    {
        const char* text;
        QDate date;
    } cases[] = {{"2012-03-05", {2012, 3, 5}}, {"2012/3/5", {2012, 3, 5}}, {"2012.3.5", {2012, 3, 5}},
        {"2012年3月5日", {2012, 3, 5}}, {"２０１２年３月５日", {2012, 3, 5}},
        {"2012-3-5 14:30", {2012, 3, 5}}, {"2012-03-05 14:30:00", {2012, 3, 5}}, {"2012-02-30", {}},
        {"2012-13-01", {}}, {"12/3/5", {}}, {"2012年3月", {}}, {"昨天", {}}, {"40973", {}}};
    for (const Case& c : cases) {
        // A refused text becomes a null QDate here, so the cases with {} expect no date. The text
        // "40973" is among them, although the same value passed as a number to serialDate is a
        // day.
        const std::optional<QDate> d = parseDate(u(c.text));
        EXPECT_EQ(d.value_or(QDate()), c.date) << c.text;
    }
    EXPECT_EQ(serialDate(40973), QDate(2012, 3, 5));
    // Serials count a 29 February 1900 that did not exist: 59 is 31 + 28 days, 60 is the false
    // day, and 61 is 1 March, really the 60th day of that year.
    EXPECT_EQ(serialDate(61), QDate(1900, 3, 1));
    EXPECT_EQ(serialDate(59), QDate(1900, 2, 28));
    EXPECT_EQ(serialDate(1), QDate(1900, 1, 1));
    EXPECT_EQ(serialDate(60), std::nullopt) << "the 29th of February 1900 never was";
    EXPECT_EQ(serialDate(0), std::nullopt);
    // Three million days after 1900 lie beyond the year 9999.
    EXPECT_EQ(serialDate(3e6), std::nullopt);
}

TEST(ImportConversionTest, CellsForEachColumnType)
{
    // The time is there to show the difference between targets: a text column keeps 08:00:00, a
    // DateTime column expects the bare day.
    const SheetCell dateCell = SheetCell::ofDate(QDateTime(QDate(2015, 6, 30), QTime(8, 0)));
    struct Case
    {
        SheetCell cell;
        ColumnType type;
        // Limit in characters for the Text cases; the other types pass 0. Six characters against a
        // limit of 5 are refused, not cut.
        int length;
        QVariant value;
        const char* reason;
    } cases[] = {
        {SheetCell::ofNumber(1001), ColumnType::Text, 50, u("1001"), ""},
        {SheetCell::ofNumber(0.1), ColumnType::Text, 50, u("0.1"), ""},
        {SheetCell::ofText(u("  台式机 ")), ColumnType::Text, 50, u("台式机"), ""},
        {SheetCell::ofText(u("一二三四五六")), ColumnType::Text, 5, {}, "超过 5 个字符"},
        {dateCell, ColumnType::Text, 50, u("2015-06-30 08:00:00"), ""},
        {SheetCell::ofText(u("1,200.50")), ColumnType::Float, 0, 1200.5, ""},
        {SheetCell::ofText(u("一千")), ColumnType::Float, 0, {}, "不是数字"},
        {dateCell, ColumnType::Float, 0, {}, "不是数字"},
        {SheetCell::ofNumber(5), ColumnType::Int, 0, 5, ""},
        {SheetCell::ofText(u("５")), ColumnType::Int, 0, 5, ""},
        {SheetCell::ofNumber(5.5), ColumnType::Int, 0, {}, "不是整数"},
        {dateCell, ColumnType::DateTime, 0, QDate(2015, 6, 30), ""},
        {SheetCell::ofNumber(40973), ColumnType::DateTime, 0, QDate(2012, 3, 5), ""},
        {SheetCell::ofText(u("2012年3月5日")), ColumnType::DateTime, 0, QDate(2012, 3, 5), ""},
        {SheetCell::ofText(u("三月")), ColumnType::DateTime, 0, {}, "不是日期"},
        {SheetCell::ofBool(true), ColumnType::Bit, 0, true, ""},
        {SheetCell::ofText(u("否")), ColumnType::Bit, 0, false, ""},
        {SheetCell::ofText(u("也许")), ColumnType::Bit, 0, {}, "应为 是/否"},
        {SheetCell::ofError(u("#DIV/0!")), ColumnType::Float, 0, {}, "单元格是错误值 #DIV/0!"},
        {SheetCell::ofError(u("#N/A")), ColumnType::Text, 50, {}, "单元格是错误值 #N/A"},
        {SheetCell(), ColumnType::Float, 0, {}, ""},
        {SheetCell::ofText(u("　")), ColumnType::DateTime, 0, {}, ""},
    };
    for (const Case& c : cases) {
        const Result r = convert(c.cell, c.type, c.length);
        EXPECT_EQ(r.reason, u(c.reason)) << c.cell.display().toStdString();
        EXPECT_EQ(r.value, c.value) << c.cell.display().toStdString();
    }
}
