#include "KeyedRowSource.h"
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
    const QList<Case> cases = {
        {{{dept, false}}, {"A2", "A4", "A5", "A3", "A1"}},
        {{{dept, true}, {value, false}}, {"A3", "A5", "A1", "A4", "A2"}},
        {{{value, true}}, {"A5", "A4", "A1", "A2", "A3"}},
        {{}, {"A5", "A4", "A3", "A2", "A1"}},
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
