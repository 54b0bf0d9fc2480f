/*
 * Checks how SQL written in SQL Server style is turned into SQLite and PostgreSQL text, first by
 * comparing strings and then by running statements on a database. The string tests build one
 * Dialect per engine and compare its output with exact expected text, so spacing and parentheses
 * count too. The engine tests send the same idioms through the DataServices of a TestDb and check
 * that the answers, not the wording, agree between engines.
 */
#include "Dialect.h"
#include "TestDb.h"

#include <QDate>
#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(Dialect, TranslatesSqlServerIdiomsOutsideLiterals)
{
    const Dialect lite(Engine::SQLite), pg(Engine::PostgreSQL);
    // One input with the exact text expected for each engine. The two outputs differ where an
    // engine lacks a form: Right(F_code, 3) stays as it is for PostgreSQL but becomes
    // substr(F_code, -( 3)) for SQLite, where a negative start counts from the end.
    struct Case
    {
        const char* in;
        const char* sqlite;
        const char* postgres;
    };
    // Nested calls are rewritten at each level: Left(a,(5)) becomes substr(a, 1, (5)), Len(b)
    // becomes length(b), and both then stand inside the outer substr(). "top 1" leaves the front
    // and returns as "limit 1" after the order by. For PostgreSQL a LIKE without an escape clause
    // gets escape '', because backslash is the default escape there; a LIKE that brings its own
    // clause, or whose pattern goes on as an expression (:p + '%'), gets none.
    const Case cases[] = {
        {"select isNull(F_flag,0) from t", "select coalesce(F_flag,0) from t",
            "select coalesce(F_flag,0) from t"},
        {"select ISNULL (a, '') from t", "select coalesce (a, '') from t", "select coalesce (a, '') from t"},
        {"select Len(F_code) from t", "select length(F_code) from t", "select length(F_code) from t"},
        {"select Right(F_code, 3) from t", "select substr(F_code, -( 3)) from t",
            "select Right(F_code, 3) from t"},
        {"select Right(Left(a,(5)), Len(b)) x", "select substr(substr(a, 1, (5)), -( length(b))) x",
            "select Right(Left(a,(5)), length(b)) x"},
        {"select top 1 F_ID from t order by F_ID desc", "select F_ID from t order by F_ID desc limit 1",
            "select F_ID from t order by F_ID desc limit 1"},
        {"select [F_code] from [t_assets]", "select F_code from t_assets", "select F_code from t_assets"},
        // Nothing inside a literal changes, even what looks like a function or a bracket.
        {"select 'isNull(x) [a] top 5' , isnullx(a)", "select 'isNull(x) [a] top 5' , isnullx(a)",
            "select 'isNull(x) [a] top 5' , isnullx(a)"},
        {"select 'it''s isNull(' from t where F_name like '[%'",
            "select 'it''s isNull(' from t where F_name like '[%'",
            "select 'it''s isNull(' from t where F_name like '[%' escape ''"},
        // A backslash in a LIKE pattern is an ordinary character, as in the original database.
        {"where F_type like :p and F_code like 'A%' escape '!' or x like :q)",
            "where F_type like :p and F_code like 'A%' escape '!' or x like :q)",
            "where F_type like :p escape '' and F_code like 'A%' escape '!' or x like :q escape '')"},
        // A substring test is rewritten by the general rules only: the builders ask for the
        // engine's own form (textLike()) instead.
        {"where isNull(F_name,'') like :QuickText escape '!' and x = 1",
            "where coalesce(F_name,'') like :QuickText escape '!' and x = 1",
            "where coalesce(F_name,'') like :QuickText escape '!' and x = 1"},
        {"where (ISNULL( F_type , '' ) LIKE :p)", "where (coalesce( F_type , '' ) LIKE :p)",
            "where (coalesce( F_type , '' ) LIKE :p escape '')"},
        {"where isNull(F_code,'') like 'A''%' order by F_ID",
            "where coalesce(F_code,'') like 'A''%' order by F_ID",
            "where coalesce(F_code,'') like 'A''%' escape '' order by F_ID"},
        {"where isNull(F_code,'x') like :p", "where coalesce(F_code,'x') like :p",
            "where coalesce(F_code,'x') like :p escape ''"},
        {"where isNull(q.F_code,'') like :p", "where coalesce(q.F_code,'') like :p",
            "where coalesce(q.F_code,'') like :p escape ''"},
        {"where isNull(F_code,'') like :p + '%'", "where coalesce(F_code,'') like :p + '%'",
            "where coalesce(F_code,'') like :p + '%'"},
        {"where isNull(F_code,'') not like :p", "where coalesce(F_code,'') not like :p",
            "where coalesce(F_code,'') not like :p escape ''"},
        {"where isNull(F_code,'') = :p", "where coalesce(F_code,'') = :p", "where coalesce(F_code,'') = :p"},
    };
    // The input is printed on a mismatch, since a failure in any case reports the same source
    // line.
    for (const Case& c : cases) {
        EXPECT_EQ(lite.translate(c.in), c.sqlite) << c.in;
        EXPECT_EQ(pg.translate(c.in), c.postgres) << c.in;
    }
}

