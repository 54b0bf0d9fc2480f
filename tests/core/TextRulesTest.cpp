/*
 * Checks folding, searching, duplicate detection and sorting of texts against real databases. The
 * parameterized tests run the same data and the same expected lists on the engines they are
 * instantiated for, so an engine that compares differently fails. Two plain tests stand apart: one
 * calls the folding functions directly, the other opens an SQLite file through a connection that
 * lacks the program's own SQL functions. Throughout, letter case is ignored while full-width and
 * ordinary letters stay different.
 */
#include "AssetListQuery.h"
#include "CategoryTree.h"
#include "CodeList.h"
#include "ColumnStoreRowSource.h"
#include "KeyedRowSource.h"
#include "OperState.h"
#include "OperatorAdmin.h"
#include "ScriptedHost.h"
#include "TestDb.h"
#include "TextFold.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <algorithm>
#include <gtest/gtest.h>

// Texts compare by one rule on every engine: the same searches find the same rows, the same
// names are refused as taken, and lists sort Chinese by pinyin.
class TextRulesTest : public DbTest
{
protected:
    // A failed ASSERT leaves only this helper, not the calling test, which would then go on with
    // fewer rows.
    void addAssets(const QStringList& names)
    {
        for (const QString& n : names)
            ASSERT_TRUE(
                t.dm().ExecSql("insert into t_assets (F_name, F_delFlag) values (:n, 0)", {{"n", n}}));
    }
    // The names keep the order of the statement, and the comparison with the expected lists is
    // sensitive to it. EXPECT is used because ASSERT needs a function that returns void.
    QStringList namesFound(const AssetListStatement& s)
    {
        QStringList out;
        QSqlQuery q(t.db());
        EXPECT_TRUE(t.dm().run(q, s.sql(), s.params)) << t.dm().lastError().toStdString();
        while (q.next())
            out << q.value("F_name").toString();
        return out;
    }
    ScriptedHost host;
};

TEST(TextFold, FoldsEveryLetterButKeepsWidthsApart)
{
    // The key also drops the blanks at both ends.
    EXPECT_EQ(FoldKey(QStringLiteral(" ÄÖZ1 ")), QStringLiteral("äöz1"));
    EXPECT_EQ(FoldKey(QStringLiteral("ＡＢＣ９")), QStringLiteral("ａｂｃ９"));
    EXPECT_NE(FoldKey(QStringLiteral("ＡＢＣ")), FoldKey(QStringLiteral("abc")));
    EXPECT_TRUE(FoldChanges(U'Ä'));
    EXPECT_FALSE(FoldChanges(U'电'));
    // The Kelvin sign folds to k: a search for k must not trust a server's ILIKE with it.
    EXPECT_TRUE(FoldReachedFromElsewhere(U'k'));
    // B folds to b, yet the answer is false: a plain letter's own capital does not count. For k
    // the Kelvin sign makes the difference, and ä counts as well.
    EXPECT_FALSE(FoldReachedFromElsewhere(U'b'));
    EXPECT_TRUE(FoldReachedFromElsewhere(U'ä'));
    EXPECT_FALSE(FoldReachedFromElsewhere(U'电'));
}

TEST_P(TextRulesTest, QuickSearchFindsTheSameRowsOnEveryEngine)
{
    addAssets({QStringLiteral("ÄÖZ1"), QStringLiteral("äöz2"), QStringLiteral("ＡＢＣ９"),
        QStringLiteral("abc9"), QStringLiteral("DELL 电脑"), QStringLiteral("电脑桌"),
        QStringLiteral("50% 投影"), QStringLiteral("ΟΔΟΣ")});
    struct Case
    {
        const char* text;
        QStringList names;
    };
    // "ABC" finds "abc9" but not "ＡＢＣ９", and the full-width searches do the reverse. In the Greek
    // case the capital Σ has to fold to σ even at the end of the word, where normal spelling would
    // use ς.
    const Case cases[] = {
        {"äöz", {QStringLiteral("ÄÖZ1"), QStringLiteral("äöz2")}},
        {"ÖZ1", {QStringLiteral("ÄÖZ1")}},
        {"ａｂｃ", {QStringLiteral("ＡＢＣ９")}},
        {"ＡＢＣ９", {QStringLiteral("ＡＢＣ９")}},
        {"ABC", {QStringLiteral("abc9")}},
        {"dell", {QStringLiteral("DELL 电脑")}},
        {"电脑", {QStringLiteral("DELL 电脑"), QStringLiteral("电脑桌")}},
        {"0%", {QStringLiteral("50% 投影")}},
        {"οδοσ", {QStringLiteral("ΟΔΟΣ")}},
    };
    for (const Case& c : cases) {
        AssetListFilter f;
        f.searchItem = 2;
        f.searchText = QString::fromUtf8(c.text);
        EXPECT_EQ(namesFound(BuildAssetList(f, OperState(), t.dialect())), c.names) << c.text;
    }
}

