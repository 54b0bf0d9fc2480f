/*
 * Checks which commands an operator gets to see from the rights stored for his name. grant()
 * writes an operator and his rights, Rights::VisibleCommands turns them into a set of command
 * codes, and the tests look for codes and groups in that set. Some commands have no right of their
 * own and follow that of a parent command. Two plain tests at the end check the caption table and
 * the number patterns and need no database.
 */
#include "Rights.h"
#include "CommandCodes.h"
#include "OperState.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <gtest/gtest.h>

namespace {

// Rights are stored by name, so each code is looked up in Limits first. A code absent there
// inserts no row and raises no error. Each call adds the operator too, so call it once per name.
void grant(DataServices& dm, const QString& oper, const QList<int>& codes)
{
    ASSERT_TRUE(
        dm.ExecSql("insert into OperList (F_Name, F_PassWord, F_Flag) values (:n, '', 0)", {{"n", oper}}));
    for (int code : codes) {
        ASSERT_TRUE(dm.ExecSql("insert into OperLimit (F_OperName, F_lmtName) "
                               "select :n, F_name from Limits where F_code = :c",
            {{"n", oper}, {"c", QString::number(code)}}));
    }
}

} // namespace

class RightsTest : public DbTest
{
};

TEST_P(RightsTest, TheAdministratorInAnyLetterCaseSeesEveryCommand)
{
    // Spaces around the name are ignored as well as its case.
    for (const QString& name :
        {QStringLiteral("admin"), QStringLiteral(" ADMIN "), QStringLiteral("Admin")}) {
        const QSet<int> v = Rights::VisibleCommands(t.dm(), name);
        for (const Rights::Command& c : Rights::Table())
            EXPECT_TRUE(v.contains(c.code)) << name.toStdString() << " " << c.code;
        for (int g = 1; g <= 5; ++g)
            EXPECT_TRUE(Rights::GroupVisible(v, g));
        EXPECT_TRUE(v.contains(Cmd::BackupRestore));
        EXPECT_TRUE(v.contains(Cmd::BatchTypeChange));
    }
}

TEST_P(RightsTest, AnOperatorSeesExactlyTheCommandsOfTheRightsHeld)
{
    grant(t.dm(), QStringLiteral("nobody"), {});
    const QSet<int> none = Rights::VisibleCommands(t.dm(), "nobody");
    for (int g = 1; g <= 5; ++g)
        EXPECT_FALSE(Rights::GroupVisible(none, g)) << g;
    // The whole set is compared, so a command wrongly shown to everyone fails here too.
    EXPECT_EQ(none, (QSet<int> {Cmd::YearlyDepreciation, Cmd::DetailSort, Cmd::DetailReturn}))
        << "only the commands shown to everyone";

    grant(t.dm(), QStringLiteral("clerk"), {Cmd::AssetNew, Cmd::ShowFieldList, Cmd::ChangeQuery});
    const QSet<int> v = Rights::VisibleCommands(t.dm(), "clerk");
    EXPECT_TRUE(v.contains(Cmd::AssetNew));
    EXPECT_TRUE(v.contains(Cmd::DetailNew)) << "detail 新增 follows 201";
    EXPECT_FALSE(v.contains(Cmd::AssetEdit));
    EXPECT_FALSE(v.contains(Cmd::DetailEdit));
    EXPECT_FALSE(v.contains(Cmd::DetailRename)) << "更名 follows 202";
    // Follows the right to edit assets, which this clerk does not hold.
    EXPECT_FALSE(v.contains(Cmd::BatchTypeChange));
    EXPECT_TRUE(v.contains(Cmd::DetailFieldList));
    EXPECT_FALSE(v.contains(Cmd::DetailSaveGridSettings));
    EXPECT_TRUE(Rights::GroupVisible(v, 2));
    EXPECT_TRUE(Rights::GroupVisible(v, 4));
    EXPECT_FALSE(Rights::GroupVisible(v, 1));
    EXPECT_FALSE(Rights::GroupVisible(v, 5));
    // Rights are held by name; another operator's grants do not leak.
    EXPECT_FALSE(Rights::HasLimit(t.dm(), "nobody", Cmd::AssetNew));
}

