/*
 * Checks the category tree, whose nodes carry a code of three digits per level and a path made of
 * names behind two backslashes. The first tests cover the plain functions that build paths,
 * replace a path prefix and arrange rows under their parents. The CategoryTreeDb tests then store
 * categories and assets, let CategoryTree number, add, rename, delete or load them, and read both
 * tables back. Assets refer to a category by its path, so a rename has to change both tables
 * together or neither.
 */
#include "CategoryTree.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// code, name, path of stored categories
struct Row
{
    const char* code;
    const char* name;
    const char* path;
};

} // namespace

TEST(CategoryPaths, AreBuiltFromNamesWithTheThreeBackslashRunReduced)
{
    struct Case
    {
        QStringList names;
        const char* path;
    };
    // The names are joined by single separators behind the leading two. In the last case the empty
    // name would give two separators, nothing, then a third before "B", and the run of three is
    // cut to two.
    const Case cases[] = {
        {{}, R"(\\)"},
        {{"A"}, R"(\\A)"},
        {{"A", "B", "C"}, R"(\\A\B\C)"},
        // An empty top-level name would leave three separators in a row.
        {{"", "B"}, R"(\\B)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CategoryTree::NodePath(c.names), text(c.path)) << c.names.join('|').toStdString();

    struct Child
    {
        const char* parent;
        const char* name;
        const char* path;
    };
    // Under the root, a separator plus "A" would follow the two already there, so the reduction is
    // needed here too; at the deeper levels one separator is simply added.
    const Child children[] = {
        {R"(\\)", "A", R"(\\A)"},
        {R"(\\A)", "B", R"(\\A\B)"},
        {R"(\\A\B)", "电脑", R"(\\A\B\电脑)"},
    };
    for (const Child& c : children)
        EXPECT_EQ(CategoryTree::ChildPath(text(c.parent), text(c.name)), text(c.path)) << c.path;

    // Each run of three found from the left becomes two and the search goes on behind it. Six are
    // two such runs and give four; of four, the first three give two and the last one stays, which
    // makes three. A second pass would therefore change the result again.
    const std::pair<const char*, const char*> reductions[] = {
        {R"(\\\A)", R"(\\A)"},
        {R"(\\\\\\)", R"(\\\\)"},
        {R"(\\A\\\B)", R"(\\A\\B)"},
        // One pass from the left, as the paths always were built: four become three.
        {R"(\\\\)", R"(\\\)"},
    };
    for (const auto& [in, out] : reductions)
        EXPECT_EQ(CategoryTree::ReducePath(text(in)), text(out)) << in;
}

TEST(CategoryPaths, ARenameReachesOnlyThePathAndWhatLiesBelowIt)
{
    const QString from = text(R"(\\电脑)"), to = text(R"(\\计算机)");
    // The old path has to be followed by a separator or by the end of the text. The third path
    // merely begins with the same characters, and the fourth has the name at a deeper level, so
    // both stay as they are.
    const std::pair<const char*, const char*> cases[] = {
        {R"(\\电脑)", R"(\\计算机)"},
        {R"(\\电脑\笔记本)", R"(\\计算机\笔记本)"},
        {R"(\\电脑配件)", R"(\\电脑配件)"},
        {R"(\\其他\电脑)", R"(\\其他\电脑)"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(CategoryTree::ReplacePathPrefix(text(path), from, to), text(expected)) << path;
    // The old path is matched without regard to letter case, while the part below it is carried
    // over unchanged.
    EXPECT_EQ(CategoryTree::ReplacePathPrefix(text(R"(\\PC\a)"), text(R"(\\pc)"), to), text(R"(\\计算机\a)"));
}

TEST(CategoryArrange, RowsInCodeOrderHangUnderTheCodeTheyStartWith)
{
    // The order matters: a parent comes before its children, so the node a row belongs to has
    // already been placed when the row is reached.
    const QStringList codes = {"001", "001001", "001001001", "001001002", "001002", "002", "002001", "003"};
    QList<tNodeData> rows;
    // The first value is the length of the code, which gives the depth: 3 for a top level, 6 and 9
    // for the levels below.
    for (const QString& c : codes)
        rows.append({int(c.size()), c, c, c});
    const QList<CategoryNode> nodes = CategoryTree::Arrange(rows);
    ASSERT_EQ(nodes.size(), codes.size());
    for (const CategoryNode& n : nodes) {
        const QString parent = n.parent < 0 ? QString() : nodes[n.parent].data.code;
        // Dropping the last three digits gives the parent's code. For a top-level code nothing
        // remains, which equals the empty text used for a parent of -1.
        EXPECT_EQ(parent, n.data.code.chopped(3)) << n.data.code.toStdString();
    }
}

TEST(CategoryArrange, ARowWhoseParentIsMissingHangsUnderItsNearestAncestor)
{
    // "001002" is absent, so "001002003" falls back to "001". "001004" comes after that deeper row
    // and must still return to "001", while "002" starts with none of the earlier codes and
    // becomes a top level.
    const QStringList codes = {"001", "001002003", "001004", "002"};
    QList<tNodeData> rows;
    for (const QString& c : codes)
        rows.append({int(c.size()), c, c, c});
    const QList<CategoryNode> nodes = CategoryTree::Arrange(rows);
    ASSERT_EQ(nodes.size(), 4);
    EXPECT_EQ(nodes[1].parent, 0);
    EXPECT_EQ(nodes[2].parent, 0);
    EXPECT_EQ(nodes[3].parent, -1);
}

class CategoryTreeDb : public DbTest
{
protected:
    // An ASSERT in this helper ends the helper, not the test that called it. The flag separates
    // kinds of trees that share the table, and by default it is the one CategoryTree works on.
    void seed(std::initializer_list<Row> rows, const QString& flag = CategoryTree::typeFlag())
    {
        for (const Row& r : rows)
            ASSERT_TRUE(t.dm().ExecSql("insert into t_treecode (F_code, F_name, F_likecode, F_flag) "
                                       "values (:c, :n, :p, :f)",
                {{"c", text(r.code)}, {"n", text(r.name)}, {"p", text(r.path)}, {"f", flag}}));
    }
    void seedAssets(const QStringList& paths)
    {
        // The first path is stored as the asset's code as well. A rename rewrites F_type, so the
        // code still tells where the asset began.
        for (const QString& p : paths)
            ASSERT_TRUE(t.dm().ExecSql(
                "insert into t_assets (F_code, F_type) values (:c, :p)", {{"c", p}, {"p", p}}));
    }
    // Stored path of each asset, keyed by the path it was created with.
    QMap<QString, QString> assetPaths()
    {
        QMap<QString, QString> out;
        QSqlQuery q(t.db());
        EXPECT_TRUE(q.exec("select F_code, F_type from t_assets"));
        while (q.next())
            out.insert(q.value(0).toString(), q.value(1).toString());
        return out;
    }
    // code -> name|path of the stored categories of the flag
    QMap<QString, QString> treeRows(const QString& flag = CategoryTree::typeFlag())
    {
        // A QMap keeps its keys sorted, so keys() returns the codes in code order whatever order
        // the database delivers.
        QMap<QString, QString> out;
        QSqlQuery q(t.db());
        q.prepare("select F_code, F_name, F_likecode from t_treecode where F_flag = :f");
        q.bindValue(":f", flag);
        EXPECT_TRUE(q.exec());
        while (q.next())
            out.insert(q.value(0).toString(), q.value(1).toString() + "|" + q.value(2).toString());
        return out;
    }

    ScriptedHost host;
    CategoryTree tree {t.dm()};
};

TEST_P(CategoryTreeDb, NewCodesGrowFromTheHighestCodeUnderTheSameParent)
{
    using M = CategoryTree::CodeMode;
    struct Case
    {
        QStringList codes; // stored under the flag "type"
        const char* code;
        M mode;
        const char* expected;
    };
    // The new code is the parent's code plus the highest number among its children, raised by one
    // and padded to three digits. With 001, 002 and 005 stored, a sibling of "002" becomes "006",
    // since the gap at 003 is not filled; "001099" leads to "001100". An empty code stands for the
    // root.
    const Case cases[] = {
        {{}, "", M::NewChild, "001"},
        {{"003"}, "003", M::NewChild, "003001"},
        {{"003", "003001", "003002"}, "003", M::NewChild, "003003"},
        // The highest child deleted: its number comes back; a gap below it does not.
        {{"003", "003001"}, "003", M::NewChild, "003002"},
        {{"003", "003002"}, "003", M::NewChild, "003003"},
        {{"001", "002", "005"}, "002", M::NewSibling, "006"},
        {{"004"}, "", M::NewChild, "005"},
        {{"009"}, "009", M::NewSibling, "010"},
        {{"001", "001099"}, "001099", M::NewSibling, "001100"},
        // Grandchildren do not count among the children.
        {{"003", "003001", "003001007"}, "003001", M::NewSibling, "003002"},
        // A parent another workstation removed still numbers its own children.
        {{}, "005", M::NewChild, "005001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The cases share one database, so the rows of the case before would otherwise take part
        // in the numbering.
        ASSERT_TRUE(t.dm().ExecSql("delete from t_treecode"));
        // Name and path are fillers, as the numbering goes by the codes. The bytes from toUtf8()
        // live until the end of the full expression, which is long enough for seed() to use the
        // pointer.
        for (const QString& code : c.codes)
            seed({{code.toUtf8().constData(), "x", "x"}});
        EXPECT_EQ(tree.NextNodeCode(text(c.code), c.mode), text(c.expected));
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(CategoryTreeDb, OtherTreeKindsDoNotTakeNumbers)
{
    // Both codes are taken under another flag, yet the first code of this tree is still "001".
    seed({{"001", "x", "x"}, {"002", "y", "y"}}, "other");
    EXPECT_EQ(tree.NextNodeCode("", CategoryTree::NewChild), "001");
}

TEST_P(CategoryTreeDb, AParentWhoseChildrenReach999GetsNoCodeButAMessage)
{
    // The three digits of a level end at 999, and a fourth digit would be read as part of the next
    // level. A child of "001" and a sibling of "001999" draw on the same numbers, so both requests
    // fail and each gives a message.
    seed({{"001", "a", R"(\\a)"}, {"001999", "b", R"(\\a\b)"}});
    EXPECT_EQ(tree.NextNodeCode("001", CategoryTree::NewChild), "");
    EXPECT_EQ(tree.NextNodeCode("001999", CategoryTree::NewSibling), "");
    EXPECT_EQ(host.texts(), QStringList({CategoryTree::fullText(), CategoryTree::fullText()}));
}

TEST_P(CategoryTreeDb, ARenameReachesSubcategoriesAndTheirAssetsButNoSiblingWithTheSamePrefix)
{
    // The percent sign and the underscore are wildcards in a LIKE pattern. Used unescaped, "50%_x"
    // would also match "50abx", with "a" for the percent sign and "b" for the underscore, and the
    // rename of 003 would wrongly reach 004 and its child.
    seed({{"001", "电脑", R"(\\电脑)"}, {"001001", "笔记本", R"(\\电脑\笔记本)"},
        {"001001001", "超薄", R"(\\电脑\笔记本\超薄)"}, {"002", "电脑配件", R"(\\电脑配件)"},
        {"003", "50%_x", R"(\\50%_x)"}, {"003001", "c", R"(\\50%_x\c)"}, {"004", "50abx", R"(\\50abx)"},
        {"004001", "c", R"(\\50abx\c)"}});
    // Each asset's path before and after renaming "电脑" to "计算机" and "50%_x" to "五十".
    const std::pair<const char*, const char*> assets[] = {
        {R"(\\电脑)", R"(\\计算机)"},
        {R"(\\电脑\笔记本)", R"(\\计算机\笔记本)"},
        {R"(\\电脑\笔记本\超薄)", R"(\\计算机\笔记本\超薄)"},
        {R"(\\电脑配件)", R"(\\电脑配件)"},
        {R"(\\电脑配件\电脑)", R"(\\电脑配件\电脑)"},
        {R"(\\50%_x)", R"(\\五十)"},
        {R"(\\50%_x\c)", R"(\\五十\c)"},
        {R"(\\50abx\c)", R"(\\50abx\c)"},
        {"", ""},
    };
    QStringList before;
    for (const auto& a : assets)
        before << text(a.first);
    seedAssets(before);

    using O = CategoryTree::Outcome;
    // The two renames are independent, so one check of the tables afterwards covers both.
    EXPECT_EQ(tree.Rename("001", text(R"(\\电脑)"), text(R"(\\计算机)"), text("计算机")), O::Done);
    EXPECT_EQ(tree.Rename("003", text(R"(\\50%_x)"), text(R"(\\五十)"), text("五十")), O::Done);

    const QMap<QString, QString> stored = assetPaths();
    // The asset with the empty path belongs to no category and has to come out empty again.
    for (const auto& [from, to] : assets)
        EXPECT_EQ(stored.value(text(from)), text(to)) << from;
    const QMap<QString, QString> rows = treeRows();
    // The renamed node changes in name and path; the nodes below it keep their names and change in
    // path alone.
    EXPECT_EQ(rows.value("001"), text(R"(计算机|\\计算机)"));
    EXPECT_EQ(rows.value("001001001"), text(R"(超薄|\\计算机\笔记本\超薄)"));
    EXPECT_EQ(rows.value("002"), text(R"(电脑配件|\\电脑配件)"));
    EXPECT_EQ(rows.value("003001"), text(R"(c|\\五十\c)"));
    EXPECT_EQ(rows.value("004001"), text(R"(c|\\50abx\c)"));
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(CategoryTreeDb, NamesThePathsCannotHoldAreRefusedAndNothingIsWritten)
{
    seed({{"001", "电脑", R"(\\电脑)"}, {"002", "Printer", R"(\\Printer)"}});
    seedAssets({text(R"(\\电脑)")});
    using O = CategoryTree::Outcome;
    const QString pc = text(R"(\\电脑)");
    // The calls run in the order of the list while the array is being filled, so all four messages
    // have been recorded before the loop looks for them. The taken names differ from "Printer" in
    // letter case, which is enough to clash.
    const std::pair<O, QString> cases[] = {
        {tree.Add("003", text("a\\b"), text(R"(\\a\b)")), CategoryTree::backslashText()},
        {tree.Add("003", "PRINTER", text(R"(\\PRINTER)")), CategoryTree::takenText().arg("PRINTER")},
        {tree.Rename("001", pc, text(R"(\\电\脑)"), text("电\\脑")), CategoryTree::backslashText()},
        {tree.Rename("001", pc, text(R"(\\printer)"), "printer"), CategoryTree::takenText().arg("printer")},
    };
    for (const auto& [outcome, message] : cases) {
        EXPECT_EQ(outcome, O::Refused);
        EXPECT_TRUE(host.texts().contains(message)) << message.toStdString();
    }
    // A change of letter case alone is no rename.
    EXPECT_EQ(tree.Rename("002", text(R"(\\Printer)"), text(R"(\\printer )"), "printer "), O::Unchanged);
    EXPECT_EQ(host.messages.size(), 4);
    // The refused codes "003" must not have left a row behind.
    EXPECT_EQ(treeRows().keys(), QStringList({"001", "002"}));
    EXPECT_EQ(treeRows().value("002"), text(R"(Printer|\\Printer)"));
    EXPECT_EQ(assetPaths().value(pc), pc);
}

TEST_P(CategoryTreeDb, NamesAreStoredWithoutOuterBlanks)
{
    using O = CategoryTree::Outcome;
    struct Case
    {
        const char* code;
        const char* name;
        const char* parentPath;
        const char* storedName;
        const char* storedPath;
    };
    // The blanks include a tab. The third case names its parent by the path as the first one
    // stored it, without the blank.
    const Case cases[] = {
        {"001", "Computers ", R"(\\)", "Computers", R"(\\Computers)"},
        {"002", "  家具\t", R"(\\)", "家具", R"(\\家具)"},
        {"001001", " 笔记本 ", R"(\\Computers)", "笔记本", R"(\\Computers\笔记本)"},
    };
    for (const Case& c : cases) {
        tNodeData stored;
        const QString name = text(c.name);
        // The path passed in is built from the untrimmed name, so Add has to clean the path as
        // well as the name. The last argument brings back the values really written.
        EXPECT_EQ(tree.Add(c.code, name, CategoryTree::ChildPath(text(c.parentPath), name), &stored), O::Done)
            << c.name;
        EXPECT_EQ(treeRows().value(c.code), text(c.storedName) + "|" + text(c.storedPath)) << c.name;
        EXPECT_EQ(stored.name, text(c.storedName)) << "the caller shows what was stored";
        EXPECT_EQ(stored.path, text(c.storedPath));
    }
    // "Computers" beside "Computers " is the same category.
    EXPECT_EQ(tree.Add("003", "Computers", text(R"(\\Computers)")), O::Refused);
    EXPECT_EQ(host.texts(), QStringList({CategoryTree::takenText().arg("Computers")}));
}

TEST_P(CategoryTreeDb, ARenameTakesTheBlanksOffANameOlderDataStoredWithThem)
{
    // The blank stands at the end of the parent's path but in the middle of the child's, so
    // trimming the ends of a path would not repair the child.
    seed({{"001", "Computers ", R"(\\Computers )"}, {"001001", "PC", R"(\\Computers \PC)"}});
    seedAssets({text(R"(\\Computers )"), text(R"(\\Computers \PC)")});
    tNodeData stored;
    // Old and new name differ by the trailing blank alone. That counts as a real rename, unlike a
    // change of letter case, or the stored blank could never be removed.
    EXPECT_EQ(tree.Rename("001", text(R"(\\Computers )"), text(R"(\\Computers)"), "Computers", &stored),
        CategoryTree::Outcome::Done);
    EXPECT_EQ(stored.path, text(R"(\\Computers)"));
    EXPECT_EQ(treeRows().value("001"), text(R"(Computers|\\Computers)"));
    EXPECT_EQ(treeRows().value("001001"), text(R"(PC|\\Computers\PC)"));
    EXPECT_EQ(assetPaths().value(text(R"(\\Computers \PC)")), text(R"(\\Computers\PC)"));
    EXPECT_EQ(assetPaths().value(text(R"(\\Computers )")), text(R"(\\Computers)"));
    // Two rows are expected: the asset of the category itself and the one of its subcategory.
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_assets where F_rowver = 1"), 2)
        << "an asset carried along is a new version of it";
}

TEST_P(CategoryTreeDb, AFailingWriteInARenameLeavesNeitherAssetsNorTreeRenamed)
{
    seed({{"001", "电脑", R"(\\电脑)"}, {"001001", "笔记本", R"(\\电脑\笔记本)"}});
    const QStringList paths = {text(R"(\\电脑)"), text(R"(\\电脑\笔记本)")};
    seedAssets(paths);
    // The node's own row is written last; make the database refuse exactly that write.
    QSqlQuery q(t.db());
    // SQLite takes the trigger's body inline, while PostgreSQL needs a function for it. Both limit
    // the trigger to updates that set F_name, so a statement that changes only paths gets through
    // and leaves something to roll back.
    if (GetParam() == Engine::SQLite) {
        ASSERT_TRUE(q.exec("create trigger refuse_name before update of F_name on t_treecode "
                           "begin select raise(abort, 'refused'); end"));
    } else {
        ASSERT_TRUE(q.exec("create function refuse_name() returns trigger language plpgsql as "
                           "$$ begin raise exception 'refused'; end $$"));
        ASSERT_TRUE(q.exec("create trigger refuse_name before update of F_name on t_treecode "
                           "for each row execute function refuse_name()"));
    }
    // The snapshot holds names and paths of the whole tree, so the comparison below also notices a
    // subcategory left with its new path.
    const auto before = treeRows();
    EXPECT_EQ(
        tree.Rename("001", paths[0], text(R"(\\计算机)"), text("计算机")), CategoryTree::Outcome::Failed);
    EXPECT_EQ(host.texts(), QStringList({DataServices::failText()}));
    EXPECT_EQ(treeRows(), before);
    for (const QString& p : paths)
        EXPECT_EQ(assetPaths().value(p), p);
}

TEST_P(CategoryTreeDb, DeletingACategoryTakesItsSubtreeAndLeavesAssetsAndOtherKinds)
{
    seed({{"001", "a", R"(\\a)"}, {"001001", "b", R"(\\a\b)"}, {"001001001", "c", R"(\\a\b\c)"},
        {"002", "d", R"(\\d)"}, {"002001", "e", R"(\\d\e)"}});
    seed({{"001", "a", R"(\\a)"}}, "other");
    seedAssets({text(R"(\\a\b)")});
    // The subtree is found by the start of the code: "001", "001001" and "001001001" go. The row
    // with the same code under the other flag stays.
    EXPECT_TRUE(tree.Delete("001"));
    EXPECT_EQ(treeRows().keys(), QStringList({"002", "002001"}));
    EXPECT_EQ(treeRows("other").size(), 1);
    // The asset keeps the path of a category that no longer exists; deleting does not touch
    // assets.
    EXPECT_EQ(assetPaths().size(), 1);
    EXPECT_FALSE(tree.Delete("")) << "an empty code would match every row";
    EXPECT_EQ(treeRows().size(), 2);
}

TEST_P(CategoryTreeDb, LoadingArrangesTheStoredRowsOfTheKind)
{
    // The rows are stored out of code order on purpose, with a child before its parent, because
    // arranging them depends on Load reading them by code.
    seed({{"002", "d", R"(\\d)"}, {"001001", "b", R"(\\a\b)"}, {"001", "a", R"(\\a)"}});
    seed({{"003", "x", R"(\\x)"}}, "other");
    bool ok = false;
    const QList<CategoryNode> nodes = tree.Load(&ok);
    ASSERT_TRUE(ok);
    QStringList shown;
    // Each node is written as its code, a "<" and its parent's code, so "001<" is a top level and
    // "001001<001" a child of 001.
    for (const CategoryNode& n : nodes)
        shown << n.data.code + "<" + (n.parent < 0 ? QString() : nodes[n.parent].data.code);
    EXPECT_EQ(shown, QStringList({"001<", "001001<001", "002<"}));
    EXPECT_EQ(nodes[1].data.path, text(R"(\\a\b)"));
}

QX_INSTANTIATE_ENGINES(CategoryTreeDb);
