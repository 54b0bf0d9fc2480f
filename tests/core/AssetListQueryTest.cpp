/*
 * Checks the register's list query in two ways: by running it and comparing the codes it returns,
 * and by asking the engine which index its plan uses. SetUp stores five cards that most filter
 * tests share, while two tests delete them and insert their own. codes() runs the complete
 * statement from sql(), whereas the plan checks take the where member, itself a statement that can
 * be explained. A derived fixture holds the trigram test so that it can be instantiated for
 * PostgreSQL alone.
 */
#include "AssetListQuery.h"
#include "CategoryTree.h"
#include "OperState.h"
#include "TestDb.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct Card
{
    const char* code;
    const char* name;
    const char* type;
    const char* dept;
    int disposed; // -1 NULL
};

} // namespace

class AssetListQueryTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // In these literals each backslash is doubled, so A1's type reads \\电子设备\电脑. A3's 电脑配件
        // begins like A1's category without lying below it, A2's flag is NULL, and A4 is the only
        // disposed card.
        const Card cards[] = {
            {"A1", "笔记本电脑", "\\\\电子设备\\电脑", "技术部", 0},
            {"A2", "台式电脑 50%", "\\\\电子设备\\电脑\\台式机", "技术部", -1},
            {"A3", "电脑桌", "\\\\电子设备\\电脑配件", "财务部", 0},
            {"A4", "打印机_彩色", "\\\\办公设备", "财务部", 1},
            {"B5", "O'Brien 的椅子", "\\\\家具", "", 0},
        };
        for (const Card& c : cards) {
            ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code, F_name, F_type, F_useDept, F_delFlag) "
                                       "values (:c, :n, :t, :d, :f)",
                {{"c", c.code}, {"n", QString::fromUtf8(c.name)}, {"t", QString::fromUtf8(c.type)},
                    {"d", QString::fromUtf8(c.dept)},
                    {"f", c.disposed < 0 ? QVariant() : QVariant(c.disposed)}}));
        }
    }

    // The codes are compared as a list, so their order counts as well as their number.
    QStringList codes(const AssetListFilter& f, const OperState& oper = OperState())
    {
        const AssetListStatement s = BuildAssetList(f, oper, t.dialect());
        return t.dm().ComboItems("select F_code from (" + s.sql() + ") x", s.params);
    }

    // The engine's plan of a statement, every line of it.
    QString plan(const QString& where, const SqlParams& params)
    {
        // Despite its name, where has to be a whole statement, since it directly follows the
        // explain keyword.
        QSqlQuery q(t.db());
        if (t.dialect().isPostgres()) {
            // EXPLAIN cannot be prepared: the test's own values go in as literals.
            QString sql = t.dialect().translate(where) + ' ';
            // The word boundary keeps a name such as :p1 from being replaced inside :p10, and
            // quotes in a value are doubled to keep the literal whole.
            for (auto it = params.cbegin(); it != params.cend(); ++it)
                sql.replace(QRegularExpression(":" + it.key() + "\\b"),
                    "'" + it.value().toString().replace("'", "''") + "'");
            // On a table of a few rows PostgreSQL would prefer reading it through even with a
            // fitting index. This makes that choice costly, and it holds for the rest of the
            // session.
            EXPECT_TRUE(q.exec("set enable_seqscan = off"));
            EXPECT_TRUE(q.exec("explain " + sql)) << sql.toStdString();
        } else {
            // SQLite can prepare its explain statement, so the values stay bound.
            EXPECT_TRUE(t.dm().run(q, "explain query plan " + where, params));
        }
        QString out;
        // SQLite puts the readable part of a plan line in a later column, so all columns are
        // joined. The blanks between them also let a search for " SCAN" match at the start of that
        // part.
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out += q.value(i).toString() + ' ';
        return out;
    }
};