TEST_P(RightsTest, EachFollowerComesWithItsOwnParentAlone)
{
    // Each follower, granted its parent alone, shows; granted every other right, it does not.
    const std::pair<int, int> followers[] = {
        {Cmd::DetailNew, Cmd::AssetNew},
        {Cmd::DetailEdit, Cmd::AssetEdit},
        {Cmd::DetailDelete, Cmd::AssetDelete},
        {Cmd::DetailRename, Cmd::AssetEdit},
        {Cmd::DetailExport, Cmd::Export},
        {Cmd::DetailFieldList, Cmd::ShowFieldList},
        {Cmd::DetailSaveGridSettings, Cmd::SaveGridSettings},
        {Cmd::BatchTypeChange, Cmd::AssetEdit},
    };
    // Raised once per round and used in both names, as in alone1 and without1, so no operator gets
    // rights from an earlier round.
    int n = 0;
    for (const auto& [follower, parent] : followers) {
        SCOPED_TRACE(follower);
        const QString alone = QStringLiteral("alone%1").arg(++n);
        grant(t.dm(), alone, {parent});
        EXPECT_TRUE(Rights::VisibleCommands(t.dm(), alone).contains(follower));
        // Everything in the table except the parent, so a follower tied to a wrong right would
        // show up.
        QList<int> others;
        for (const Rights::Command& c : Rights::Table())
            if (c.code != parent)
                others << c.code;
        const QString without = QStringLiteral("without%1").arg(n);
        grant(t.dm(), without, others);
        EXPECT_FALSE(Rights::VisibleCommands(t.dm(), without).contains(follower));
    }
}

TEST_P(RightsTest, AFailingRightsCheckHidesTheCommand)
{
    // The right is really held, so the false below can only come from the failed check.
    grant(t.dm(), QStringLiteral("clerk"), {Cmd::AssetNew});
    // Created before the connection closes, so that it is there to collect the message.
    ScriptedHost host;
    t.closeConnection();
    EXPECT_FALSE(Rights::HasLimit(t.dm(), "clerk", Cmd::AssetNew));
    // value(0) gives an empty string if no message came, so the test fails instead of reading past
    // the end.
    EXPECT_EQ(host.texts().value(0), QStringLiteral("操作失败，请检查数据连接... "));
}

QX_INSTANTIATE_ENGINES(RightsTest);

TEST(Rights, TableHoldsFortyThreeCodesWithTheirCaptions)
{
    EXPECT_EQ(Rights::Table().size(), 43);
    EXPECT_EQ(Rights::Caption(Cmd::Stocktake), QStringLiteral("资产盘点"));
    EXPECT_EQ(Rights::Caption(Cmd::StocktakeApply), QStringLiteral("处理盘点结果"));
    EXPECT_EQ(Rights::Caption(Cmd::AuditTrail), QStringLiteral("操作审计"));
    EXPECT_EQ(Rights::Caption(Cmd::ReportCategorySummary), QStringLiteral("固定资分类统计表"));
    EXPECT_EQ(Rights::Caption(Cmd::Options), QStringLiteral("选项..."));
    // A code outside the table gives an empty caption.
    EXPECT_EQ(Rights::Caption(999), QString());
}

TEST(OperState, NumberPatternsFromDecimals)
{
    struct Case
    {
        int n, kind;
        const char* pattern;
    };
    // The first number is the count of decimals. Kind 1 makes them all optional, so 3 gives 0.###.
    // Kind 2 keeps the first two fixed and the rest optional, so 4 gives 0.00##. With 0 decimals
    // the point still stays.
    const Case cases[] = {{3, 1, "0.###"}, {2, 1, "0.##"}, {0, 1, "0."}, {4, 2, "￥,0.00##"},
        {1, 3, "￥,0.0"}, {0, 2, "￥,0."}, {5, 2, "￥,0.00###"}};
    for (const Case& c : cases)
        EXPECT_EQ(BuildNumberFormat(c.n, c.kind), QString::fromUtf8(c.pattern)) << c.n << "/" << c.kind;
}
