#include "AssetListQuery.h"
#include "OperState.h"
#include "TestDb.h"

#include <QSqlQuery>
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
        const Card cards[] = {
            {"A1", "笔记本电脑", "\\\\电子设备\\电脑", "技术部", 0},
            {"A2", "台式电脑 50%", "\\\\电子设备\\电脑\\台式机", "技术部", -1},
            {"A3", "电脑桌", "\\\\电子设备\\电脑配件", "财务部", 0},
            {"A4", "打印机_彩色", "\\\\办公设备", "财务部", 1},
            {"B5", "O'Brien 的椅子", "\\\\家具", "", 0},
        };
        for (const Card& c : cards) {
            ASSERT_TRUE(t.dm().ExecSql(
                "insert into t_assets (F_code, F_name, F_type, F_useDept, F_delFlag) values (:c, :n, :t, :d, :f)",
                {{"c", c.code}, {"n", QString::fromUtf8(c.name)}, {"t", QString::fromUtf8(c.type)},
                 {"d", QString::fromUtf8(c.dept)}, {"f", c.disposed < 0 ? QVariant() : QVariant(c.disposed)}}));
        }
    }

    QStringList codes(const AssetListFilter& f, const OperState& oper = OperState())
    {
        const AssetListStatement s = BuildAssetList(f, oper);
        return t.dm().ComboItems("select F_code from (" + s.sql() + ") x", s.params);
    }
};

TEST_P(AssetListQueryTest, EachFilterNarrowsTheListAsTheOperatorMeansIt)
{
    AssetListFilter f;
    EXPECT_EQ(codes(f), QStringList({"A1", "A2", "A3", "B5"})) << "disposed left out, NULL counts as kept";
    f.includeDisposed = true;
    EXPECT_EQ(codes(f).size(), 5);

    struct Case
    {
        int item;
        const char* text;
        QStringList codes;
    };
    const Case searches[] = {
        {2, "电脑", {"A1", "A2", "A3"}}, {2, "50%", {"A2"}},    {2, "_", {"A4"}}, {2, "o'brien", {"B5"}},
        {1, " a ", {"A1", "A2", "A3", "A4"}}, {2, "", {"A1", "A2", "A3", "A4", "B5"}}, {2, "[", {}},
    };
    for (const Case& c : searches) {
        AssetListFilter s = f;
        s.searchItem = c.item;
        s.searchText = QString::fromUtf8(c.text);
        EXPECT_EQ(codes(s), c.codes) << c.text;
    }

    AssetListFilter tree = f;
    tree.navPage = 1;
    tree.categoryRoot = false;
    tree.categoryPath = QStringLiteral("\\\\电子设备\\电脑");
    EXPECT_EQ(codes(tree), QStringList({"A1", "A2"}))
        << "the category and everything below it, not the look-alike 电脑配件";
    tree.categoryPath = QStringLiteral("\\\\电子设备");
    EXPECT_EQ(codes(tree), QStringList({"A1", "A2", "A3"}));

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
    OperState oper;
    oper.DeptFlag = 1;
    oper.OperDept = QStringLiteral("技术部");
    AssetListFilter f;
    f.searchItem = 2;
    f.searchText = QStringLiteral("电脑");
    EXPECT_EQ(codes(f, oper), QStringList({"A1", "A2"}));
    const AssetListStatement s = BuildAssetList(f, oper);
    EXPECT_LT(s.where.indexOf("F_useDept"), s.where.indexOf("F_name"));
    EXPECT_FALSE(s.where.contains(QStringLiteral("电脑"))) << "typed text never enters the statement";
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
        f.searchText = QStringLiteral("电脑桌");
        const AssetListStatement s = BuildAssetList(f, OperState());
        // EXPLAIN cannot be prepared: the test's own pattern goes in as a literal.
        QString sql = t.dialect().translate(s.where);
        sql.replace(":QuickText", "'%电脑桌%'");
        ASSERT_TRUE(q.exec("explain " + sql)) << sql.toStdString();
        QString plan;
        while (q.next())
            plan += q.value(0).toString() + '\n';
        const QString index = "ix_t_assets_" + QuickSearchColumn(item).toLower() + "_trgm";
        EXPECT_TRUE(plan.contains(index)) << index.toStdString() << "\n" << plan.toStdString();
    }
}

QX_INSTANTIATE_ENGINES(AssetListQueryTest);
QX_INSTANTIATE_POSTGRESQL(AssetListQueryTestOnPostgreSQL);