TEST_P(TextRulesTest, TypeAheadInAKeyedListFoldsEveryLetter)
{
    addAssets({QStringLiteral("abc"), QStringLiteral("ÄÖZ1"), QStringLiteral("ＡＢＣ９")});
    KeyedRowSource rows;
    QString error;
    // Ordering by F_ID makes row numbers follow the order of insertion: abc is 0, ÄÖZ1 is 1, ＡＢＣ９
    // is 2.
    ASSERT_EQ(rows.open(t.dm(), RowQuery {"select * from t_assets", {}, "F_ID", {{"F_ID"}}}, {}, &error),
        KeyedRowSource::Outcome::Ok)
        << error.toStdString();
    const int name = rows.fieldIndex("F_name");
    EXPECT_EQ(rows.findPrefix(name, QStringLiteral("äö"), 0), 1);
    // Row 0 starts with the same letters in ordinary width and must be passed over; a prefix found
    // nowhere gives -1.
    EXPECT_EQ(rows.findPrefix(name, QStringLiteral("ａｂ"), 0), 2);
    EXPECT_EQ(rows.findPrefix(name, QStringLiteral("xyz"), 0), -1);
}

TEST_P(TextRulesTest, OperatorNamesThatFoldAlikeAreOneName)
{
    struct Case
    {
        const char* stored;
        const char* added;
        OperatorAdmin::SaveResult result;
    };
    // The cases share one database, so each stored name must also differ from the names saved by
    // the cases before it. The last case shows that an existing name may be the beginning of a new
    // one.
    const Case cases[] = {
        {"ÄÖZ1", "äöz1", OperatorAdmin::SaveResult::Duplicate},
        {"ＡＢＣ９", "ａｂｃ９", OperatorAdmin::SaveResult::Duplicate},
        {"Clerk", "CLERK", OperatorAdmin::SaveResult::Duplicate},
        {"ＸＹＺ", "XYZ", OperatorAdmin::SaveResult::Saved},
        {"张三", "张三丰", OperatorAdmin::SaveResult::Saved},
    };
    for (const Case& c : cases) {
        OperatorAdmin::Record r;
        r.name = QString::fromUtf8(c.stored);
        ASSERT_EQ(OperatorAdmin::Save(t.dm(), r, "", false, {}), OperatorAdmin::SaveResult::Saved)
            << c.stored;
        r.name = QString::fromUtf8(c.added);
        EXPECT_EQ(OperatorAdmin::Save(t.dm(), r, "", false, {}), c.result) << c.added;
    }
    // Editing an operator and keeping the name (in another case) is no duplicate of itself.
    const int id
        = t.dm().QueryInt("select F_ID from OperList where F_Name = :n", {{"n", QStringLiteral("ÄÖZ1")}});
    OperatorAdmin::Record r;
    // The id is what lets Save leave this operator's own row out of the duplicate check. It was
    // looked up by the stored spelling "ÄÖZ1", the only one of the pair that was accepted above.
    r.id = id;
    r.name = QStringLiteral("äöz1");
    EXPECT_EQ(OperatorAdmin::Save(t.dm(), r, "", true, {}), OperatorAdmin::SaveResult::Saved);
}

TEST_P(TextRulesTest, SiblingCategoriesThatFoldAlikeAreRefused)
{
    CategoryTree tree {t.dm()};
    ASSERT_EQ(
        tree.Add("901", QStringLiteral("ÄÖZ1"), QStringLiteral("\\\\ÄÖZ1")), CategoryTree::Outcome::Done);
    ASSERT_EQ(
        tree.Add("902", QStringLiteral("ＡＢＣ"), QStringLiteral("\\\\ＡＢＣ")), CategoryTree::Outcome::Done);
    EXPECT_EQ(
        tree.Add("903", QStringLiteral("äöz1"), QStringLiteral("\\\\äöz1")), CategoryTree::Outcome::Refused);
    EXPECT_EQ(tree.Add("904", QStringLiteral("ａｂｃ"), QStringLiteral("\\\\ａｂｃ")),
        CategoryTree::Outcome::Refused);
    // Accepted although both "ＡＢＣ" and its lower-case form were tried before: the ordinary-width
    // name folds to a different key.
    EXPECT_EQ(tree.Add("905", QStringLiteral("ABC"), QStringLiteral("\\\\ABC")), CategoryTree::Outcome::Done);
    // A refusal must also leave no row behind, so the table is checked besides the outcome.
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_treecode where F_code in ('903', '904')"), 0);
}

TEST_P(TextRulesTest, CodeListNamesCountEntriesThatFoldAlikeOnce)
{
    for (const char* n : {"ÄÖZ1", "äöz1", "ＡＢＣ", "ａｂｃ", "ABC"})
        ASSERT_TRUE(t.dm().ExecSql(
            "insert into t_code (F_name, F_type) values (:n, 'qxtest')", {{"n", QString::fromUtf8(n)}}));
    // Five entries fold to three keys. Which spelling stands for a group is left open, so the
    // names are folded before comparing, and sorted so that the order of the list does not matter
    // either.
    QStringList names = CodeListNames(t.dm(), "qxtest");
    for (QString& n : names)
        n = FoldKey(n);
    names.sort();
    EXPECT_EQ(names, QStringList({"abc", QStringLiteral("äöz1"), QStringLiteral("ａｂｃ")}));
}

