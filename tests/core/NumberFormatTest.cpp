#include "NumberFormat.h"
#include "DateRangeText.h"

#include <gtest/gtest.h>

namespace {

struct Shown
{
    const char* pattern;
    double value;
    const char* text;
};

// What an operator expects to read for the patterns of the stored layouts and custom settings.
const Shown kShown[] = {
    {"0.##", 5, "5"},
    {"0.##", 1.234, "1.23"},
    {"0.##", 1.235, "1.24"},
    {"0.##", -2.5, "-2.5"},
    {"0.##", -0.001, "0"},
    {"0.###", 0.0005, "0.001"},
    {"0.", 12.5, "13"},
    {"0.", 12.4, "12"},
    {",0", 1234567, "1,234,567"},
    {",0", 999.5, "1,000"},
    {",0", 12345678901234, "12,345,678,901,234"},
    {"#,##0.00", 1234.5, "1,234.50"},
    {"￥,0.", 1000, "￥1,000"},
    {"￥,0.00", 2.675, "￥2.68"},
    {"￥,0.00", -5, "-￥5.00"},
    {"￥,0.00##;-￥,0.00##", 1234567.5, "￥1,234,567.50"},
    {"￥,0.00##;-￥,0.00##", -1234.56789, "-￥1,234.5679"},
    {"￥,0.00##;-￥,0.00##", 0, "￥0.00"},
    {"￥,0.00;-￥,0.00", -0.004, "￥0.00"},
    {"0.00;(0.00)", -3.1, "(3.10)"},
    {"0.00;(0.00);零", 0, "零"},
    {"0.00;;零", -1, "-1.00"},
    {"0.00'元'", 3, "3.00元"},
    {"\"No.\"000", 7, "No.007"},
    {"000-000", 12345, "012-345"},
    {"#.##", 0.5, ".5"},
    {"", 2.50, "2.5"},
    {"", -0.0, "0"},
};

// Turns each row of the table into a test of its own, so one failing pattern does not hide the
// others.
class NumberFormatShown : public ::testing::TestWithParam<Shown>
{
};

} // namespace

TEST_P(NumberFormatShown, ReadsAsTheOperatorExpects)
{
    const Shown& c = GetParam();
    // Halves round away from zero as the decimal is written: 2.675 gives 2.68 although its binary
    // value lies slightly below. A value that rounds to zero loses its sign, so -0.004 shows
    // ￥0.00. An empty negative section falls back to the first one with a minus: -1 under
    // "0.00;;零" gives -1.00.
    EXPECT_EQ(NumberFormat(QString::fromUtf8(c.pattern)).format(c.value), QString::fromUtf8(c.text))
        << c.pattern << " " << c.value;
}

INSTANTIATE_TEST_SUITE_P(Patterns, NumberFormatShown, ::testing::ValuesIn(kShown));

TEST(NumberFormat, TranslatesIntoSpreadsheetFormats)
{
    struct Case
    {
        const char* pattern;
        bool integral;
        const char* excel;
    };
    // For whole-number columns the optional decimals go ("0.##" becomes "0") while fixed ones
    // stay. A leading comma becomes the grouping "#,##0", literal text is put in quotes, and "nn"
    // for minutes becomes "mm".
    const Case cases[] = {
        {"", false, "@"},
        {"0.##", false, "0.##"},
        {"0.##", true, "0"},
        {"0.", false, "0"},
        {",0", false, "#,##0"},
        {"￥,0.00", true, "\"￥\"#,##0.00"},
        {"￥,0.00##;-￥,0.00##", false, "\"￥\"#,##0.00##;\"-￥\"#,##0.00##"},
        {"0.00;;零", false, "0.00;-0.00;\"零\""},
        {"yyyy-MM-dd", false, "yyyy-mm-dd"},
        {"yyyy-MM-dd hh:nn", false, "yyyy-mm-dd hh:mm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            NumberFormat(QString::fromUtf8(c.pattern)).excelFormat(c.integral), QString::fromUtf8(c.excel))
            << c.pattern;
    EXPECT_TRUE(NumberFormat("0.##").hasOptionalDecimalsOnly());
    EXPECT_FALSE(NumberFormat("￥,0.00##").hasOptionalDecimalsOnly());
}

// A value where 0 means "not given": zero is blank, everything else as the pattern shows it,
// on screen and in the spreadsheet.
TEST(NumberFormat, ABlankingZeroPatternShowsZeroAsNothing)
{
    const Shown cases[] = {
        {"￥,0.00", 0, ""},
        {"￥,0.00", 0.001, ""},
        {"￥,0.00", 1234.5, "￥1,234.50"},
        {"￥,0.00", -5, "-￥5.00"},
        {"￥,0.00;(￥,0.00)", -5, "(￥5.00)"},
        {"0.00;;零", 0, ""},
        {"0.##", 2, "2"},
        {"", 0, ""},
        {"", 2.5, "2.5"},
    };
    for (const Shown& c : cases)
        EXPECT_EQ(NumberFormat(NumberFormat::blankingZero(QString::fromUtf8(c.pattern))).format(c.value),
            QString::fromUtf8(c.text))
            << c.pattern << " " << c.value;
    // An empty zero section hides zeros in a spreadsheet as well.
    EXPECT_EQ(NumberFormat(NumberFormat::blankingZero("0.##")).excelFormat(), "0.##;-0.##;");
}

TEST(NumberFormat, DatePatternsFormatDates)
{
    const QDateTime t(QDate(2012, 3, 1), QTime(14, 5, 9));
    EXPECT_TRUE(NumberFormat("yyyy-MM-dd").isDate());
    EXPECT_FALSE(NumberFormat("0.##").isDate());
    EXPECT_EQ(NumberFormat("yyyy-MM-dd").formatDate(t), "2012-03-01");
    // "mm" is read by its place: the month after the year, the minutes after "hh".
    EXPECT_EQ(NumberFormat(QStringLiteral("yyyy年mm月dd日 hh:mm")).formatDate(t),
        QStringLiteral("2012年03月01日 14:05"));
    // Single letters print without a leading zero, so March 1st gives 3/1.
    EXPECT_EQ(NumberFormat("yy/m/d hh:nn:ss").formatDate(t), "12/3/1 14:05:09");
}

TEST(DateRangeText, NamesBothEndsOrTheOpenOnes)
{
    EXPECT_EQ(DateRangeText(QDate(2012, 3, 1), true, QDate(2012, 3, 31), true, QStringLiteral("出厂")),
        QStringLiteral("出厂日期：自 2012年03月01日 至 2012年03月31日"));
    // With its flag off an end is named by a fixed phrase and its date is ignored; a blank caption
    // falls back to 统计.
    EXPECT_EQ(DateRangeText(QDate(2012, 3, 1), false, QDate(2012, 3, 31), false, QStringLiteral("  ")),
        QStringLiteral("统计日期：自 启用系统 至 记帐最后一天"));
}
