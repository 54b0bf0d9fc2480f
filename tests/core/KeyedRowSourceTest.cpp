/*
 * Checks a list of rows that is addressed by position and can be put in different orders, and the
 * parsers for key lists and PostgreSQL array text. The parser tests need no database. The fixture
 * tests insert rows into t_assets, open a KeyedRowSource with a RowQuery (statement, parameters,
 * key field, order) and read the codes back position by position. open() has to succeed first,
 * since field positions, sums and values are all asked of the opened source.
 */
#include "KeyedRowSource.h"
#include "PgArrayText.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <gtest/gtest.h>

TEST(KeyedRowSource, ReadsAKeyListIntoAscendingOrder)
{
    struct Case
    {
        const char* list;
        bool ok;
        std::vector<qint64> keys;
    };
    // Empty text is a valid list of no keys, but an empty element, as in "1,,2" or after the last
    // comma of "1,", refuses the whole list, and so does a number that is not whole.
    const Case cases[] = {
        {"", true, {}},
        {"7", true, {7}},
        {"1,2,3", true, {1, 2, 3}},
        {"4,5,6,1,2", true, {1, 2, 4, 5, 6}}, // a scan that began in the middle
        {"3,1,2,-5", true, {-5, 1, 2, 3}},
        {"1.5,2", false, {}},
        {"1,,2", false, {}},
        {"1,", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<qint64> keys;
        EXPECT_EQ(KeyedRowSource::keysFromList(QString::fromLatin1(c.list), &keys), c.ok) << c.list;
        // Keys are compared for accepted lists only; what a refused list leaves in the vector is
        // not part of the contract.
        if (c.ok) {
            EXPECT_EQ(keys, c.keys) << c.list;
        }
    }
}

class KeyedRowSourceSortTest : public DbTest
{
protected:
    // Collects the messages raised while a test runs; both tests of this fixture end by requiring
    // that there were none.
    ScriptedHost host;
};

TEST_P(KeyedRowSourceSortTest, SortsPutNullFirstAndKeepTiesInTheStatementsOrder)
{
    struct Row
    {
        const char* code;
        QVariant dept;
        QVariant value;
    };
    // A1 and A5 agree in department and value, so only the statement's order can separate them. A2
    // and A3 each have one NULL, to show where NULL goes.
    const Row rows[] = {
        {"A1", QStringLiteral("财务部"), 5.0},
        {"A2", QVariant(), 3.0},
        {"A3", QStringLiteral("财务部"), QVariant()},
        {"A4", QStringLiteral("办公室"), 5.0},
        {"A5", QStringLiteral("财务部"), 5.0},
    };
    for (const Row& r : rows)
        ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code, F_useDept, F_OriginValue, F_delFlag) "
                                   "values (:c, :d, :v, 0)",
            {{"c", r.code}, {"d", r.dept}, {"v", r.value}}));
    KeyedRowSource source;
    QString error;
    // The statement's own order is not the key's, so ties must be put in it deliberately.
    ASSERT_EQ(
        source.open(t.dm(), RowQuery {"select * from t_assets", {}, "F_ID", {{"F_code", true}}}, {}, &error),
        KeyedRowSource::Outcome::Ok)
        << error.toStdString();
    const int dept = source.fieldIndex("F_useDept"), value = source.fieldIndex("F_OriginValue");
    struct Case
    {
        QList<RowSource::SortKey> keys;
        QStringList codes;
    };
    // NULL comes first in ascending order and last in descending order. Second case: the 财务部 rows
    // lead, and within them the NULL value (A3) comes before the two fives, which keep the
    // statement's descending code order (A5, A1); then follow A4 and the NULL department A2. An
    // empty key list brings the statement's own order back.
    const QList<Case> cases = {
        {{{dept, false}}, {"A2", "A4", "A5", "A3", "A1"}},
        {{{dept, true}, {value, false}}, {"A3", "A5", "A1", "A4", "A2"}},
        {{{value, true}}, {"A5", "A4", "A1", "A2", "A3"}},
        {{}, {"A5", "A4", "A3", "A2", "A1"}},
    };
    for (const Case& c : cases) {
        // One source is sorted again for each case, so a sort must not inherit its ties from the
        // previous one.
        ASSERT_TRUE(source.sort(c.keys));
        QStringList codes;
        for (int r = 0; r < source.count(); ++r)
            codes << source.value(r, source.fieldIndex("F_code")).toString();
        EXPECT_EQ(codes, c.codes) << c.codes.join(' ').toStdString();
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

QX_INSTANTIATE_ENGINES(KeyedRowSourceSortTest);

TEST(KeyedRowSource, ReadsPostgresArrayTexts)
{
    struct Case
    {
        const char* text;
        bool ok;
        QVariantList values; // a null QVariant for a null element
    };
    // A bare NULL in either case is a null element, while the quoted "NULL" is ordinary text and a
    // quoted "" is an empty string. An empty element without quotes, an unclosed brace or quote,
    // and a quote inside a bare element refuse the whole text.
    const QList<Case> cases = {
        {"{}", true, {}},
        {"{a}", true, {"a"}},
        {"{a,NULL,null}", true, {"a", QVariant(), QVariant()}},
        {"{\"NULL\",\"\",\"a,b\",\"{x}\"}", true, {"NULL", "", "a,b", "{x}"}},
        {"{\"say \\\"hi\\\"\",\"back\\\\slash\"}", true, {"say \"hi\"", "back\\slash"}},
        {"{财务部,\"办 公 室\"}", true, {"财务部", "办 公 室"}},
        {"", false, {}},
        {"{a", false, {}},
        {"{\"a}", false, {}},
        {"{a,,b}", false, {}},
        {"{a\"b}", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<QVariant> out;
        EXPECT_EQ(PgArrayText::Parse(QString::fromUtf8(c.text), &out), c.ok) << c.text;
        if (!c.ok)
            continue;
        // This has to stop the test on a mismatch, because the loop below indexes both lists with
        // one counter.
        ASSERT_EQ(out.size(), size_t(c.values.size())) << c.text;
        for (size_t i = 0; i < out.size(); ++i) {
            // Nullness is checked separately, since a null QVariant and an empty string both give
            // "" from toString().
            EXPECT_EQ(out[i].isNull(), c.values[qsizetype(i)].isNull()) << c.text << " " << i;
            EXPECT_EQ(out[i].toString(), c.values[qsizetype(i)].toString()) << c.text << " " << i;
        }
    }
}

// Opening reads the keys in the list's order and the footer sums in the same pass, on every
// path: ordered by the key, by a number, and by a text whose values hold the characters a
// server's list of them must quote.
TEST_P(KeyedRowSourceSortTest, OpensInOrderWithTheSumsOfTheSelectedRows)
{
    struct Row
    {
        const char* code;
        QVariant dept;
        QVariant value;
    };
    const Row rows[] = {
        {"B1", QStringLiteral("b,\"q\"{x}"), 2.25}, {"B2", QVariant(), 1000000.10},
        {"B3", QStringLiteral("a\\b"), QVariant()}, {"B4", QStringLiteral("NULL"), 0.01},
        {"X9", QStringLiteral("zz"), 7.0}, // left out by the statement's condition
    };
    for (const Row& r : rows)
        ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code, F_useDept, F_OriginValue, F_delFlag) "
                                   "values (:c, :d, :v, 0)",
            {{"c", r.code}, {"d", r.dept}, {"v", r.value}}));
    // The rows come from the server against the key's order, which the lists read from them
    // must all follow alike.
    const QString sql = "select * from (select * from t_assets order by F_code desc) d where F_code like :p";
    const SqlParams params {{"p", "B%"}};
    struct Case
    {
        QList<RowOrder> order;
        QStringList codes;
    };
    // By value descending the order is 1000000.10, 2.25, 0.01 and the NULL of B3 last. By
    // department, B2's real NULL comes first, then "a\b", then "b,...", and the text "NULL" of B4
    // sorts as a word starting with n, whatever its case.
    const QList<Case> cases = {
        {{{"F_ID"}}, {"B1", "B2", "B3", "B4"}},
        {{{"F_OriginValue", true}, {"F_ID"}}, {"B2", "B1", "B4", "B3"}},
        {{{"F_useDept"}, {"F_ID"}}, {"B2", "B3", "B1", "B4"}},
    };
    for (const Case& c : cases) {
        KeyedRowSource source;
        QString error;
        ASSERT_EQ(source.open(t.dm(), RowQuery {sql, params, "F_ID", c.order}, {"F_OriginValue"}, &error),
            KeyedRowSource::Outcome::Ok)
            << error.toStdString();
        // 2.25 + 1000000.10 + 0.01 = 1000002.36: the NULL of B3 adds nothing and the 7.0 of X9 is
        // outside the condition. The tolerance allows for binary rounding, which may depend on the
        // order of adding.
        EXPECT_NEAR(source.sum(source.fieldIndex("F_OriginValue")).toDouble(), 1000002.36, 1e-6);
        QStringList codes;
        for (int r = 0; r < source.count(); ++r)
            codes << source.value(r, source.fieldIndex("F_code")).toString();
        EXPECT_EQ(codes, c.codes) << c.order[0].field.toStdString();
    }
    EXPECT_TRUE(host.messages.isEmpty());
}
