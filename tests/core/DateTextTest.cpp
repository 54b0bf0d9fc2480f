/*
 * Checks how dates turn into display and report text, and which values count as no date and show
 * as blank.
 */
#include "DateText.h"

#include <QDateTime>
#include <gtest/gtest.h>

TEST(DateText, ListsShowDatesFromTheThresholdOn)
{
    struct Case
    {
        QVariant value;
        const char* display;
    };
    // The threshold 1901-08-14 is itself shown, while the day before is blank. Texts are read as
    // dates and follow the same rule, a time part is dropped, and null or unreadable values give
    // "".
    const Case cases[] = {
        {QDate(1900, 8, 14), ""},
        {QDate(1901, 8, 13), ""},
        {QDate(1901, 8, 14), "1901-08-14"},
        {QDateTime(QDate(2024, 3, 1), QTime(0, 0)), "2024-03-01"},
        {QStringLiteral("2024-03-01 10:20:30"), "2024-03-01"},
        {QStringLiteral("1900-08-14"), ""},
        {QVariant(), ""},
        {QVariant(QMetaType(QMetaType::QDate)), ""},
        {QStringLiteral("not a date"), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateText::Display(c.value), c.display) << c.value.toString().toStdString();
    // The summary needs a date strictly later than the threshold.
    EXPECT_FALSE(DateText::LaterThanThreshold(QDate(1901, 8, 14)));
    // Here the threshold day itself does not count, unlike in the lists above.
    EXPECT_TRUE(DateText::LaterThanThreshold(QDate(1901, 8, 15)));
    EXPECT_EQ(DateText::ReportText(QDate(2026, 1, 5)), QStringLiteral("2026年01月05日"));
}
