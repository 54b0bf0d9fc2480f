/*
 * Checks the SQL conditions and parameters that a date range adds to a statement. The same dates
 * are stored in a date column and as text in the work log, and every range must list the same
 * codes from both. A last test needs no database and looks at the exact SQL and parameter values.
 */
#include "DateRangeFilter.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Text that is not an ISO date gives an invalid QDate.
QDate day(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

} // namespace

class DateRangeFilterTest : public DbTest
{
protected:
    // The codes a range lists, from a date column of the assets and from the text dates of the log.
    QStringList listed(const DateRangeFilter& range, const QString& table, const QString& column)
    {
        // Each table keeps the row's code in a different column.
        const QString key = table == "LogREC" ? "F_OperType" : "F_code";
        // The always-true condition lets the filter append " and ..." clauses, or nothing at all,
        // and still leave valid SQL.
        QString sql = "select " + key + " from " + table + " where (1=1)";
        SqlParams params;
        range.addTo(&sql, &params, column, "Day");
        // Every ticked date in these cases lies in 2012, so "20" in the statement would mean that
        // a date was written into it.
        EXPECT_FALSE(sql.contains("20")) << "dates are parameters: " << sql.toStdString();
        bool ok = false;
        const QStringList out = t.dm().ComboItems(sql + " order by " + key, params, &ok);
        EXPECT_TRUE(ok) << sql.toStdString();
        return out;
    }

    ScriptedHost host;
};

TEST_P(DateRangeFilterTest, TickedEndsBoundWholeDaysOnDateAndTextColumns)
{
    struct Row
    {
        const char* code;
        QVariant date;
    };
    // D3 is the last second of 15 March and D4 the following midnight, one on each side of a
    // to-day of 15 March. D5 has no date.
    const Row rows[] = {
        {"D0", QDate(1900, 8, 14)},
        {"D1", QDate(2012, 2, 29)},
        {"D2", QDate(2012, 3, 1)},
        {"D3", QDateTime(QDate(2012, 3, 15), QTime(23, 59, 59))},
        {"D4", QDate(2012, 3, 16)},
        {"D5", QVariant()},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(t.dm().ExecSql(
            "insert into t_assets (F_code, F_delDate) values (:c, :d)", {{"c", r.code}, {"d", r.date}}));
        // The work log keeps its dates as "yyyy-MM-dd" text.
        const QString text = r.date.isNull() ? QString() : r.date.toDate().toString("yyyy-MM-dd");
        // D5 is stored as NULL, not as empty text, which sorts before any date and would be listed
        // when only the to-end is ticked. D3 loses its time here and becomes "2012-03-15".
        ASSERT_TRUE(t.dm().ExecSql("insert into LogREC (F_OperType, F_OperDate) values (:c, :d)",
            {{"c", r.code}, {"d", r.date.isNull() ? QVariant() : QVariant(text)}}));
    }

    struct Case
    {
        const char* label;
        DateRangeFilter range;
        QStringList rows;
    };
    // The to-day is included by comparing with the day after: up to 15 March means before 16
    // March, which takes D3 and leaves D4 out. An unticked end is ignored although it carries a
    // date. D5 is listed only when no condition is added, because a comparison with NULL is never
    // true.
    const Case cases[] = {
        {"both ends, the to-day whole", {true, day("2012-03-01"), true, day("2012-03-15")}, {"D2", "D3"}},
        {"one day", {true, day("2012-03-15"), true, day("2012-03-15")}, {"D3"}},
        {"from only", {true, day("2012-03-01"), false, day("2012-03-15")}, {"D2", "D3", "D4"}},
        {"to only", {false, day("2012-03-01"), true, day("2012-02-29")}, {"D0", "D1"}},
        {"neither end", {false, day("2012-03-01"), false, day("2012-03-15")},
            {"D0", "D1", "D2", "D3", "D4", "D5"}},
        {"a ticked end without a date", {true, QDate(), true, QDate()}, {"D0", "D1", "D2", "D3", "D4", "D5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(listed(c.range, "t_assets", "F_delDate"), c.rows);
        EXPECT_EQ(listed(c.range, "LogREC", "F_OperDate"), c.rows);
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST(DateRangeFilter, NamesItsParametersAfterTheGivenName)
{
    QString sql;
    SqlParams params;
    DateRangeFilter {true, day("2012-03-01"), true, day("2012-03-31")}.addTo(
        &sql, &params, "x.F_date", "Send");
    // Each end becomes one condition with its own parameter, so a different name lets several
    // ranges share a statement. The day after 31 March carries into the next month, giving
    // "2012-04-01" as the excluded end.
    EXPECT_EQ(sql, " and x.F_date >= :SendFrom and x.F_date < :SendTo");
    EXPECT_EQ(params, SqlParams({{"SendFrom", "2012-03-01"}, {"SendTo", "2012-04-01"}}));
}

QX_INSTANTIATE_ENGINES(DateRangeFilterTest);
