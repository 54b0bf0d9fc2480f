#include "KeyedRowSource.h"
#include "BorrowRepairQuery.h"
#include "OperState.h"
#include "PgArrayText.h"
#include "ScriptedHost.h"
#include "SqlValue.h"
#include "TestDb.h"
#include "TextCollation.h"
#include "Workstation.h"

#include <QDate>
#include <algorithm>
#include <functional>
#include <random>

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

// A title click on a text column: NULL before the empty text, then digits, Chinese by pinyin and
// letters without regard to case (texts equal but for case keep the key's order, ascending or
// descending); a number column beside it breaks its ties.
TEST_P(KeyedRowSourceSortTest, TitleClickSortsRankTextsWithoutRegardToCaseAndKeepTiesByKey)
{
    struct Row
    {
        const char* code;
        QVariant name;
        QVariant value;
    };
    const Row rows[] = {
        {"C1", QStringLiteral("abc"), 2.0},
        {"C2", QVariant(), 1.0},
        {"C3", QStringLiteral("ABC"), 1.0},
        {"C4", QStringLiteral(""), QVariant()},
        {"C5", QStringLiteral("财务部"), -3.5},
        {"C6", QStringLiteral("办公室"), 1e9},
        {"C7", QStringLiteral("Abd"), 0.0},
        {"C8", QStringLiteral("10"), 7.0},
        {"C9", QStringLiteral("9"), 7.0},
        {"CA", QStringLiteral("aBc"), 2.0},
    };
    for (const Row& r : rows)
        ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code, F_name, F_OriginValue, F_delFlag) "
                                   "values (:c, :n, :v, 0)",
            {{"c", r.code}, {"n", r.name}, {"v", r.value}}));
    KeyedRowSource source;
    QString error;
    ASSERT_EQ(source.open(t.dm(),
                  RowQuery {"select * from t_assets where F_delFlag = :d", {{"d", 0}}, "F_ID", {{"F_ID"}}},
                  {}, &error),
        KeyedRowSource::Outcome::Ok)
        << error.toStdString();
    const int name = source.fieldIndex("F_name"), value = source.fieldIndex("F_OriginValue");
    struct Case
    {
        QList<RowSource::SortKey> keys;
        QStringList codes;
    };
    const QList<Case> cases = {
        {{{name, false}}, {"C2", "C4", "C8", "C9", "C6", "C5", "C1", "C3", "CA", "C7"}},
        {{{name, true}}, {"C7", "C1", "C3", "CA", "C5", "C6", "C9", "C8", "C4", "C2"}},
        {{{name, false}, {value, false}}, {"C2", "C4", "C8", "C9", "C6", "C5", "C3", "C1", "CA", "C7"}},
        {{{value, true}, {name, true}}, {"C6", "C9", "C8", "C1", "CA", "C3", "C2", "C7", "C5", "C4"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(source.sort(c.keys));
        QStringList codes;
        for (int r = 0; r < source.count(); ++r)
            codes << source.value(r, source.fieldIndex("F_code")).toString();
        EXPECT_EQ(codes, c.codes) << c.codes.join(' ').toStdString();
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

QX_INSTANTIATE_ENGINES(KeyedRowSourceSortTest);

// A list in key order whose rows lie unevenly along the key: a few at the start, the rest far
// on. Its first keys are found past the range the count suggests (PostgreSQL reads them range by
// range), and they are the list's own; so are a filter that keeps every row and one that keeps
// none.
TEST_P(KeyedRowSourceSortTest, TheFirstKeysOfAListWhoseRowsLieUnevenlyAlongTheKey)
{
    constexpr int Assets = 3000;
    ASSERT_TRUE(t.dm().database().transaction());
    for (int i = 0; i < Assets; ++i)
        ASSERT_TRUE(
            t.dm().ExecSql("insert into t_assets (F_code, F_OriginValue, F_delFlag) values (:c, :v, 0)",
                {{"c", QString("K%1").arg(i, 4, 10, QChar('0'))}, {"v", double(i % 7)}}));
    ASSERT_TRUE(t.dm().database().commit());
    struct Case
    {
        const char* condition;
        std::function<bool(int)> kept;
    };
    const QList<Case> cases = {
        {"F_code < 'K0020' or F_code >= 'K2000'", [](int i) { return i < 20 || i >= 2000; }},
        {"F_code >= 'K1000'", [](int i) { return i >= 1000; }},
        {"1 = 1", [](int) { return true; }},
        {"F_code = 'none'", [](int) { return false; }},
    };
    std::vector<qint64> all;
    ASSERT_TRUE(t.dm().readRows("select F_ID from t_assets order by F_code", {},
        [&all](const QVariant* v, int) { all.push_back(v[0].toLongLong()); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        std::vector<qint64> want;
        double total = 0;
        for (int i = 0; i < Assets; ++i)
            if (c.kept(i)) {
                want.push_back(all[size_t(i)]);
                total += i % 7;
            }
        std::sort(want.begin(), want.end());
        KeyedRowSource source;
        QString error;
        ASSERT_EQ(
            source.open(t.dm(),
                RowQuery {QString("select * from t_assets where ") + c.condition, {}, "F_ID", {{"F_ID"}}},
                {"F_OriginValue"}, &error),
            KeyedRowSource::Outcome::Ok)
            << error.toStdString();
        ASSERT_EQ(source.count(), int(want.size()));
        EXPECT_NEAR(source.sum(source.fieldIndex("F_OriginValue")).toDouble(), total, 1e-9);
        for (int r = 0; r < qMin(source.count(), KeyedRowSource::HeadRows); ++r)
            ASSERT_EQ(source.identity(r), want[size_t(r)]) << r;
        EXPECT_EQ(source.keysComplete(), source.count() < KeyedRowSource::HeadRows);
        if (!want.empty())
            EXPECT_EQ(source.identity(source.count() - 1), want.back());
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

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
        EXPECT_NEAR(source.sum(source.fieldIndex("F_OriginValue")).toDouble(), 1000002.36, 1e-6);
        QStringList codes;
        for (int r = 0; r < source.count(); ++r)
            codes << source.value(r, source.fieldIndex("F_code")).toString();
        EXPECT_EQ(codes, c.codes) << c.order[0].field.toStdString();
    }
    // A sum not asked for at the opening runs later, with the statement's bound values.
    KeyedRowSource later;
    QString error;
    ASSERT_EQ(later.open(t.dm(), RowQuery {sql, params, "F_ID", {{"F_ID"}}}, {}, &error),
        KeyedRowSource::Outcome::Ok)
        << error.toStdString();
    EXPECT_NEAR(later.sum(later.fieldIndex("F_OriginValue")).toDouble(), 1000002.36, 1e-6);
    EXPECT_TRUE(host.messages.isEmpty());
}

// A list longer than the rows read with the opening: the count, the sums and the first rows come
// at once, and whatever needs the rest (a row further down, a sort, a search, the row of a key)
// reads the whole key list then, in the same order.
class KeyedRowSourceDeferredTest : public DbTest
{
protected:
    static constexpr int Rows = 2 * KeyedRowSource::HeadRows + 88;

    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        static const QStringList depts = {"财务部", "办公室", "技术部", "仓储部"};
        ASSERT_TRUE(t.dm().database().transaction());
        for (int i = 0; i < Rows; ++i) {
            // Codes run against the keys; values, departments and dates repeat, so ties matter.
            ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code, F_useDept, F_OriginValue, F_buyDate, "
                                       "F_delFlag) values (:c, :d, :v, :b, 0)",
                {{"c", QString("K%1").arg((i * 7) % Rows, 4, 10, QChar('0'))},
                    {"d", i % 5 == 0 ? QVariant() : QVariant(depts[i % 4])}, {"v", double(i % 5)},
                    {"b", QDate(2020, 1, 1).addDays((i * 13) % 50).toString(Qt::ISODate)}}));
        }
        ASSERT_TRUE(t.dm().database().commit());
        ASSERT_TRUE(t.dm().readRows("select F_ID, F_code, F_useDept, F_OriginValue, F_buyDate from t_assets",
            {}, [this](const QVariant* v, int) {
                rows.push_back({v[0].toLongLong(), v[1].toString(), v[2], v[3].toDouble(),
                    v[4].isNull() ? QString() : SqlValue::text(v[4]).left(10)});
            }));
        ASSERT_EQ(int(rows.size()), Rows);
    }

    struct Asset
    {
        qint64 key;
        QString code;
        QVariant dept;
        double value;
        QString bought;
    };

    // The keys in the lists' order of fields ("-" before a name: descending), ties by the key.
    std::vector<qint64> expected(const QStringList& fields) const
    {
        std::vector<Asset> sorted = rows;
        auto compare = [](const Asset& a, const Asset& b, const QString& field) {
            if (field == "F_code")
                return TextCollation::compare(a.code, b.code);
            if (field == "F_OriginValue")
                return a.value < b.value ? -1 : a.value > b.value ? 1 : 0;
            if (field == "F_buyDate")
                return a.bought.compare(b.bought);
            if (a.dept.isNull() || b.dept.isNull())
                return int(b.dept.isNull()) - int(a.dept.isNull());
            return TextCollation::compare(a.dept.toString(), b.dept.toString());
        };
        std::stable_sort(sorted.begin(), sorted.end(), [&](const Asset& a, const Asset& b) {
            for (QString f : fields) {
                const bool descending = f.startsWith('-');
                if (descending)
                    f.remove(0, 1);
                if (f == "F_ID")
                    return descending ? a.key > b.key : a.key < b.key;
                const int c = compare(a, b, f);
                if (c != 0)
                    return descending ? c > 0 : c < 0;
            }
            return a.key < b.key;
        });
        std::vector<qint64> keys;
        for (const Asset& a : sorted)
            keys.push_back(a.key);
        return keys;
    }

    static QList<RowOrder> order(const QStringList& fields)
    {
        QList<RowOrder> out;
        for (const QString& f : fields)
            out << RowOrder {f.startsWith('-') ? f.mid(1) : f, f.startsWith('-')};
        return out;
    }

    bool open(KeyedRowSource& source, const QStringList& fields,
        const QStringList& sums = {QStringLiteral("F_OriginValue")})
    {
        QString error;
        const bool ok = source.open(t.dm(),
                            RowQuery {"select * from t_assets where F_code like :p", {{"p", "K%"}}, "F_ID",
                                order(fields)},
                            sums, &error)
            == KeyedRowSource::Outcome::Ok;
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }

    static std::vector<qint64> keysOf(KeyedRowSource& source)
    {
        std::vector<qint64> keys;
        for (int r = 0; r < source.count(); ++r)
            keys.push_back(source.value(r, source.fieldIndex("F_ID")).toLongLong());
        return keys;
    }

    std::vector<Asset> rows;
    ScriptedHost host;
};

TEST_P(KeyedRowSourceDeferredTest, EveryPathPastTheFirstRowsSeesTheWholeListInItsOrder)
{
    const QList<QStringList> orderings = {{"F_ID"}, {"-F_OriginValue", "F_ID"}, {"F_useDept", "F_ID"},
        {"F_buyDate", "F_ID"}, {"-F_code"}, {"F_OriginValue", "-F_useDept", "F_ID"}};
    double total = 0;
    for (const Asset& a : rows)
        total += a.value;
    for (const QStringList& fields : orderings) {
        SCOPED_TRACE(fields.join(' ').toStdString());
        const std::vector<qint64> want = expected(fields);
        {
            // The opening: count, sums and the first screen, no more.
            KeyedRowSource source;
            ASSERT_TRUE(open(source, fields));
            EXPECT_FALSE(source.keysComplete());
            EXPECT_EQ(source.count(), Rows);
            EXPECT_NEAR(source.sum(source.fieldIndex("F_OriginValue")).toDouble(), total, 1e-9);
            for (int r = 0; r < 40; ++r)
                EXPECT_EQ(source.identity(r), want[size_t(r)]) << r;
            // A search that finds its row among the first ones reads no more.
            EXPECT_EQ(
                source.find(source.fieldIndex("F_code"), source.value(5, source.fieldIndex("F_code")), 0), 5);
            EXPECT_FALSE(source.keysComplete());
            // The last row: the whole list, in the same order.
            EXPECT_EQ(source.value(Rows - 1, source.fieldIndex("F_ID")).toLongLong(), want.back());
            EXPECT_TRUE(source.keysComplete());
            EXPECT_EQ(keysOf(source), want);
        }
        {
            KeyedRowSource source;
            ASSERT_TRUE(open(source, fields));
            EXPECT_EQ(source.rowOfIdentity(want[Rows - 30]), Rows - 30);
        }
        {
            KeyedRowSource source;
            ASSERT_TRUE(open(source, fields));
            const int code = source.fieldIndex("F_code");
            const auto codeOf = [this](qint64 key) {
                return std::find_if(rows.begin(), rows.end(), [key](const Asset& a) {
                    return a.key == key;
                })->code;
            };
            EXPECT_EQ(source.find(code, codeOf(want[450]), 0), 450);
            EXPECT_EQ(source.findPrefix(code, codeOf(want[300]).toLower(), 10), 300);
            // From below the row, the search goes round to it.
            EXPECT_EQ(source.findPrefix(code, codeOf(want[300]), 400), 300);
        }
        {
            // A sort before the whole list was read: ties keep the list's order.
            KeyedRowSource source;
            ASSERT_TRUE(open(source, fields));
            const int dept = source.fieldIndex("F_useDept");
            ASSERT_TRUE(source.sort({{dept, true}}));
            EXPECT_EQ(keysOf(source), expected(QStringList {"-F_useDept"} + fields));
            ASSERT_TRUE(source.sort({}));
            EXPECT_EQ(source.count(), Rows);
            EXPECT_EQ(keysOf(source), want);
        }
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

// Another workstation adds a row of the list after it opened and before the whole key list is
// read: the list stays the one that opened (its count, its rows, its sums), as it stays when
// every key is read at the opening; a refresh shows the new row.
TEST_P(KeyedRowSourceDeferredTest, ARowAddedAfterTheOpeningWaitsForTheRefresh)
{
    const QStringList fields = {"F_code"};
    const std::vector<qint64> want = expected(fields);
    KeyedRowSource source;
    ASSERT_TRUE(open(source, fields));
    ASSERT_FALSE(source.keysComplete());
    const double sum = source.sum(source.fieldIndex("F_OriginValue")).toDouble();
    Workstation other(t);
    ASSERT_TRUE(other.ok()) << other.error();
    // First in the list's order, and with the largest value.
    ASSERT_TRUE(
        other.dm().ExecSql("insert into t_assets (F_code, F_OriginValue, F_delFlag) values ('K', 99, 0)"));
    qint64 added = -1;
    ASSERT_TRUE(other.dm().readRows("select F_ID from t_assets where F_code = 'K'", {},
        [&added](const QVariant* v, int) { added = v[0].toLongLong(); }));

    EXPECT_EQ(source.value(Rows - 1, source.fieldIndex("F_ID")).toLongLong(), want.back());
    EXPECT_EQ(source.count(), Rows);
    EXPECT_EQ(keysOf(source), want);
    EXPECT_EQ(source.rowOfIdentity(added), -1);
    EXPECT_EQ(source.sum(source.fieldIndex("F_OriginValue")).toDouble(), sum);

    KeyedRowSource refreshed;
    ASSERT_TRUE(open(refreshed, fields));
    EXPECT_EQ(refreshed.count(), Rows + 1);
    EXPECT_EQ(refreshed.identity(0), added);
    EXPECT_TRUE(host.messages.isEmpty());
}

// A list in key order without sums (an asset's history) opens in one statement: its count, its
// first rows and its largest key, which keeps a row added since then (the largest key now) out.
TEST_P(KeyedRowSourceDeferredTest, AListInKeyOrderWithoutSumsOpensWithItsCountFirstRowsAndLargestKey)
{
    const std::vector<qint64> want = expected({"F_ID"});
    KeyedRowSource source;
    ASSERT_TRUE(open(source, {"F_ID"}, {}));
    ASSERT_FALSE(source.keysComplete());
    EXPECT_EQ(source.count(), Rows);
    for (int r = 0; r < KeyedRowSource::HeadRows; ++r)
        ASSERT_EQ(source.identity(r), want[size_t(r)]) << r;
    Workstation other(t);
    ASSERT_TRUE(other.ok()) << other.error();
    ASSERT_TRUE(
        other.dm().ExecSql("insert into t_assets (F_code, F_OriginValue, F_delFlag) values ('K', 99, 0)"));
    EXPECT_EQ(source.value(Rows - 1, source.fieldIndex("F_ID")).toLongLong(), want.back());
    EXPECT_TRUE(source.keysComplete());
    EXPECT_EQ(keysOf(source), want);

    KeyedRowSource refreshed;
    ASSERT_TRUE(open(refreshed, {"F_ID"}, {}));
    EXPECT_EQ(refreshed.count(), Rows + 1);
    EXPECT_TRUE(host.messages.isEmpty());
}

// Every key the opening hands over is the list's own, in its place: the first rows come from the
// statement that counts and sums, whichever way the engine reads them (along the key, through a
// top-N sort, or kept by the counting pass), NULLs first in a column that has them.
TEST_P(KeyedRowSourceDeferredTest, TheOpeningsFirstKeysAreTheListsFirstRows)
{
    const QList<QStringList> orderings = {{"F_ID"}, {"-F_ID"}, {"F_useDept", "F_ID"}, {"-F_useDept", "F_ID"},
        {"F_useDept", "-F_OriginValue", "F_ID"}, {"F_code"}};
    for (const QStringList& fields : orderings) {
        SCOPED_TRACE(fields.join(' ').toStdString());
        const std::vector<qint64> want = expected(fields);
        KeyedRowSource source;
        ASSERT_TRUE(open(source, fields));
        ASSERT_FALSE(source.keysComplete());
        EXPECT_EQ(source.count(), Rows);
        for (int r = 0; r < KeyedRowSource::HeadRows; ++r)
            ASSERT_EQ(source.identity(r), want[size_t(r)]) << r;
        EXPECT_FALSE(source.keysComplete());
        // The rows of the first keys are theirs.
        for (int r : {0, KeyedRowSource::WindowRows, KeyedRowSource::HeadRows - 1})
            EXPECT_EQ(source.value(r, source.fieldIndex("F_code")).toString(),
                std::find_if(
                    rows.begin(), rows.end(), [&](const Asset& a) { return a.key == want[size_t(r)]; })
                    ->code)
                << r;
        EXPECT_FALSE(source.keysComplete());
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

QX_INSTANTIATE_ENGINES(KeyedRowSourceDeferredTest);

// A list longer than PostgreSQL opens in one statement, ordered by a column of an outer join's
// optional side: the repair query, by the asset's code. Its first rows and its whole list are
// those of the statement, with or without rows whose code is NULL (a repair whose asset is
// gone, an asset without a code): with none, the server may walk the assets in code order.
class KeyedRowSourceLongJoinTest : public DbTest
{
protected:
    static constexpr int Assets = 1100;
    static constexpr int PerAsset = 5;

    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(t.dm().database().transaction());
        for (int i = 0; i < Assets; ++i)
            // Codes against the keys, in both letter cases, so that neither the key nor the bytes
            // give the list's order.
            ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code, F_delFlag) values (:c, 0)",
                {{"c", QString(i % 2 ? "zc%1" : "ZC%1").arg((i * 37) % Assets, 4, 10, QChar('0'))}}));
        for (int n = 0; n < PerAsset; ++n)
            ASSERT_TRUE(t.dm().ExecSql(
                "insert into t_AssetXL (F_mainID, F_wxPrice) select F_ID, F_ID % 7 from t_assets"));
        ASSERT_TRUE(t.dm().database().commit());
    }

    // The statement's rows, keys in the list's order: NULL first, ties by the repair's key.
    std::vector<qint64> expected(const RowQuery& rq)
    {
        struct Row
        {
            qint64 key;
            QVariant code;
        };
        std::vector<Row> rows;
        EXPECT_TRUE(t.dm().readRows(
            "select F_ID, F_code from (" + rq.sql + ") q", rq.params, [&rows](const QVariant* v, int) {
                rows.push_back({v[0].toLongLong(), v[1]});
            }));
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            if (a.code.isNull() != b.code.isNull())
                return a.code.isNull();
            const int c = a.code.isNull() ? 0 : TextCollation::compare(a.code.toString(), b.code.toString());
            return c != 0 ? c < 0 : a.key < b.key;
        });
        std::vector<qint64> keys;
        for (const Row& r : rows)
            keys.push_back(r.key);
        return keys;
    }

    ScriptedHost host;
};