TEST_P(AssetListQueryTest, EachFilterNarrowsTheListAsTheOperatorMeansIt)
{
    AssetListFilter f;
    EXPECT_EQ(codes(f), QStringList({"A1", "A2", "A3", "B5"})) << "disposed left out, NULL counts as kept";
    // The filters below are copies of f, so they all include the disposed A4.
    f.includeDisposed = true;
    EXPECT_EQ(codes(f).size(), 5);

    struct Case
    {
        int item;
        const char* text;
        QStringList codes;
    };
    // Item 2 searches the name and item 1 the code. The text is trimmed and compared without
    // regard to case: " a " finds A1 to A4 but not B5. %, _ and [ stand for themselves, so [ finds
    // nothing, and an empty text sets no condition.
    const Case searches[] = {
        {2, "电脑", {"A1", "A2", "A3"}},
        {2, "50%", {"A2"}},
        {2, "_", {"A4"}},
        {2, "o'brien", {"B5"}},
        {1, " a ", {"A1", "A2", "A3", "A4"}},
        {2, "", {"A1", "A2", "A3", "A4", "B5"}},
        {2, "[", {}},
    };
    for (const Case& c : searches) {
        AssetListFilter s = f;
        s.searchItem = c.item;
        s.searchText = QString::fromUtf8(c.text);
        EXPECT_EQ(codes(s), c.codes) << c.text;
    }

    // navPage 1 is the tree page, where categoryPath counts once categoryRoot is off.
    AssetListFilter tree = f;
    tree.navPage = 1;
    tree.categoryRoot = false;
    tree.categoryPath = QStringLiteral("\\\\电子设备\\电脑");
    EXPECT_EQ(codes(tree), QStringList({"A1", "A2"}))
        << "the category and everything below it, not the look-alike 电脑配件";
    tree.categoryPath = QStringLiteral("\\\\电子设备");
    EXPECT_EQ(codes(tree), QStringList({"A1", "A2", "A3"}));

    // listType keeps its default, which selects by department. Of these cards only B5 has an empty
    // one.
    AssetListFilter item = f;
    item.listAll = false;
    item.listValue = QString();
    EXPECT_EQ(codes(item), QStringList({"B5"})) << "the empty department matches empty and NULL";
    item.listValue = QStringLiteral("财务部");
    EXPECT_EQ(codes(item), QStringList({"A3", "A4"}));
    item.navPage = 1; // the item selection does not apply on the tree page
    EXPECT_EQ(codes(item).size(), 5);
}

TEST_P(AssetListQueryTest, TheDepartmentRestrictionComesFirstAndCombines)
{
    // A3 also has 电脑 in its name but belongs to 财务部, so the operator's restriction has to remove
    // it.
    OperState oper;
    oper.DeptFlag = 1;
    oper.OperDept = QStringLiteral("技术部");
    AssetListFilter f;
    f.searchItem = 2;
    f.searchText = QStringLiteral("电脑");
    EXPECT_EQ(codes(f, oper), QStringList({"A1", "A2"}));
    const AssetListStatement s = BuildAssetList(f, oper, t.dialect());
    EXPECT_LT(s.where.indexOf("F_useDept"), s.where.indexOf("F_name"));
    EXPECT_FALSE(s.where.contains(QStringLiteral("电脑"))) << "typed text never enters the statement";
}

// Each item list compares its column with the chosen name without regard to case, NULL as empty
// text; the empty name lists the cards without one.
TEST_P(AssetListQueryTest, ItemListsSelectTheirExactNameWithoutRegardToCase)
{
    // The position is the listType value, so the order must stay that of the item lists.
    const char* columns[] = {"F_useDept", "F_useState", "F_user", "F_addtype", "F_Method"};
    for (int kind = 0; kind < 5; ++kind) {
        SCOPED_TRACE(columns[kind]);
        ASSERT_TRUE(t.dm().ExecSql("delete from t_assets"));
        // A column name cannot be bound as a parameter, so it is put into the text; the values are
        // bound.
        const QString insert
            = QStringLiteral("insert into t_assets (F_code, %1) values (:c, :v)").arg(columns[kind]);
        // I1 and I2 differ only in case and both match "lab 甲". I3 merely begins with it and must
        // stay out. I4 is empty and I5 NULL, and the empty name has to find both.
        for (const auto& [code, value] : {std::pair {"I1", QVariant("Lab 甲")},
                 std::pair {"I2", QVariant("LAB 甲")}, std::pair {"I3", QVariant("Lab 甲乙")},
                 std::pair {"I4", QVariant("")}, std::pair {"I5", QVariant()}})
            ASSERT_TRUE(t.dm().ExecSql(insert, {{"c", code}, {"v", value}}));
        AssetListFilter f;
        f.listType = kind;
        f.listAll = false;
        f.listValue = QStringLiteral("lab 甲");
        EXPECT_EQ(codes(f), QStringList({"I1", "I2"}));
        f.listValue = QString();
        EXPECT_EQ(codes(f), QStringList({"I4", "I5"}));
    }
}

// A category takes in its own path and the paths below it, compared without regard to case;
// backslashes, % and _ in names are plain characters.
TEST_P(AssetListQueryTest, ACategoryListsItselfAndWhatIsBelowItOnly)
{
    ASSERT_TRUE(t.dm().ExecSql("delete from t_assets"));
    // They become C1 to C8 in this order. C5 would match if % and _ acted as wildcards. The
    // characters [ and ] stand directly before and after the backslash in ASCII, so C6 and C7
    // catch a range of paths whose bounds are off by one character.
    const char* types[] = {"\\\\Ab%_c", "\\\\ab%_C\\x", "\\\\AB%_C\\x\\y", "\\\\Ab%_cd", "\\\\Abx_c\\x",
        "\\\\Ab%_c]", "\\\\Ab%_c[", "\\\\Ab%_"};
    int n = 0;
    for (const char* type : types)
        ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code, F_type) values (:c, :t)",
            {{"c", QStringLiteral("C%1").arg(++n)}, {"t", QString::fromUtf8(type)}}));
    ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code, F_type) values ('C9', NULL)"));
    struct Case
    {
        const char* path;
        QStringList codes;
    };
    // A path that ends in a backslash takes in what lies below but not the category itself, so C1
    // drops out of the third case. The last two are mere beginnings of stored names, not
    // categories above them, and find nothing.
    const Case cases[] = {
        {"\\\\Ab%_c", {"C1", "C2", "C3"}},
        {"\\\\ab%_c\\X", {"C2", "C3"}},
        {"\\\\Ab%_c\\", {"C2", "C3"}},
        {"\\\\Ab", {}},
        {"\\\\Ab%", {}},
    };
    for (const Case& c : cases) {
        AssetListFilter f;
        f.navPage = 1;
        f.categoryRoot = false;
        f.categoryPath = QString::fromUtf8(c.path);
        EXPECT_EQ(codes(f), c.codes) << c.path;
    }
}