// Pinyin: bei < chong < shang < tian < xi, which code point order (上 北 天 西 重) is not; Latin
// letters follow the Chinese, without regard to case.
const QStringList PinyinOrder
    = {QStringLiteral("北京"), QStringLiteral("重庆"), QStringLiteral("上海"), QStringLiteral("天津"),
        QStringLiteral("西安"), QStringLiteral("apple"), QStringLiteral("Banana"), QStringLiteral("cherry")};

TEST_P(TextRulesTest, GridsAndListsSortChineseByPinyin)
{
    addAssets({QStringLiteral("上海"), QStringLiteral("cherry"), QStringLiteral("天津"),
        QStringLiteral("北京"), QStringLiteral("Banana"), QStringLiteral("重庆"), QStringLiteral("apple"),
        QStringLiteral("西安")});
    // PostgreSQL by default puts NULL last in an ascending sort and SQLite puts it first; here it
    // has to come first on both. It reads back as an empty string, which is why the expected list
    // starts with one.
    ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_name, F_delFlag) values (NULL, 0)"));
    auto names = [](RowSource& rows) {
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, rows.fieldIndex("F_name")).toString();
        return out;
    };
    const QStringList ascending = QStringList {QString()} + PinyinOrder;
    QStringList descending = ascending;
    // A plain reversal is a valid expectation because no two names are equal, so no ties could
    // keep their order. The NULL row moves to the end.
    std::reverse(descending.begin(), descending.end());

    KeyedRowSource keyed;
    QString error;
    ASSERT_EQ(keyed.open(t.dm(), RowQuery {"select * from t_assets", {}, "F_ID", {{"F_name"}}}, {}, &error),
        KeyedRowSource::Outcome::Ok)
        << error.toStdString();
    EXPECT_EQ(names(keyed), ascending) << "the list's own ORDER BY";
    // The flag true asks for descending order. This replaces the ascending order the rows were
    // opened with.
    ASSERT_TRUE(keyed.sort({{keyed.fieldIndex("F_name"), true}}));
    EXPECT_EQ(names(keyed), descending) << "a grid's sort";

    ColumnStoreRowSource all;
    QSqlQuery q(t.db());
    // The rows are loaded in the order of insertion, starting with 上海 and cherry, so the pinyin
    // order checked below has to come from sort itself.
    ASSERT_TRUE(t.dm().run(q, "select * from t_assets order by F_ID", {}));
    ASSERT_TRUE(all.load(q, &error)) << error.toStdString();
    ASSERT_TRUE(all.sort({{all.fieldIndex("F_name"), false}}));
    EXPECT_EQ(names(all), ascending) << "rows held in memory";
}

QX_INSTANTIATE_ENGINES(TextRulesTest);

// Another SQLite client sees a plain database: nothing in the file needs this program's functions.
TEST(SqliteFile, StaysReadableAndWritableWithoutTheProgramsFunctions)
{
    TestDb t(Engine::SQLite);
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code, F_name) values ('ÄÖZ1', '北京')"));
    const QString file = t.db().databaseName();
    t.closeConnection();
    const QString conn = QUuid::createUuid().toString();
    {
        // The inner block ends the life of the query and the connection object before
        // removeDatabase is called; Qt warns that the connection is still in use otherwise.
        QSqlDatabase plain = QSqlDatabase::addDatabase("QSQLITE", conn);
        plain.setDatabaseName(file);
        ASSERT_TRUE(plain.open());
        QSqlQuery q(plain);
        ASSERT_TRUE(q.exec("pragma integrity_check") && q.next());
        EXPECT_EQ(q.value(0).toString(), "ok");
        EXPECT_FALSE(q.exec("select qx_fold('A')")) << "the plain connection has no such function";
        // The underscore is a wildcard in LIKE, so it is escaped to match literally. The search
        // covers the stored definitions of tables, indexes, triggers and views.
        ASSERT_TRUE(q.exec("select count(*) from sqlite_master where sql like '%qx!_fold%' escape '!' or sql "
                           "like '%qx!_order%' escape '!'")
            && q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
        // An index or trigger on this table that called one of the program's functions would make
        // the insert or the update below fail with an unknown function.
        EXPECT_TRUE(q.exec("insert into t_assets (F_code, F_name) values ('äöz1', '上海')"))
            << q.lastError().text().toStdString();
        EXPECT_TRUE(q.exec("update t_assets set F_name = 'x' where F_code = 'ÄÖZ1'"));
        // Checked again because the file has now been written to by the plain connection.
        ASSERT_TRUE(q.exec("pragma integrity_check") && q.next());
        EXPECT_EQ(q.value(0).toString(), "ok");
        plain.close();
    }
    QSqlDatabase::removeDatabase(conn);
}
