/*
 * Runs the batch category change, the clean-up after an import and the deletion of assets and
 * attached records against a test database, and checks both the reported outcome and the rows left
 * behind. Tests insert rows through add or plain SQL, call the service, then read the tables back
 * through the same t.dm(). The fixture's host holds what the operator was told, so a test can also
 * show that nothing was said.
 */
#include "AssetRegisterService.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <gtest/gtest.h>

using namespace AssetRegisterService;

class AssetRegisterServiceTest : public DbTest
{
protected:
    int add(const char* code, const char* type)
    {
        // The code serves as the name too. The check is EXPECT because ASSERT returns without a
        // value, which a function returning int cannot do.
        EXPECT_TRUE(t.dm().ExecSql("insert into t_assets (F_code, F_name, F_type) values (:c, :c, :t)",
            {{"c", QString::fromLatin1(code)}, {"t", QString::fromUtf8(type)}}));
        return t.dm().QueryInt(
            "select F_ID from t_assets where F_code = :c", {{"c", QString::fromLatin1(code)}});
    }
    QString typeOf(int id)
    {
        return t.dm().QueryString("select F_type from t_assets where F_ID = :id", {{"id", id}});
    }
    ScriptedHost host;
};

TEST_P(AssetRegisterServiceTest, BatchCategoryChangeCountsRowsDeletedMeanwhile)
{
    const int a = add("A", "\\\\旧");
    const int b = add("B", "\\\\旧");
    const int c = add("C", "\\\\旧");
    // Two levels of the category tree; the F_likecode of 001001 is the path that the change below
    // asks for.
    ASSERT_TRUE(t.dm().ExecSql("insert into t_treecode (F_code, F_name, F_likecode, F_flag) "
                               "values ('001', :n, :p, 'type'), ('001001', :m, :q, 'type')",
        {{"n", QString::fromUtf8("新")}, {"p", QString::fromUtf8("\\\\新")}, {"m", QString::fromUtf8("类")},
            {"q", QString::fromUtf8("\\\\新\\类")}}));
    // B is deleted at another workstation after the operator selected it.
    ASSERT_EQ(DeleteAsset(t.dm(), RowRef {b}), DeleteOutcome::Deleted);
    // The blanks around the path are not stored. Of the three ids b is gone, so changed is 2 and
    // missing is 1, and the batch still counts as ok.
    const BatchResult r = ChangeCategory(t.dm(), {a, b, c}, QString::fromUtf8(" \\\\新\\类 "));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.changed, 2);
    EXPECT_EQ(r.missing, 1);
    EXPECT_EQ(typeOf(a), QString::fromUtf8("\\\\新\\类"));
    EXPECT_EQ(typeOf(c), QString::fromUtf8("\\\\新\\类"));
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_assets where F_rowver = 1"), 2)
        << "each row changed is a new version";
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(AssetRegisterServiceTest, BatchCategoryChangeOnALostConnectionChangesNothingAndSaysSo)
{
    const int a = add("A", "\\\\旧");
    // The row has to be added first, since add needs the connection.
    t.closeConnection();
    const BatchResult r = ChangeCategory(t.dm(), {a}, QStringLiteral("x"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.changed, 0);
    EXPECT_EQ(host.texts().value(0), DataServices::failText());
}

TEST_P(AssetRegisterServiceTest, ClearImportRowsAndDeletesOfAttachedRecords)
{
    // The first two rows have neither code nor name and are removed. B9 has a code, so it stays
    // and gains F_mainID = F_ID; with K that leaves 2.
    ASSERT_TRUE(
        t.dm().ExecSql("insert into t_assets (F_code, F_name) values ('', ''), (NULL, NULL), ('B9', NULL)"));
    const int kept = add("K", "");
    ASSERT_TRUE(t.dm().ExecSql(
        "update t_assets set F_mainID = F_ID, F_delFlag = 1 where F_ID = :id", {{"id", kept}}));
    EXPECT_TRUE(ClearImportRows(t.dm()));
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_assets"), 2);
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_assets where F_mainID = F_ID"), 2);
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_assets where F_delFlag = 1"), 1)
        << "a card that already had its link keeps its state";

    // Each kind deletes from its own table, by F_ID only.
    const AttachedKind kinds[] = {AttachedKind::Accessory, AttachedKind::Picture, AttachedKind::Document,
        AttachedKind::Change, AttachedKind::Repair, AttachedKind::Borrowing};
    for (AttachedKind k : kinds) {
        const QString table = AttachedTable(k);
        // Both rows share F_mainID 1: deleting by owner would remove the two of them, deleting by
        // F_ID leaves 1.
        ASSERT_TRUE(t.dm().ExecSql("insert into " + table + " (F_mainID) values (1), (1)"));
        const int id = t.dm().QueryInt("select max(F_ID) from " + table);
        EXPECT_EQ(DeleteAttachedRecord(t.dm(), k, RowRef {id}), DeleteOutcome::Deleted);
        EXPECT_EQ(t.dm().QueryInt("select count(*) from " + table), 1) << table.toStdString();
    }
}

QX_INSTANTIATE_ENGINES(AssetRegisterServiceTest);