// The navigation filters are answered from the columns' indexes on both engines.
TEST_P(AssetListQueryTest, NavigationFiltersUseTheirIndexes)
{
    // For kind 0 the column is F_useDept, so the plan must name ix_t_assets_f_usedept.
    for (int kind = 0; kind < 5; ++kind) {
        AssetListFilter f;
        f.listType = kind;
        f.listAll = false;
        f.listValue = QStringLiteral("技术部");
        const AssetListStatement s = BuildAssetList(f, OperState(), t.dialect());
        const QString index = "ix_t_assets_" + ItemListColumn(kind).toLower();
        // SQLite reports an index name in the case it was created with, PostgreSQL folds unquoted
        // names to lower case.
        EXPECT_TRUE(plan(s.where, s.params).contains(index, Qt::CaseInsensitive)) << index.toStdString();
    }
    AssetListFilter f;
    f.navPage = 1;
    f.categoryRoot = false;
    f.categoryPath = QStringLiteral("\\\\电子设备");
    const AssetListStatement s = BuildAssetList(f, OperState(), t.dialect());
    // PostgreSQL answers the category's path range from an index of its own, SQLite from the plain
    // one on the column.
    const QString index = t.dialect().isPostgres() ? "ix_t_assets_f_type_range" : "ix_t_assets_f_type";
    const QString p = plan(s.where, s.params);
    EXPECT_TRUE(p.contains(index)) << p.toStdString();
    // Finding the index name is not enough: SQLite also writes SCAN t_assets USING INDEX when it
    // walks through the whole index, so scans are ruled out separately.
    EXPECT_FALSE(p.contains(" SCAN t_assets") || p.contains("Seq Scan")) << p.toStdString();
}

// The substring test of every quick-search item, as the dialect hands it to PostgreSQL, can be
// answered from that column's trigram index.
// SQLite scans the register: trigram indexes are PostgreSQL's.
class AssetListQueryTestOnPostgreSQL : public AssetListQueryTest
{
};

TEST_P(AssetListQueryTestOnPostgreSQL, OnPostgresTheQuickSearchCanUseItsTrigramIndex)
{
    QSqlQuery q(t.db());
    // Only bitmap scans remain, and a bitmap scan needs an index that answers the condition.
    ASSERT_TRUE(q.exec("set enable_seqscan = off"));
    ASSERT_TRUE(q.exec("set enable_indexscan = off"));
    for (int item = 1; item <= 8; ++item) {
        AssetListFilter f;
        f.searchItem = item;
        // Three characters between wildcards make one full trigram; a shorter text would give the
        // index nothing to look up.
        f.searchText = QStringLiteral("电脑桌");
        const AssetListStatement s = BuildAssetList(f, OperState(), t.dialect());
        // EXPLAIN cannot be prepared: the bound patterns go in as literals, longer names first so
        // that no name is taken for the start of another.
        QString sql = t.dialect().translate(s.where);
        QStringList names = s.params.keys();
        std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return a.size() > b.size(); });
        // This text has no quotes, so the values go in without the doubling that plan() does.
        for (const QString& name : names)
            sql.replace(':' + name, '\'' + s.params.value(name).toString() + '\'');
        ASSERT_TRUE(q.exec("explain " + sql)) << sql.toStdString();
        QString plan;
        // PostgreSQL returns its plan as one text column, a row for each line.
        while (q.next())
            plan += q.value(0).toString() + '\n';
        // A search on F_name, for example, has to show ix_t_assets_f_name_trgm.
        const QString index = "ix_t_assets_" + QuickSearchColumn(item).toLower() + "_trgm";
        EXPECT_TRUE(plan.contains(index)) << index.toStdString() << "\n" << plan.toStdString();
    }
}

QX_INSTANTIATE_ENGINES(AssetListQueryTest);
// Tests of the base fixture are not repeated here; only those declared on the derived one run.
QX_INSTANTIATE_POSTGRESQL(AssetListQueryTestOnPostgreSQL);
