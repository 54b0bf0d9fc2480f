/*
 * Feeds values to SortRanks and checks the integer ranks it gives them, then checks how the rank
 * columns of several sort keys are joined into one 64-bit number per row. The single-column tests
 * go through ranksOf and either compare ranks directly or let ordered read the values back in rank
 * order. The last test starts from ready-made ranks and holds combine against a plain comparison,
 * column by column, of each pair of rows.
 */
#include "SortRanks.h"

#include <QDateTime>
#include <QList>
#include <gtest/gtest.h>

namespace {

// The ranks come back in the order of adding, so result[i] belongs to values[i]; ordered and the
// rank-sharing test both index on that.
std::vector<quint32> ranksOf(bool textColumn, const QVariantList& values)
{
    SortRanks column(textColumn);
    for (const QVariant& v : values)
        column.add(v);
    return column.ranks();
}

// The values read back in the order their ranks give (equal ranks in the order added).
QVariantList ordered(bool textColumn, const QVariantList& values)
{
    const std::vector<quint32> ranks = ranksOf(textColumn, values);
    std::vector<size_t> order(values.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indexes rather than values, so the QVariants need no comparison of their own. The sort
    // must be stable: "Apple" and "apple" share a rank in a text column, and the expected lists
    // rely on the one added first staying first.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ranks[a] < ranks[b]; });
    QVariantList out;
    for (const size_t i : order)
        out << values[qsizetype(i)];
    return out;
}

} // namespace

TEST(SortRanks, OrdersNullThenNumbersThenTextsThenBytes)
{
    // Null comes in two forms, an invalid QVariant and a null of type Double. Read as a number,
    // the typed null would be 0 and land between -2.5 and 2 instead of at the front.
    const QVariantList values = {QByteArray("\x01"), QStringLiteral("b"), 10, QVariant(), -2.5, 2,
        QStringLiteral("A"), QVariant(QMetaType(QMetaType::Double))};
    const QVariantList expected = {QVariant(), QVariant(QMetaType(QMetaType::Double)), -2.5, 2, 10,
        QStringLiteral("A"), QStringLiteral("b"), QByteArray("\x01")};
    EXPECT_EQ(ordered(false, values), expected);
}

TEST(SortRanks, DatesAndTimesSortInTimeOrder)
{
    // PostgreSQL hands dates and times over as such, SQLite as ISO text.
    const QVariantList values
        = {QDate(2024, 10, 1), QDate(2024, 9, 30), QVariant(QMetaType(QMetaType::QDate)), QDate(1900, 8, 14)};
    const QVariantList expected
        = {QVariant(QMetaType(QMetaType::QDate)), QDate(1900, 8, 14), QDate(2024, 9, 30), QDate(2024, 10, 1)};
    EXPECT_EQ(ordered(false, values), expected);
    // The date weighs before the time of day: 23:00 on 31 December comes ahead of 09:59:59 on 2
    // January.
    const QVariantList times = {QDateTime(QDate(2024, 1, 2), QTime(10, 0)),
        QDateTime(QDate(2024, 1, 2), QTime(9, 59, 59)), QDateTime(QDate(2023, 12, 31), QTime(23, 0))};
    const QVariantList inOrder = {times[2], times[1], times[0]};
    EXPECT_EQ(ordered(false, times), inOrder);
}

TEST(SortRanks, TextColumnsSortByPinyinWithoutRegardToCase)
{
    struct Case
    {
        QStringList values;
        QStringList expected;
    };
    // 重庆 belongs under chong; its first character can also be read zhong, which would put it last.
    // In the third case accents weigh less than length: "aoz", "ÄÖZ" and "äöz" stay together, and
    // "AOZ1" follows because of its extra character.
    const QList<Case> cases = {
        {{"上海", "重庆", "北京", "天津", "西安"}, {"北京", "重庆", "上海", "天津", "西安"}},
        {{"banana", "Apple", "电脑", "apple"}, {"电脑", "Apple", "apple", "banana"}},
        {{"ÄÖZ", "aoz", "äöz", "AOZ1"}, {"aoz", "ÄÖZ", "äöz", "AOZ1"}},
    };
    for (const Case& c : cases) {
        QVariantList values;
        for (const QString& v : c.values)
            values << v;
        QStringList got;
        for (const QVariant& v : ordered(true, values))
            got << v.toString();
        EXPECT_EQ(got, c.expected) << c.values.join(' ').toStdString();
    }
}

TEST(SortRanks, ValuesEqualInTheirColumnsOrderShareARank)
{
    // Case never tells texts apart in a text column; numbers that are equal are one value
    // whatever type the driver gave them.
    std::vector<quint32> r
        = ranksOf(true, {QStringLiteral("Dell"), QStringLiteral("DELL"), QStringLiteral("dell")});
    EXPECT_EQ(r[0], r[1]);
    EXPECT_EQ(r[1], r[2]);
    r = ranksOf(false, {2, 2.0, qlonglong(2), 3});
    EXPECT_EQ(r[0], r[1]);
    EXPECT_EQ(r[1], r[2]);
    EXPECT_LT(r[2], r[3]);
    // Elsewhere only A-Z are folded, as SQLite's NOCASE does.
    r = ranksOf(
        false, {QStringLiteral("ABC"), QStringLiteral("abc"), QStringLiteral("ÄBC"), QStringLiteral("äbc")});
    EXPECT_EQ(r[0], r[1]);
    EXPECT_NE(r[2], r[3]);
}

TEST(SortRanks, TextsInATextColumnIncludeItsNumbers)
{
    // A text column orders what it holds as text: "10" before "9".
    const QVariantList values = {9, QStringLiteral("10"), QVariant(), QStringLiteral("a")};
    // Only the ranking treats 9 as text; the list read back still holds the number.
    const QVariantList expected = {QVariant(), QStringLiteral("10"), 9, QStringLiteral("a")};
    EXPECT_EQ(ordered(true, values), expected);
}

TEST(SortRanks, CombinedNumbersOrderRowsAsTheirColumnsDo)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<quint32>> columns;
        std::vector<bool> descending;
    };
    // Ranks as large as a column can have, so that three of them fill more than 64 bits.
    const quint32 big = 0xFFFFFFF0u;
    // In "second descending", rows 0 (1, 5) and 1 (1, 7) tie in the first column, so the larger
    // second rank goes first. The full order is row 3, 1, 0, 2.
    const QList<Case> cases = {
        {"one column", {{3, 1, 2, 1}}, {false}},
        {"second descending", {{1, 1, 2, 0}, {5, 7, 1, 9}}, {false, true}},
        {"more bits than fit", {{big, 1, big, 1, 7}, {2, big, 2, 0, 7}, {big, 4, big - 1, 8, 7}},
            {false, true, false}},
        {"first descending, all ties", {{4, 4, 4}, {0, 0, 0}}, {true, false}},
    };
    for (const Case& c : cases) {
        // Passing a copy keeps the case's own columns unchanged as the reference for the
        // comparison below, whatever combine does with its argument.
        std::vector<std::vector<quint32>> columns = c.columns;
        const std::vector<quint64> combined = SortRanks::combine(columns, c.descending);
        const size_t rows = c.columns[0].size();
        ASSERT_EQ(combined.size(), rows) << c.what;
        for (size_t a = 0; a < rows; ++a)
            for (size_t b = 0; b < rows; ++b) {
                int expected = 0;
                // The first column in which the two rows differ decides, and later ones are not
                // looked at. With 5 against 7 in a descending column, (x < y) equals the flag, so
                // the result is 1 and row a comes after row b.
                for (size_t k = 0; k < c.columns.size() && expected == 0; ++k) {
                    const quint32 x = c.columns[k][a], y = c.columns[k][b];
                    if (x != y)
                        expected = (x < y) != c.descending[k] ? -1 : 1;
                }
                // Just the sign is compared, since the combined numbers matter by their order
                // alone. Rows that tie in each column must get equal numbers, which the last case
                // checks with three identical rows.
                const int got = combined[a] < combined[b] ? -1 : combined[a] > combined[b] ? 1 : 0;
                EXPECT_EQ(got, expected) << c.what << " rows " << a << ", " << b;
            }
    }
}