// The fragments the builders ask for come through translate() as they are.
TEST(Dialect, GivesTheFormsItsIndexesAnswer)
{
    const Dialect lite(Engine::SQLite), pg(Engine::PostgreSQL);
    SqlParams params;
    // textLike() returns the condition and also puts the pattern into params under the given name.
    // The pattern is stored in lower case ("Ä" becomes "ä"), to be compared with the folded
    // column, and the escaped "!%" passes through unchanged.
    EXPECT_EQ(
        lite.textLike("F_name", "p", "%Ä!%%", &params), "qx_fold(isNull(F_name,'')) like :p escape '!'");
    EXPECT_EQ(params, (SqlParams {{"p", "%ä!%%"}}));
    // Emptied so that the comparison after the PostgreSQL call sees just what that call binds.
    params.clear();
    // PostgreSQL gets two conditions joined by "and". The ilike on :pWide may accept too much,
    // since "%_!%b%" takes any one character where "ä" stood; the lower() comparison on :p then
    // decides exactly. Dropping the second would let wrong rows through.
    EXPECT_EQ(pg.textLike("F_name", "p", "%Ä!%b%", &params),
        "(coalesce(F_name::text,'') ilike :pWide escape '!' and "
        "lower(coalesce(F_name::text,'') collate \"und-x-icu\") like :p escape '!')");
    // The trigram index is asked for the pattern with each letter beyond ASCII left open.
    EXPECT_EQ(params, (SqlParams {{"p", "%ä!%b%"}, {"pWide", "%_!%b%"}}));
    EXPECT_EQ(lite.rangeOperand("F_type"), "F_type");
    // The "C" collation makes PostgreSQL compare by byte value instead of by the database's
    // locale, so the bounds of a range mean the same on every server.
    EXPECT_EQ(pg.rangeOperand("F_type"), "F_type collate \"C\"");
    for (const Dialect& d : {lite, pg}) {
        const QString where = " where " + d.textLike("F_name", "p", "%x%", &params) + " and "
            + d.rangeOperand("F_type") + " < :q";
        // SQLite's fragment still contains isNull, the one word translate() may change here.
        // PostgreSQL's must come back untouched, which also shows that no second escape clause is
        // added. The copy is needed because replace() changes the string it is called on.
        EXPECT_EQ(d.translate(where), d.isSQLite() ? QString(where).replace("isNull", "coalesce") : where);
    }
}

TEST(Dialect, EscapesLikeWildcards)
{
    // "!" is the escape character, so it has to be doubled itself. "[" is escaped as well, because
    // it opens a character set in a SQL Server pattern.
    EXPECT_EQ(Dialect::escapeLike("50%_a!b[c"), "50!%!_a!!b[c");
}

class DialectOnEngine : public EngineTest
{
};

// The translated statements give the same answers on every engine.
TEST_P(DialectOnEngine, TranslatedStatementsRun)
{
    TestDb t(GetParam());
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    DataServices& dm = t.dm();
    ASSERT_TRUE(dm.ExecSql("insert into t_code (F_name, F_type) values (:n, 'unit')", {{"n", "ABCDEF"}}));
    // The row with a NULL name is what the isNull() checks further down must treat as empty text.
    ASSERT_TRUE(dm.ExecSql("insert into t_code (F_name, F_type) values (NULL, 'unit')"));
    EXPECT_EQ(
        dm.QueryString("select Right(F_name, 3) from t_code where F_type = 'unit' and F_name is not null"),
        "DEF");
    // The name was stored as "ABCDEF", so a row is found only if equality ignores case. The next
    // query relies on the same rule with 'UNIT'.
    EXPECT_EQ(dm.QueryInt("select Len(F_name) from t_code where F_name = 'abcdef'"), 6);
    EXPECT_EQ(dm.QueryInt("select count(*) from t_code where isNull(F_name,'') = '' and F_type = 'UNIT'"), 1);
    EXPECT_EQ(
        dm.QueryString("select top 1 F_name from t_code where F_type = 'unit' order by F_ID"), "ABCDEF");

    // LIKE with an escaped pattern finds the literal text only.
    ASSERT_TRUE(dm.ExecSql("insert into t_code (F_name, F_type) values ('50%off', 'x'), ('500ff', 'x')"));
    // escapeLike("50%") gives "50!%", so the bound pattern is "%50!%%" and matches '50%off' alone.
    // Without the escaping, "%50%%" would match '500ff' too and the count would be 2.
    EXPECT_EQ(dm.QueryInt(
                  QStringLiteral("select count(*) from t_code where F_name like :p") + Dialect::likeEscape(),
                  {{"p", "%" + Dialect::escapeLike("50%") + "%"}}),
        1);
    // The lists' substring test: without regard to case, NULL as empty text.
    const QString quick = QStringLiteral("select count(*) from t_code where isNull(F_name,'') like :p")
        + Dialect::likeEscape();
    EXPECT_EQ(dm.QueryInt(quick, {{"p", "%bcd%"}}), 1);
    // A lone "%" matches empty text as well, so both 'unit' rows count. Without isNull() the NULL
    // name would compare as unknown and the answer would be 1.
    EXPECT_EQ(dm.QueryInt(quick + " and F_type = 'unit'", {{"p", "%"}}), 2);

    // Dates round-trip as dates and compare as "yyyy-MM-dd" text.
    ASSERT_TRUE(dm.ExecSql("insert into t_assets (F_code, F_begDate, F_delFlag) values ('A1', :d, :f)",
        {{"d", QDate(2024, 2, 29)}, {"f", true}}));
    EXPECT_EQ(dm.QueryString("select F_begDate from t_assets where F_code = 'A1'"), "2024-02-29");
    // The range takes its first day and stops before the next one; 2024 is a leap year, so the day
    // after 02-29 is 03-01. The flag was bound as true and has to compare equal to 1.
    EXPECT_EQ(dm.QueryInt("select count(*) from t_assets where F_begDate >= '2024-02-29' and "
                          "F_begDate < '2024-03-01' and F_delFlag = 1"),
        1);
}

QX_INSTANTIATE_ENGINES(DialectOnEngine);