TEST_P(KeyedRowSourceLongJoinTest, TheFirstRowsAndTheWholeListFollowTheStatementWithAndWithoutNulls)
{
    const RowQuery rq = RepairQueryRows({}, OperState(), t.dialect());
    const struct
    {
        const char* step;
        QStringList sql;
    } steps[] = {
        {"every repair has an asset with a code", {}},
        {"a repair whose asset is gone", {"insert into t_AssetXL (F_mainID, F_wxPrice) values (987654, 3)"}},
        {"an asset without a code",
            {"insert into t_assets (F_delFlag) values (0)",
                "insert into t_AssetXL (F_mainID, F_wxPrice) select max(F_ID), 2 from t_assets "
                "where F_code is null"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        for (const QString& sql : step.sql)
            ASSERT_TRUE(t.dm().ExecSql(sql));
        const std::vector<qint64> want = expected(rq);
        ASSERT_GT(int(want.size()), KeyedRowSource::ShortRows);
        KeyedRowSource source;
        QString error;
        ASSERT_EQ(source.open(t.dm(), rq, {"F_wxPrice"}, &error), KeyedRowSource::Outcome::Ok)
            << error.toStdString();
        EXPECT_FALSE(source.keysComplete());
        EXPECT_EQ(source.count(), int(want.size()));
        for (int r = 0; r < KeyedRowSource::HeadRows; ++r)
            ASSERT_EQ(source.identity(r), want[size_t(r)]) << r;
        EXPECT_EQ(source.identity(source.count() - 1), want.back());
        std::vector<qint64> keys;
        for (int r = 0; r < source.count(); ++r)
            keys.push_back(source.identity(r));
        EXPECT_EQ(keys, want);
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

QX_INSTANTIATE_ENGINES(KeyedRowSourceLongJoinTest);

// The first rows of a SQLite list are compared as the collation orders them, codes and dates by
// their bytes: both ways must agree on every pair.
TEST(KeyedRowSource, ComparesLowercaseTextsAsTheCollationOrdersThem)
{
    QStringList texts = {"", "-", "0", "9", "a", "z", "a-", "a0", "0a", "-a", "zc0001", "zc001", "zc00010",
        "2020-01-05", "2020-1-05", "2020-01-5", "2019-12-31", "a b", "a_b", "财务部", "办公室", "zc0001财",
        "ä", "ab", "éa", "1.5", "10", "1-0"};
    std::mt19937 rng(7);
    const QString alphabet = "0123456789abcxyz-";
    for (int i = 0; i < 300; ++i) {
        QString s;
        for (int n = int(rng() % 7); n > 0; --n)
            s += alphabet[int(rng() % alphabet.size())];
        texts << s;
    }
    for (const QString& a : texts)
        for (const QString& b : texts) {
            const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
            const int fast = TextCollation::compareLowerUtf8(
                ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
            const int full = TextCollation::compare(a, b);
            ASSERT_EQ((fast > 0) - (fast < 0), (full > 0) - (full < 0))
                << a.toStdString() << " / " << b.toStdString();
        }
}
