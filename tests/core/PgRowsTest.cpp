#include "PgRows.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(PgRows, NumbersEachPlaceholderOutsideLiteralsQuotedNamesAndCasts)
{
    struct Case
    {
        const char* sql;
        const char* numbered;
        QStringList names;
    };
    const QList<Case> cases = {
        {"select 1", "select 1", {}},
        {"where a = :a and b = :b_2 or c = :a", "where a = $1 and b = $2 or c = $3", {"a", "b_2", "a"}},
        {"select ':a', \":b\", x::text, :c::int", "select ':a', \":b\", x::text, $1::int", {"c"}},
        {"select 'it''s :x' || :y", "select 'it''s :x' || $1", {"y"}},
        {"select :", "select :", {}},
        {"select :中", "select :中", {}},
    };
    for (const Case& c : cases) {
        QStringList names;
        EXPECT_EQ(PgRows::Numbered(QString::fromUtf8(c.sql), &names), QString::fromUtf8(c.numbered)) << c.sql;
        EXPECT_EQ(names, c.names) << c.sql;
    }
}

class PgRowsTest : public DbTest
{
protected:
    // The rows of the statement as text, "-" for NULL, the values of a row joined by "|".
    QStringList read(const QString& sql, const SqlParams& params, bool* ok)
    {
        QStringList rows;
        *ok = t.dm().readTextRows(sql, params, [&rows](const PgRows::Value* v, int count) {
            QStringList values;
            for (int c = 0; c < count; ++c)
                values << (v[c].null ? QStringLiteral("-") : QString::fromUtf8(v[c].data, v[c].size));
            rows << values.join(QLatin1Char('|'));
        });
        return rows;
    }

    ScriptedHost host;
};

// Every kind of value bound by name, some names used twice, beside literals and casts that look
// like placeholders; and the same rows while another statement still has rows to give.
TEST_P(PgRowsTest, ReadsEveryRowAsTheServersTextWithItsValuesBound)
{
    const QStringList names = {"O'Brien:x", "a|b", QStringLiteral("财务部"), ""};
    for (const QString& n : names)
        ASSERT_TRUE(t.dm().ExecSql("insert into t_code (F_name, F_type) values (:n, 'r')", {{"n", n}}));
    ASSERT_TRUE(t.dm().ExecSql("insert into t_code (F_name, F_type) values (NULL, 'r')"));
    const QString sql = "select cast(F_name as text), cast(:num as text), ':no' from t_code "
                        "where F_type = :type and (F_name is null or F_name <> :skip)";
    const SqlParams params {{"type", "r"}, {"skip", "a|b"}, {"num", 42}};
    const QStringList want = {QStringLiteral("-|42|:no"), QStringLiteral("O'Brien:x|42|:no"),
        QStringLiteral("|42|:no"), QStringLiteral("财务部|42|:no")};
    bool ok = false;
    QStringList rows = read(sql, params, &ok);
    ASSERT_TRUE(ok) << t.dm().lastError().toStdString();
    rows.sort();
    EXPECT_EQ(rows, want);

    QSqlQuery other(t.db());
    other.setForwardOnly(true);
    ASSERT_TRUE(other.exec("select F_code from Limits"));
    ASSERT_TRUE(other.next());
    rows = read(sql, params, &ok);
    ASSERT_TRUE(ok) << t.dm().lastError().toStdString();
    rows.sort();
    EXPECT_EQ(rows, want);

    // A NULL bound, and a name the statement does not use.
    rows = read(
        "select cast(:v as text), cast(:w as text)", {{"v", QVariant()}, {"w", 2.5}, {"unused", 1}}, &ok);
    ASSERT_TRUE(ok) << t.dm().lastError().toStdString();
    EXPECT_EQ(rows, QStringList({"-|2.5"}));
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(PgRowsTest, AFailedStatementIsAFailureWithTheServersText)
{
    bool ok = true;
    EXPECT_TRUE(read("select F_nope from no_such_table where F_ID = :k", {{"k", 1}}, &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(t.dm().lastError().contains("no_such_table")) << t.dm().lastError().toStdString();
    // The connection is still good for the next statement.
    EXPECT_EQ(read("select 1", {}, &ok), QStringList({"1"}));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(host.messages.isEmpty());
}

QX_INSTANTIATE_ENGINES(PgRowsTest);
