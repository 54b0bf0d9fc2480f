#include "MonthEdit.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Types text into the field as a person does after selecting it, or with the cursor at its start.
QDate typedOver(const QDate& start, const char* keys, bool selectAll, bool enter = false)
{
    MonthEdit e;
    e.setDate(start);
    e.show();
    e.setFocus();
    QLineEdit* line = e.findChild<QLineEdit*>();
    if (selectAll)
        e.selectAll();
    else
        line->setCursorPosition(0);
    QTest::keyClicks(&e, QString::fromLatin1(keys));
    if (enter)
        QTest::keyClick(&e, Qt::Key_Return);
    EXPECT_TRUE(e.typed().isEmpty()) << keys;
    EXPECT_EQ(e.text(), e.date().toString(QStringLiteral("yyyy-MM"))) << keys;
    return e.date();
}

} // namespace

TEST(MonthEdit, AWholeMonthTypedOverTheFieldReplacesIt)
{
    const QDate start(2027, 1, 28);
    struct Case
    {
        const char* keys;
        bool selectAll;
        bool enter;
        QDate month;
    };
    const Case cases[] = {
        {"2024-06", true, false, QDate(2024, 6, 28)}, {"202406", true, false, QDate(2024, 6, 28)},
        {"2024-06", false, false, QDate(2024, 6, 28)}, // the cursor at the start
        {"2024-6", true, true, QDate(2024, 6, 28)}, // a one-digit month, taken at Enter
        {"2024-13", true, true, start}, // no such month: the field keeps its own
        {"2024", true, true, start}, // no month given
    };
    for (const Case& c : cases)
        EXPECT_EQ(typedOver(start, c.keys, c.selectAll, c.enter), c.month) << c.keys;
    // The day stays within the month typed.
    EXPECT_EQ(typedOver(QDate(2027, 1, 31), "2024-02", true), QDate(2024, 2, 29));
}
