/*
 * Runs the stocktake operations against a test database and checks both what they answer and which
 * rows they leave behind. The fixture registers a handful of assets, a test freezes some of them
 * into a stocktake, and the scans, undos, batches, count files and applies that follow work on
 * that stocktake's id. Results are read back with plain SQL from the item, extra, total, change
 * record and asset tables, so an answer that disagrees with the stored rows fails. Tests of
 * concurrency open further workstations on the same database, each inside its own thread, and read
 * the shared results only after joining.
 */
#include "Stocktake.h"
#include "AssetCodeKey.h"
#include "AuditChain.h"
#include "CommandCodes.h"
#include "DbTransaction.h"
#include "OperState.h"
#include "SchemaManager.h"
#include "ScriptedHost.h"
#include "SheetTable.h"
#include "SqlValue.h"
#include "StocktakeApply.h"
#include "StocktakeCountFile.h"
#include "StocktakeResults.h"
#include "StocktakeScan.h"
#include "TestDb.h"
#include "Workstation.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

// Stocktakes: the frozen expected list, the one counting operation with each of its outcomes,
// several workstations counting at once, lists and count files, and applying the results.
namespace {

// Takes a plain pointer so that the const char* fields of the case tables can be handed over as
// they stand.
QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Stays an aggregate of literals, so the table below can be written with braces and a row may
// leave out the last field.
struct Asset
{
    const char* code;
    const char* dept;
    const char* type;
    const char* address;
    const char* user;
    // Becomes F_delFlag 1 in addAsset; D-1 is the one row that sets it, which is why a stocktake
    // of the whole register holds seven assets and not eight.
    bool disposed = false;
};

// Eight assets over two departments, a category tree (办公\电脑 below 办公) and two buildings.
const Asset kAssets[] = {
    {"A-1", "财务部", R"(\\办公\电脑)", "一号楼101", "张三"},
    {"A-2", "财务部", R"(\\办公)", "一号楼101", "张三"},
    {"A-3", "财务部", R"(\\车辆)", "车库", "李四"},
    {"B-1", "技术部", R"(\\办公\电脑)", "二号楼201", "王五"},
    {"B-2", "技术部", R"(\\办公电器)", "二号楼201", "王五"},
    {"B-3", "技术部", R"(\\办公\电脑)", "一号楼101", "李四"},
    {"D-1", "技术部", R"(\\办公\电脑)", "二号楼201", "王五", true},
    {"C_1", "后勤部", R"(\\车辆)", "车库", "赵六"},
};

// A text as a UTF-16 file holds it, which the count file's reader takes for another encoding.
QByteArray utf16(const char* text)
{
    // The two leading bytes are the little-endian UTF-16 byte order mark.
    QByteArray bytes("\xff\xfe");
    // Each character becomes its byte followed by a zero byte, so "A" gives 41 00. That is correct
    // UTF-16 for ASCII text only, which is what the caller passes.
    for (const char* c = text; *c; ++c)
        bytes.append(*c).append('\0');
    return bytes;
}

} // namespace

// Fixture shared by all the tests. Its helpers use EXPECT and not ASSERT, because a fatal
// assertion cannot stand in a function that returns a value; after a failed helper the test
// therefore runs on with whatever came back.
class StocktakeTest : public DbTest
{
protected:
    // Registers the asset table before each test, so the counts asserted below start from the same
    // eight rows.
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be asked for
        // here before the inserts run.
        if (IsSkipped())
            return;
        for (const Asset& a : kAssets)
            addAsset(u(a.code), u(a.dept), u(a.type), u(a.address), u(a.user), a.disposed);
        // Just the name is set and no right is granted, yet EachOperationNeedsItsRight expects
        // this operator to be allowed both counting and applying.
        admin.OperName = "admin";
    }
    // Writes the register row directly and returns its F_ID. Tests that call it again must add the
    // new rows to the totals they expect.
    int addAsset(const QString& code, const QString& dept, const QString& type, const QString& address,
        const QString& user, bool disposed = false)
    {
        // The comparison key comes from AssetCodeKey, so scans can find the row however the code
        // is spelt. Each asset is worth 100 and in state 在用; the missing values of 100 and 200 and
        // the states in the change records expected below rest on these constants.
        EXPECT_TRUE(t.dm().ExecSql(
            "insert into t_assets (F_code, F_codeKey, F_name, F_type, F_useDept, F_Address, F_user, "
            "F_useState, F_OriginValue, F_delFlag) values (:c, :k, :n, :t, :d, :a, :u, '在用', 100, :x)",
            {{"c", code}, {"k", AssetCodeKey(code)}, {"n", code + u("名")}, {"t", type}, {"d", dept},
                {"a", address}, {"u", user}, {"x", disposed ? 1 : 0}}));
        // The highest id is the new row's only while nobody else inserts assets, so this helper
        // belongs on the test's own thread with no workers running.
        const int id = t.dm().QueryInt("select max(F_ID) from t_assets");
        // The id is known only after the insert, so the row is pointed at itself in a second
        // statement.
        EXPECT_TRUE(t.dm().ExecSql("update t_assets set F_mainID = F_ID where F_ID = :i", {{"i", id}}));
        return id;
    }
    // An operator holding the given rights, restricted as given.
    OperState clerk(
        const QList<int>& rights, int deptFlag = 0, const QString& dept = {}, const QString& list = {})
    {
        // The counter outlives a single test, so two clerks made in one run do not share a name.
        static int n = 0;
        OperState o;
        o.OperName = QStringLiteral("clerk%1").arg(++n);
        o.DeptFlag = deptFlag;
        o.OperDept = dept;
        o.DeptQX = list;
        EXPECT_TRUE(t.dm().ExecSql(
            "insert into OperList (F_Name, F_PassWord, F_Flag) values (:n, '', 0)", {{"n", o.OperName}}));
        // Rights are given by code but stored by name, looked up in Limits. A code that Limits
        // lacks selects no row, so the clerk would simply go without that right.
        for (int code : rights)
            EXPECT_TRUE(t.dm().ExecSql("insert into OperLimit (F_OperName, F_lmtName) "
                                       "select :n, F_name from Limits where F_code = :c",
                {{"n", o.OperName}, {"c", QString::number(code)}}));
        return o;
    }
    // Creates a stocktake as admin over the whole register unless told otherwise. The name is
    // fixed, and the apply test builds its expected reason text from it.
    int make(const StocktakeScope& scope = {}, const OperState* by = nullptr)
    {
        const Stocktake::CreateResult r
            = Stocktake::Create(t.dm(), by ? *by : admin, u("年度盘点"), QDate(2024, 12, 31), scope);
        EXPECT_TRUE(r.created()) << r.message.toStdString();
        return r.id;
    }
    // Sorted by code, so the result can be compared with a literal list; C_1 comes last among the
    // fixture's codes.
    QStringList expectedCodes(int id)
    {
        return t.dm().ComboItems(
            "select F_code from t_stocktakeItem where F_stocktakeID = :i order by F_code", {{"i", id}});
    }
    // Counts one code as admin on the test's own connection. Place, department and keeper left out
    // stay empty and are not compared. No counter is set either, and the tests then find the
    // operator's name, admin, as the one who counted.
    ScanResult scan(int id, const QString& code, const QString& place = {}, const QString& dept = {},
        const QString& user = {})
    {
        ScanInput in;
        in.code = code;
        in.address = place;
        in.dept = dept;
        in.user = user;
        return StocktakeScan::Scan(t.dm(), admin, id, in);
    }
    // Outcome 0 marks an expected asset nobody has counted yet, so anything above it, a
    // discrepancy included, is a count.
    int counted(int id)
    {
        return t.dm().QueryInt(
            "select count(*) from t_stocktakeItem where F_stocktakeID = :i and F_outcome > 0", {{"i", id}});
    }
    // Codes the register does not hold are kept in a table of their own and so do not show up in
    // counted().
    int extras(int id)
    {
        return t.dm().QueryInt("select count(*) from t_stocktakeExtra where F_stocktakeID = :i", {{"i", id}});
    }
    // Reads the header afresh on each call, so the version handed to Finish, Void or Delete is the
    // current one and not one from before other changes.
    RowRef header(int id)
    {
        StocktakeHeader h;
        EXPECT_TRUE(Stocktake::Load(t.dm(), id, &h));
        return {h.id, h.version};
    }

    OperState admin;
    ScriptedHost host;
};

// Checks the scope filters, the refusal of an empty scope, and that the list is a copy and not a
// view of the register.
TEST_P(StocktakeTest, CreatingFreezesTheAssetsInScopeAndNeverTheDisposed)
{
    struct Case
    {
        const char* what;
        StocktakeScope scope;
        QStringList codes;
    };
    // A scope lists departments, categories, locations and keepers in that order. Values within
    // one list are alternatives, an empty list does not restrict, and the lists must all hold
    // together. In the last case B-1 and B-3 pass; B-2 fails on its category 办公电器 and D-1 is
    // disposed. The blanks around 后勤部 show that entries are trimmed.
    const std::vector<Case> cases = {
        {"the whole register", {}, {"A-1", "A-2", "A-3", "B-1", "B-2", "B-3", "C_1"}},
        {"two departments", {{u("财务部"), u(" 后勤部 ")}, {}, {}, {}}, {"A-1", "A-2", "A-3", "C_1"}},
        // The category with what lies below it, not a category whose name merely begins alike.
        {"a category", {{}, {u(R"(\\办公)")}, {}, {}}, {"A-1", "A-2", "B-1", "B-3"}},
        {"two categories", {{}, {u(R"(\\办公\电脑)"), u(R"(\\车辆)")}, {}, {}},
            {"A-1", "A-3", "B-1", "B-3", "C_1"}},
        {"a location", {{}, {}, {u("一号楼101")}, {}}, {"A-1", "A-2", "B-3"}},
        {"a keeper", {{}, {}, {}, {u("李四")}}, {"A-3", "B-3"}},
        {"department and category and location",
            {{u("技术部")}, {u(R"(\\办公)")}, {u("一号楼101"), u("二号楼201")}, {}}, {"B-1", "B-3"}},
    };
    for (const Case& c : cases) {
        // Each case makes its own stocktake, so the same asset may stand in several of them at
        // once.
        const int id = make(c.scope);
        EXPECT_EQ(expectedCodes(id), c.codes) << c.what;
    }
    // A scope holding nothing is refused and leaves nothing behind.
    const Stocktake::CreateResult none
        = Stocktake::Create(t.dm(), admin, u("空"), QDate(2024, 1, 1), {{u("没有的部门")}, {}, {}, {}});
    EXPECT_FALSE(none.created());
    EXPECT_EQ(none.message, u("盘点范围内没有资产，请重新选择盘点范围！"));
    // Looked up by the name given above, which no other stocktake of this test has, so a header
    // left behind without items would be found.
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_stocktake where F_name = :n", {{"n", u("空")}}), 0);

    // Frozen: what the register does later does not change the list or its values.
    const int id = make({{u("财务部")}, {}, {}, {}});
    // A-1 leaves the department and changes its place, and the next line adds an asset the scope
    // would now take in. A list read live from the register would show both changes.
    ASSERT_TRUE(
        t.dm().ExecSql("update t_assets set F_Address = 'X', F_useDept = '技术部' where F_code = 'A-1'"));
    addAsset("A-9", u("财务部"), {}, {}, {});
    EXPECT_EQ(expectedCodes(id), QStringList({"A-1", "A-2", "A-3"}));
    EXPECT_EQ(
        t.dm().QueryString(
            "select F_Address from t_stocktakeItem where F_stocktakeID = :i and F_code = 'A-1'", {{"i", id}}),
        u("一号楼101"));
}

// The restriction is applied twice: when a stocktake is created, and again when one made by
// somebody else is opened, listed or counted.
TEST_P(StocktakeTest, ARestrictedOperatorFreezesAndCountsOnlyHisDepartments)
{
    const OperState own = clerk({Cmd::Stocktake}, 1, u("财务部"));
    // The list is given in its stored form, with each department in single quotes and commas
    // between them.
    const OperState listed = clerk({Cmd::Stocktake}, 2, {}, u("'财务部','后勤部'"));
    EXPECT_EQ(expectedCodes(make({}, &own)), QStringList({"A-1", "A-2", "A-3"}));
    const int mine = make({}, &listed);
    EXPECT_EQ(expectedCodes(mine), QStringList({"A-1", "A-2", "A-3", "C_1"}));

    // The whole register's stocktake is not his to open or count; his own is.
    const int whole = make();
    // The whole register holds 技术部 assets too, and one row outside the clerk's department is
    // enough to shut him out.
    EXPECT_FALSE(Stocktake::WithinRestriction(t.dm(), own, whole));
    EXPECT_TRUE(Stocktake::WithinRestriction(t.dm(), listed, mine));
    QStringList listedSees;
    QSqlQuery q(t.db());
    // The query carries its own parameters, so the statement has to be run together with them.
    const RowQuery list = Stocktake::ListQuery(listed);
    ASSERT_TRUE(t.dm().run(q, list.statement(), list.params));
    while (q.next())
        listedSees << q.value("F_ID").toString();
    // The first clerk's stocktake holds 财务部 assets only, which lie within this clerk's two
    // departments, so it is listed beside his own.
    EXPECT_EQ(listedSees.size(), 2) << "his own and the other clerk's, not the whole register's";
    EXPECT_FALSE(listedSees.contains(QString::number(whole)));

    // Counting an asset of another department in a stocktake that holds it is refused.
    ScanInput in;
    in.code = "B-1";
    // B-1 does stand in this stocktake, yet the clerk gets the same outcome as for a code outside
    // it, and its row stays uncounted.
    const ScanResult r = StocktakeScan::Scan(t.dm(), own, whole, in);
    EXPECT_EQ(r.outcome, ScanOutcome::NotInStocktake);
    EXPECT_FALSE(r.counted());
    EXPECT_EQ(counted(whole), 0);
}

// Takes every kind of answer once, then checks the rows, the repeats and the totals they lead to.
TEST_P(StocktakeTest, EachScanOutcomeIsToldAndKept)
{
    const int id = make({{u("财务部"), u("技术部")}, {}, {}, {}});
    struct Case
    {
        const char* code;
        const char* place;
        const char* dept;
        const char* user;
        ScanOutcome outcome;
        const char* message;
    };
    // Only what a scan states is compared, so a-2 without a place is a match. C_1 is registered
    // but its department is out of scope, and D-1 is disposed, so both are NotInStocktake; X-99 is
    // in no register and becomes Extra. B-3 is left out on purpose, to stay at outcome 0 for the
    // checks below.
    const Case cases[] = {
        {"A-1", "一号楼101", "", "", ScanOutcome::Match, "相符"},
        // Codes compare as the register does: blanks around and letter case aside.
        {" a-2 ", "", "", "", ScanOutcome::Match, "相符"},
        {"A-3", "一号楼101", "", "", ScanOutcome::WrongPlace, "位置不符：账面地点 车库"},
        {"B-1", "二号楼201", "财务部", "", ScanOutcome::WrongDept, "部门不符：账面部门 技术部"},
        {"B-2", "二号楼201", "技术部", "张三", ScanOutcome::WrongKeeper, "保管人不符：账面保管人 王五"},
        {"C_1", "车库", "", "", ScanOutcome::NotInStocktake, "不在本次盘点范围内"},
        {"D-1", "", "", "", ScanOutcome::NotInStocktake, "不在本次盘点范围内：该资产已报废"},
        {"X-99", "一号楼101", "", "", ScanOutcome::Extra, "盘盈：账上没有此编号，已记录"},
    };
    for (const Case& c : cases) {
        const ScanResult r = scan(id, u(c.code), u(c.place), u(c.dept), u(c.user));
        EXPECT_EQ(r.outcome, c.outcome) << c.code;
        EXPECT_EQ(r.message, u(c.message)) << c.code;
    }
    QSqlQuery q(t.db());
    // Reads back all six expected assets, counted or not, so a write to a wrong row would show as
    // well.
    ASSERT_TRUE(t.dm().run(q,
        "select F_code, F_outcome, F_countAddress, F_countEmp from t_stocktakeItem where F_stocktakeID = :i "
        "order by F_code",
        {{"i", id}}));
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString());
    // Outcomes are stored as numbers: 1 相符, 2 位置不符, 3 部门不符, 4 保管人不符. A-2 was scanned without a
    // place, hence the two blanks in its row, and B-3 has neither place nor counter.
    EXPECT_EQ(rows,
        QStringList({u("A-1 1 一号楼101 admin"), u("A-2 1  admin"), u("A-3 2 一号楼101 admin"),
            u("B-1 3 二号楼201 admin"), u("B-2 4 二号楼201 admin"), u("B-3 0  ")}));
    EXPECT_EQ(t.dm().QueryString("select F_countAddress from t_stocktakeExtra where F_code = 'X-99'"),
        u("一号楼101"));

    // A repeat, of an expected asset or of an extra code, says who counted it and when, and
    // writes nothing.
    for (const char* code : {"a-1", "X-99"}) {
        // The repeat names 车库, which would be a wrong place for A-1. That the stored place is
        // still 一号楼101 afterwards proves the first count was not overwritten.
        const ScanResult again = scan(id, code, u("车库"));
        EXPECT_EQ(again.outcome, ScanOutcome::AlreadyCounted) << code;
        EXPECT_EQ(again.countedBy, "admin");
        EXPECT_TRUE(again.message.startsWith(u("重复：admin 已于 "))) << again.message.toStdString();
        EXPECT_FALSE(again.counted());
    }
    EXPECT_EQ(t.dm().QueryString(
                  "select F_countAddress from t_stocktakeItem where F_stocktakeID = :i and F_code = 'A-1'",
                  {{"i", id}}),
        u("一号楼101"));
    // A-1, A-2, A-3, B-1 and B-2. The two NotInStocktake scans left no row in either table.
    EXPECT_EQ(counted(id), 5);
    EXPECT_EQ(extras(id), 1);

    // The totals must agree with the rows just read: of six expected assets five are counted, and
    // B-3 alone is missing, with its value of 100.
    const StocktakeResults::Totals totals = StocktakeResults::Read(t.dm(), id);
    ASSERT_TRUE(totals.ok);
    ASSERT_EQ(totals.depts.size(), 2);
    EXPECT_EQ(totals.all.expected, 6);
    EXPECT_EQ(totals.all.counted, 5);
    EXPECT_EQ(totals.all.byOutcome[0], 1);
    EXPECT_EQ(totals.all.missingValue, 100);
    EXPECT_EQ(totals.extras, 1);
}

// Codes are data in every query: quotes, wildcards and SQL text must neither match another asset
// nor change a statement.
TEST_P(StocktakeTest, HostileScanTextsAreRefusedOrMatchedExactly)
{
    // These two codes hold the very characters that would break a quoted literal or act as a
    // wildcard, so that they can be matched exactly below.
    addAsset("O'Brien\"1", u("财务部"), {}, {}, {});
    addAsset("50%", u("财务部"), {}, {}, {});
    const int id = make({{u("财务部"), u("后勤部")}, {}, {}, {}});
    struct Case
    {
        QString code;
        ScanOutcome outcome;
        // Null where the outcome alone is checked.
        const char* message;
    };
    // The limit is 50 characters and blanks alone count as no code; such texts are refused before
    // they could be kept as extra codes. "5_%" would match "50%" if it were used as a pattern, and
    // must come out as Extra.
    const std::vector<Case> cases = {
        {"", ScanOutcome::Refused, "请扫描或输入资产编号！"},
        {"   ", ScanOutcome::Refused, "请扫描或输入资产编号！"},
        {QString(5000, 'A'), ScanOutcome::Refused, "编号过长（超过 50 个字符），不是资产编号！"},
        // Wildcards are characters of a code: "C%" and "C_1" find nothing but themselves.
        {"C%", ScanOutcome::Extra, nullptr},
        {"C_", ScanOutcome::Extra, nullptr},
        {"C_1", ScanOutcome::Match, nullptr},
        {"5_%", ScanOutcome::Extra, nullptr},
        {"50%", ScanOutcome::Match, nullptr},
        {"O'Brien\"1", ScanOutcome::Match, nullptr},
        {"'; drop table t_assets; --", ScanOutcome::Extra, nullptr},
    };
    for (const Case& c : cases) {
        const ScanResult r = scan(id, c.code);
        EXPECT_EQ(r.outcome, c.outcome) << c.code.left(20).toStdString();
        if (c.message)
            EXPECT_EQ(r.message, u(c.message));
    }
    // The matches are C_1, 50% and the code with the quotes.
    EXPECT_EQ(counted(id), 3);
    // The extras are "C%", "C_", "5_%" and the SQL text, kept like any other unknown code.
    EXPECT_EQ(extras(id), 4);
    // Eight assets of the fixture, the disposed one included, and the two added here: the table is
    // still there and complete.
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_assets"), 10);
}

// An undo names a row as a particular scan left it, by the reference in that scan's result, and
// works only while the row is still in that state.
TEST_P(StocktakeTest, AnUndoneScanCanBeCountedAgainButNotUndoneTwice)
{
    const int id = make();
    const ScanResult a = scan(id, "A-1", u("车库"));
    const ScanResult x = scan(id, "NEW-1", u("车库"));
    ASSERT_TRUE(a.counted() && x.counted());
    // An empty text means success; a refusal comes back as the message to show.
    EXPECT_EQ(StocktakeScan::Undo(t.dm(), admin, id, a.ref), QString());
    // Undoing an extra code removes its row altogether, while an expected asset's row stays and
    // goes back to outcome 0.
    EXPECT_EQ(StocktakeScan::Undo(t.dm(), admin, id, x.ref), QString());
    EXPECT_EQ(counted(id), 0);
    EXPECT_EQ(extras(id), 0);
    EXPECT_EQ(StocktakeResults::Read(t.dm(), id).all.counted, 0) << "the undo moves the count back";
    EXPECT_EQ(StocktakeResults::Read(t.dm(), id).all.expected, 7);
    // The reference was used up by the first undo, so repeating it changes nothing and says so.
    EXPECT_EQ(StocktakeScan::Undo(t.dm(), admin, id, a.ref), u("这次盘点记录已被其他操作改变，不能撤销。"));
    EXPECT_EQ(scan(id, "A-1", u("一号楼101")).outcome, ScanOutcome::Match);
    // An undo of a row counted again since is refused: the new count stays.
    EXPECT_NE(StocktakeScan::Undo(t.dm(), admin, id, a.ref), QString());
    EXPECT_EQ(counted(id), 1);
}

// The state of a stocktake is checked at the moment of each write, not when counting began, so a
// change made elsewhere takes effect on the very next scan.
TEST_P(StocktakeTest, AStocktakeFinishedVoidedOrDeletedElsewhereRefusesTheScan)
{
    // A second connection to the same database, standing for the other user's machine.
    Workstation other(t);
    ASSERT_TRUE(other.ok()) << other.error();
    struct Case
    {
        const char* what;
        // Each way of closing a stocktake takes the services to run on, so that it can go through
        // the other connection, and returns an empty text on success.
        std::function<QString(DataServices&, const RowRef&)> act;
        QString message;
    };
    const std::vector<Case> cases = {
        {"finished", [this](DataServices& dm, const RowRef& r) { return Stocktake::Finish(dm, admin, r); },
            Stocktake::FinishedText()},
        {"voided", [this](DataServices& dm, const RowRef& r) { return Stocktake::Void(dm, admin, r); },
            Stocktake::VoidedText()},
        {"deleted", [this](DataServices& dm, const RowRef& r) { return Stocktake::Delete(dm, admin, r); },
            Stocktake::GoneText()},
    };
    for (const Case& c : cases) {
        // A new stocktake for each round, since none of the three actions leaves one that can be
        // counted again.
        const int id = make();
        ASSERT_EQ(scan(id, "A-1").outcome, ScanOutcome::Match);
        // Kept so that an undo can be tried after the stocktake is closed: it must be refused too,
        // although its reference is still fresh.
        const ScanResult before = scan(id, "NEW-2");
        ASSERT_EQ(c.act(other.dm(), header(id)), QString()) << c.what;
        // One expected asset and one unknown code, because the two are written to different tables
        // and both ways must be closed.
        for (const char* code : {"A-2", "NEW-3"}) {
            const ScanResult r = scan(id, code);
            EXPECT_EQ(r.outcome, ScanOutcome::Refused) << c.what;
            EXPECT_EQ(r.message, c.message) << c.what;
        }
        EXPECT_EQ(StocktakeScan::Undo(t.dm(), admin, id, before.ref), c.message) << c.what;
        const StocktakeScan::BatchResult b = StocktakeScan::ScanBatch(t.dm(), admin, id, {ScanInput {"A-3"}});
        EXPECT_FALSE(b.ok);
        EXPECT_EQ(b.message, c.message);
        // What was counted before stays (a deleted stocktake takes its rows with it).
        EXPECT_EQ(counted(id), c.message == Stocktake::GoneText() ? 0 : 1) << c.what;
        EXPECT_EQ(extras(id), c.message == Stocktake::GoneText() ? 0 : 1) << c.what;
    }
}

// First a race over many codes with free timing, then a single collision held open on purpose, so
// that the waiting itself is seen.
TEST_P(StocktakeTest, TwoWorkstationsCountingAtOnceLoseNoCountAndTheSecondIsToldWhoWasFirst)
{
    for (int i = 0; i < 40; ++i)
        addAsset(QStringLiteral("M-%1").arg(i), u("财务部"), {}, u("一号楼101"), {});
    const int id = make({{u("财务部")}, {}, {}, {}});
    // Both count every code, and the same extra codes, in the same order at the same time.
    QStringList codes;
    // Expected and extra codes alternate: M-i stands at index 2i and NEW-(i mod 5) at 2i+1. The
    // five extra codes thus first appear at indexes 1, 3, 5, 7 and 9, and every later one repeats.
    for (int i = 0; i < 40; ++i)
        codes << QStringLiteral("M-%1").arg(i) << QStringLiteral("NEW-%1").arg(i % 5);
    std::atomic<int> ready {0};
    // Each thread appends to its own list only, so no lock is needed; the lists are read after
    // both joins.
    QList<ScanResult> results[2];
    std::atomic<bool> opened[2] = {false, false};
    auto work = [&](int side) {
        // Opened inside the thread, because a Qt database connection may be used only by the
        // thread that created it.
        Workstation ws(t);
        opened[side] = ws.ok();
        ++ready;
        // Neither side scans until both are connected; otherwise one could finish its list before
        // the other begins, and there would be no race.
        while (ready < 2)
            std::this_thread::yield();
        for (const QString& c : codes) {
            ScanInput in;
            in.code = c;
            // The operator is the same on both sides, so the counter's name is what tells the
            // sides apart in the answers.
            in.counter = side == 0 ? u("甲") : u("乙");
            results[side] << StocktakeScan::Scan(ws.dm(), admin, id, in);
        }
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    // Checked here because a fatal assertion inside a worker would leave only the lambda and let
    // the test run on.
    ASSERT_TRUE(opened[0] && opened[1]);
    int firsts = 0;
    for (int i = 0; i < codes.size(); ++i) {
        const ScanResult& r0 = results[0][i];
        const ScanResult& r1 = results[1][i];
        // From index 10 on, each side has already passed this extra code itself, so both must be
        // told it is a repeat, whoever was first.
        const bool repeat = codes[i].startsWith("NEW") && i >= 10;
        if (repeat) {
            EXPECT_EQ(r0.outcome, ScanOutcome::AlreadyCounted) << codes[i].toStdString();
            EXPECT_EQ(r1.outcome, ScanOutcome::AlreadyCounted) << codes[i].toStdString();
            continue;
        }
        // Exactly one side counted the code; the other was told that side's name.
        ASSERT_EQ(int(r0.counted()) + int(r1.counted()), 1) << codes[i].toStdString();
        const ScanResult& second = r0.counted() ? r1 : r0;
        EXPECT_EQ(second.outcome, ScanOutcome::AlreadyCounted) << codes[i].toStdString();
        EXPECT_EQ(second.countedBy, r0.counted() ? u("甲") : u("乙"));
        ++firsts;
    }
    // Forty registered codes and five distinct extra ones.
    EXPECT_EQ(firsts, 45);
    EXPECT_EQ(counted(id), 40);
    EXPECT_EQ(extras(id), 5);
    // The kept counts agree with the list they count.
    EXPECT_EQ(t.dm().QueryInt(
                  "select sum(F_count) from t_stocktakeTotal where F_stocktakeID = :i and F_outcome > 0",
                  {{"i", id}}),
        40);
    // 43 assets were expected and 40 counted, which leaves A-1, A-2 and A-3. A move of the count
    // lost between the two writers would show here.
    EXPECT_EQ(
        t.dm().QueryInt(
            "select F_count from t_stocktakeTotal where F_stocktakeID = :i and F_outcome = 0", {{"i", id}}),
        3);

    // The same in slow motion: this workstation's count of a code is written but not committed
    // when the other scans it. The other waits, then is told who was first, and the count stays.
    const int other = make({{u("财务部")}, {}, {}, {}});
    // Holds the count below uncommitted until the other workstation has run into it.
    std::optional<DbTransaction> tx(t.db());
    ASSERT_TRUE(tx->ok());
    ASSERT_TRUE(t.dm().ExecSql("update t_stocktakeItem set F_outcome = 1, F_countEmp = :by, F_countTime = "
                               "'2024-12-31 09:00:00' where F_stocktakeID = :i and F_code = 'A-1'",
        {{"by", u("甲")}, {"i", other}}));
    ScanResult late;
    std::atomic<bool> done {false};
    // The other scan needs its own thread, since it blocks until this one commits.
    std::thread slow([&] {
        Workstation ws(t);
        ScanInput in {"A-1"};
        in.counter = u("乙");
        in.address = u("车库");
        late = StocktakeScan::Scan(ws.dm(), admin, other, in);
        done = true;
    });
    // Gives the thread time to connect and reach the held row. It must still be waiting
    // afterwards: finishing earlier would mean that it answered without regard to the open count.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_FALSE(done) << "the other scan waits for this transaction";
    ASSERT_TRUE(tx->commit());
    // The result is written by the thread without a lock, so it is read only after the join.
    slow.join();
    EXPECT_EQ(late.outcome, ScanOutcome::AlreadyCounted);
    EXPECT_EQ(late.countedBy, u("甲"));
    EXPECT_EQ(t.dm().QueryString(
                  "select F_countEmp from t_stocktakeItem where F_stocktakeID = :i and F_code = 'A-1'",
                  {{"i", other}}),
        u("甲"));
}

// Follows a list from pasted text to the audit trail, with location labels in between.
TEST_P(StocktakeTest, APastedListIsCountedInOneGoWithPlacesFromLocationLabels)
{
    const int id = make();
    // Line ends, tabs, commas, blanks and the full-width semicolon all separate codes, and empty
    // pieces between them are dropped.
    EXPECT_EQ(StocktakeScan::SplitPastedCodes("A-1\r\nA-2\tA-3, B-1；\n\n  B-2  "),
        QStringList({"A-1", "A-2", "A-3", "B-1", "B-2"}));
    QString place;
    // A label's text must read back as the place it was made from, while an ordinary asset code
    // must not be taken for a label.
    EXPECT_TRUE(StocktakeScan::ParsePlaceLabel(StocktakeScan::PlaceLabelText(u("车库")), &place));
    EXPECT_EQ(place, u("车库"));
    EXPECT_FALSE(StocktakeScan::ParsePlaceLabel("A-1", &place));

    QList<ScanInput> inputs;
    // A label line sets the place for the codes after it. A-3 and C_1 are taken at 车库 and match;
    // from the second label on, A-1 matches, B-2 belongs in 二号楼201 and is misplaced, the second
    // A-1 is a repeat and ZZ is extra.
    for (const QString& c :
        StocktakeScan::SplitPastedCodes(u("QXLOC:车库\nA-3\nC_1\nQXLOC:一号楼101\nA-1\nB-2\nA-1\nZZ")))
        inputs << ScanInput {c};
    const StocktakeScan::BatchResult b = StocktakeScan::ScanBatch(t.dm(), admin, id, inputs);
    ASSERT_TRUE(b.ok) << b.message.toStdString();
    // Eight lines went in, but the two labels yield no result of their own.
    ASSERT_EQ(b.results.size(), 6);
    EXPECT_EQ(b.count(ScanOutcome::Match), 3);
    EXPECT_EQ(b.count(ScanOutcome::WrongPlace), 1);
    EXPECT_EQ(b.count(ScanOutcome::AlreadyCounted), 1);
    EXPECT_EQ(b.count(ScanOutcome::Extra), 1);
    EXPECT_EQ(b.message, u("共 6 条：相符 3，位置不符 1，盘盈 1，重复 1"));
    EXPECT_EQ(t.dm().QueryString("select F_countAddress from t_stocktakeExtra where F_code = 'ZZ'"),
        u("一号楼101"));
    // The trail keeps one row that says what the list counted, where the rows keep who and when.
    EXPECT_EQ(
        t.dm().ComboItems("select F_field || '|' || F_new from t_audit where F_table = 't_stocktakeItem' "
                          "and F_key = :k order by F_seq",
            {{"k", QString::number(id)}}),
        QStringList(
            {u("新建盘点任务|预期 7 项"), u("批量盘点|共 6 条：相符 3，位置不符 1，盘盈 1，重复 1")}));
    // Any audit row of these two tables that is not a summary would mean the batch logged its
    // codes one by one.
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_audit where F_table in ('t_stocktakeItem', "
                              "'t_stocktakeExtra') and F_action <> :s",
                  {{"s", AuditChain::summaryAction()}}),
        0);
}

// The one-by-one scan is the reference: the same inputs go through both ways into two equal
// stocktakes, and answers and stored rows are compared.
TEST_P(StocktakeTest, ABatchCountsExactlyAsTheSameScansOneByOne)
{
    // The whole register, scanned by a clerk who sees only 财务部 and by one who sees all.
    const OperState own = clerk({Cmd::Stocktake}, 1, u("财务部"));
    struct Row
    {
        const char* code;
        const char* place;
        const char* dept;
        const char* user;
    };
    // A row's position matters: repeats must come after the code they repeat, and the spot for the
    // inserted 后勤部 asset below is counted from the start of this table.
    const Row rows[] = {
        {"A-1", "一号楼101", "", ""}, // 相符
        {" a-1", "", "", ""}, // the same asset again, otherwise spelt
        {"A-3", "一号楼101", "", ""}, // 位置不符
        {"B-1", "", "财务部", ""}, // 部门不符, or not his to count
        {"B-2", "", "", "张三"}, // 保管人不符
        {"D-1", "", "", ""}, // disposed: never in a stocktake
        {"NEW-1", "车库", "", ""}, // 盘盈
        {"new-1", "", "", ""}, // the same extra code again
        {"", "", "", ""}, // refused
        {"12345678901234567890123456789012345678901234567890X", "", "", ""}, // too long
        {"50%", "", "", ""},
        {"A_1", "", "", ""},
        {"B-1", "", "", ""}, // a repeat of a row counted in the batch, or refused again
        {"A-2", "", "", ""},
    };
    // The restricted clerk turns some of these rows into NotInStocktake, so the batch's filtering
    // is compared as well as its counting.
    for (const OperState* who : std::initializer_list<const OperState*> {&admin, &own}) {
        const int single = make(), batch = make();
        QList<ScanInput> inputs;
        int minute = 0;
        for (const Row& r : rows) {
            ScanInput in;
            in.code = u(r.code);
            in.address = u(r.place);
            in.dept = u(r.dept);
            in.user = u(r.user);
            in.counter = u("甲");
            // The times run from 09:00 a minute apart, so a repeat's message shows which of the
            // rows it refers to.
            in.time = QDateTime(QDate(2024, 12, 31), QTime(9, minute++));
            inputs << in;
        }
        ScanInput other = inputs[0];
        other.code = "C_1"; // 后勤部: not the restricted clerk's
        // Index 6 puts it between D-1 and NEW-1, among the registered codes.
        inputs.insert(6, other);
        // Enough codes that the batch writes in more than one slice, with repeats of codes
        // written in the first slice coming in a later one.
        for (int i = 0; i < 420; ++i) {
            ScanInput extra = inputs[0];
            extra.code = QStringLiteral("X-%1").arg(i, 3, 10, QLatin1Char('0'));
            inputs << extra;
        }
        // A differently spelt code from early in the run, a registered one, the last of the run
        // and an earlier extra code: all must be found as counted although the batch itself wrote
        // them.
        for (const char* again : {" x-007", "A-3", "X-419", "new-1"}) {
            ScanInput repeat = inputs[0];
            repeat.code = u(again);
            inputs << repeat;
        }
        // A row counted before the batch.
        ScanInput before = inputs[0];
        before.code = "A-2";
        before.counter = u("乙");
        // Written to both stocktakes beforehand, so the A-2 in the list meets a count by 乙 in
        // either run.
        for (int id : {single, batch})
            ASSERT_TRUE(StocktakeScan::Scan(t.dm(), *who, id, before).counted());

        QList<ScanResult> one;
        // The single scans run first and in the list's order, because which of two equal codes
        // counts depends on it.
        for (const ScanInput& in : inputs)
            one << StocktakeScan::Scan(t.dm(), *who, single, in);
        const StocktakeScan::BatchResult all = StocktakeScan::ScanBatch(t.dm(), *who, batch, inputs);
        ASSERT_TRUE(all.ok) << all.message.toStdString();
        ASSERT_EQ(all.results.size(), one.size());
        for (int i = 0; i < one.size(); ++i) {
            const ScanResult& a = one[i];
            const ScanResult& b = all.results[i];
            const std::string what = (who->OperName + " " + inputs[i].code).toStdString();
            // The references are not compared, since the two stocktakes have rows with different
            // ids.
            EXPECT_EQ(int(b.outcome), int(a.outcome)) << what;
            EXPECT_EQ(b.message, a.message) << what;
            // A refused row of a list keeps its text, so the list can name it; a refused scan has none.
            if (a.outcome != ScanOutcome::Refused)
                EXPECT_EQ(b.code, a.code) << what;
            EXPECT_EQ(b.name, a.name) << what;
            EXPECT_EQ(b.countedBy, a.countedBy) << what;
            EXPECT_EQ(b.counted(), a.counted()) << what;
        }
        // What was written is the same: the rows, the extra codes and the kept counts.
        auto written = [&](int id) {
            return t.dm().ComboItems(
                       "select F_code || '|' || F_outcome || '|' || isNull(F_countAddress,'') || '|' || "
                       "isNull(F_countEmp,'') || '|' || F_rowver from t_stocktakeItem where F_stocktakeID = "
                       ":i "
                       "order by F_code",
                       {{"i", id}})
                + t.dm().ComboItems("select F_code || '|' || isNull(F_countAddress,'') from t_stocktakeExtra "
                                    "where F_stocktakeID = :i order by F_code",
                    {{"i", id}})
                + t.dm().ComboItems(
                    "select F_useDept || '|' || F_outcome || '|' || F_count from t_stocktakeTotal "
                    "where F_stocktakeID = :i order by F_useDept, F_outcome",
                    {{"i", id}});
        };
        EXPECT_EQ(written(batch), written(single)) << who->OperName.toStdString();
        // Undo of a batch's count works as a single scan's.
        const ScanResult& first = all.results[0];
        // The first input is A-1 at its book place, which lies in 财务部 and is therefore counted for
        // both operators.
        ASSERT_TRUE(first.counted());
        EXPECT_EQ(StocktakeScan::Undo(t.dm(), *who, batch, first.ref), QString());
    }
}

// The collision of the earlier test, now with a whole list: one row taken by somebody else must
// neither fail the batch nor be counted again.
TEST_P(StocktakeTest, ABatchMeetingACountOfAnotherWorkstationTellsWhoWasFirstAndKeepsTheCountsRight)
{
    const int id = make({{u("财务部")}, {}, {}, {}});
    // The other workstation's count of A-2 is written but not committed when the batch runs: the
    // batch waits for it (at its lock on SQLite, at the row on PostgreSQL), then finds the row
    // counted, tells who was first and leaves that count and the kept counts as they are.
    std::optional<DbTransaction> tx(t.db());
    ASSERT_TRUE(tx->ok());
    StocktakeScan::BatchResult batch;
    std::atomic<bool> done {false};
    {
        // Written inside this connection's open transaction through the one scan's writes.
        QSqlQuery q(t.db());
        ASSERT_TRUE(t.dm().run(q,
            "update t_stocktakeItem set F_outcome = 1, F_countEmp = :by, F_countTime = '2024-12-31 09:00:00' "
            "where F_stocktakeID = :i and F_code = 'A-2'",
            {{"by", u("甲")}, {"i", id}}));
        // Moves one asset worth 100 from outcome 0 to outcome 1, as the count of A-2 just above
        // requires. The comparison of totals with items at the end depends on this.
        ASSERT_TRUE(t.dm().run(q,
            "update t_stocktakeTotal set F_count = F_count + (case when F_outcome = 1 then 1 else -1 end), "
            "F_value = F_value + (case when F_outcome = 1 then 100 else -100 end) "
            "where F_stocktakeID = :i and F_outcome in (0, 1)",
            {{"i", id}}));
        // And a code the register lacks, kept as extra by the other workstation.
        ASSERT_TRUE(t.dm().run(q,
            "insert into t_stocktakeExtra (F_stocktakeID, F_code, F_codeKey, F_countEmp, F_countTime, "
            "F_applied, F_rowver) values (:i, 'NEW-9', :k, :by, '2024-12-31 09:00:00', 0, 0)",
            {{"i", id}, {"k", AssetCodeKey("NEW-9")}, {"by", u("甲")}}));
    }
    std::thread other([&] {
        Workstation ws(t);
        QList<ScanInput> inputs;
        // A-2 and NEW-9 come twice in different spellings, so the second mention must also name 甲
        // and not the batch's own counter.
        for (const char* code : {"A-1", "A-2", "A-3", "a-2", "NEW-9", "new-9"}) {
            ScanInput in;
            in.code = code;
            in.counter = u("乙");
            inputs << in;
        }
        batch = StocktakeScan::ScanBatch(ws.dm(), admin, id, inputs);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // A batch that had finished by now would have ignored the open transaction.
    EXPECT_FALSE(done) << "the batch waits for this transaction";
    ASSERT_TRUE(tx->commit());
    other.join();
    ASSERT_TRUE(batch.ok) << batch.message.toStdString();
    QStringList told;
    // Written as code:outcome:first counter, with the last part empty for codes that the batch
    // counted itself.
    for (const ScanResult& r : batch.results)
        told << QStringLiteral("%1:%2:%3").arg(r.code).arg(int(r.outcome)).arg(r.countedBy);
    // For a registered asset the answer carries the register's spelling, so a-2 comes back as A-2;
    // an extra code keeps the spelling it was scanned with.
    EXPECT_EQ(told,
        QStringList({"A-1:1:", u("A-2:%1:甲").arg(int(ScanOutcome::AlreadyCounted)),
            "A-3:1:", u("A-2:%1:甲").arg(int(ScanOutcome::AlreadyCounted)),
            u("NEW-9:%1:甲").arg(int(ScanOutcome::AlreadyCounted)),
            u("new-9:%1:甲").arg(int(ScanOutcome::AlreadyCounted))}));
    EXPECT_EQ(extras(id), 1);
    EXPECT_EQ(t.dm().QueryString(
                  "select F_countEmp from t_stocktakeItem where F_stocktakeID = :i and F_code = 'A-2'",
                  {{"i", id}}),
        u("甲"));
    EXPECT_EQ(t.dm().QueryInt(
                  "select sum(F_count) from t_stocktakeTotal where F_stocktakeID = :i and F_outcome > 0",
                  {{"i", id}}),
        counted(id));
    // A-2 by 甲, and A-1 and A-3 by 乙.
    EXPECT_EQ(counted(id), 3);
}

// An import is all or nothing: one bad row stops the file before anything is counted.
TEST_P(StocktakeTest, ACountFileWithABadRowNamesItAndCountsNothing)
{
    const int id = make();
    // The file is closed when f leaves the lambda, so its bytes are written out before the
    // importer opens the path. Opening for writing empties an existing file, which lets the cases
    // share one name.
    auto write = [this](const QString& name, const QByteArray& bytes) {
        const QString path = t.dir() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    struct Bad
    {
        const char* what;
        QByteArray bytes;
        // Null where it is enough that some row is refused.
        const char* refusal;
    };
    // A refusal reads row, column, value and reason, separated by tabs. The heading is row 1, so
    // the empty code after A-1 is in row 3. A-1 itself is in order there and must still stay
    // uncounted. The 60 letters of the last code exceed the limit of 50.
    const std::vector<Bad> bad = {
        {"an empty code", u("资产编号,盘点地点,盘点时间\nA-1,车库,2024-12-30 10:00\n,车库,\n").toUtf8(),
            "3\t资产编号\t\t资产编号为空"},
        {"a time that is no date", u("资产编号,盘点时间\nA-1,昨天\n").toUtf8(),
            "2\t盘点时间\t昨天\t不是日期时间"},
        {"a code too long", u("编号\n%1\n").arg(QString(60, 'Q')).toUtf8(), nullptr},
        // UTF-16 read as text gives control characters in every code.
    };
    for (const Bad& c : bad) {
        const StocktakeCountFile::Outcome o
            = StocktakeCountFile::Run(t.dm(), admin, id, write("bad.csv", c.bytes));
        EXPECT_FALSE(o.ok) << c.what;
        ASSERT_FALSE(o.refused.isEmpty()) << c.what << " " << o.message.toStdString();
        if (c.refusal)
            EXPECT_EQ(o.refused.first().line(), u(c.refusal)) << c.what;
        EXPECT_TRUE(o.message.contains(u("没有导入任何盘点记录"))) << c.what;
        // The stocktake is reused for every case, so a single row let through would also fail the
        // cases after it.
        EXPECT_EQ(counted(id) + extras(id), 0) << c.what;
    }
    // A file of another encoding is refused by the reader, saying so.
    const StocktakeCountFile::Outcome other
        = StocktakeCountFile::Run(t.dm(), admin, id, write("bad.csv", utf16("A-1\nA-2\n")));
    EXPECT_FALSE(other.ok);
    EXPECT_TRUE(other.message.contains(u("UTF-8"))) << other.message.toStdString();
    EXPECT_EQ(counted(id) + extras(id), 0);
    // The columns stand in another order than above and are found by their headings. The last
    // argument is the place for rows that give none, here NEW-1; the rows with a place of their
    // own keep it. Both date forms, with dashes and with slashes, are accepted.
    const StocktakeCountFile::Outcome good = StocktakeCountFile::Run(t.dm(), admin, id,
        write("good.csv",
            u("盘点人,资产编号,盘点地点,盘点时间\n甲,A-1,一号楼101,2024-12-30 10:00:00\n乙,A-3,一号楼101,\n"
              "丙,NEW-1,,2024/12/30 11:00\n")
                .toUtf8()),
        u("仓库"));
    ASSERT_TRUE(good.ok) << good.message.toStdString();
    EXPECT_EQ(good.batch.count(ScanOutcome::Match), 1);
    EXPECT_EQ(good.batch.count(ScanOutcome::WrongPlace), 1);
    EXPECT_EQ(good.batch.count(ScanOutcome::Extra), 1);
    EXPECT_EQ(t.dm().QueryString(
                  "select F_countTime from t_stocktakeItem where F_stocktakeID = :i and F_code = 'A-1'",
                  {{"i", id}}),
        "2024-12-30 10:00:00");
    EXPECT_EQ(t.dm().QueryString(
                  "select F_countEmp from t_stocktakeItem where F_stocktakeID = :i and F_code = 'A-3'",
                  {{"i", id}}),
        u("乙"));
    EXPECT_EQ(
        t.dm().QueryString("select F_countAddress from t_stocktakeExtra where F_code = 'NEW-1'"), u("仓库"));
}

// Applying turns the discrepancies into change records and register updates together, and marks
// the rows so that they cannot be applied again.
TEST_P(StocktakeTest, ApplyingWritesChangeRecordsNamingTheStocktakeInOneTransactionAndOnlyOnce)
{
    const int id = make({{u("财务部"), u("技术部")}, {}, {}, {}});
    // A-1 matches and needs no change; the other three differ in place, department and keeper, one
    // each.
    scan(id, "A-1", u("一号楼101"));
    scan(id, "A-3", u("一号楼101"));
    scan(id, "B-1", u("二号楼201"), u("财务部"));
    scan(id, "B-2", {}, {}, u("张三"));
    // Not found: A-2 and B-3.
    StocktakeApplyRequest req;
    req.stocktakeId = id;
    req.lossState = u("丢失");
    req.allLosses = true;
    req.date = QDate(2025, 1, 2);

    // An asset deleted meanwhile refuses the whole apply: no record, no register change.
    const int b3 = t.dm().QueryInt("select F_ID from t_assets where F_code = 'B-3'");
    // B-3 is among the losses, so taking it from the register makes exactly one row of the request
    // impossible.
    ASSERT_TRUE(t.dm().ExecSql("delete from t_assets where F_ID = :i", {{"i", b3}}));
    StocktakeApplyResult r = StocktakeApply::Apply(t.dm(), admin, req);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.startsWith(u("资产 B-3："))) << r.message.toStdString();
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_BGrec"), 0);
    // A-3's move was possible on its own, so its unchanged place shows that the refusal covered
    // the entire request.
    EXPECT_EQ(t.dm().QueryString("select F_Address from t_assets where F_code = 'A-3'"), u("车库"));

    // Without B-3's loss the apply goes through.
    req.allLosses = false;
    // Losses are chosen by the id of the stocktake's item, not by the asset's F_ID.
    req.lossIds = {t.dm().QueryInt(
        "select F_ID from t_stocktakeItem where F_stocktakeID = :i and F_code = 'A-2'", {{"i", id}})};
    r = StocktakeApply::Apply(t.dm(), admin, req);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // A-3, B-1 and B-2 are moved, without being chosen one by one.
    EXPECT_EQ(r.moved, 3);
    EXPECT_EQ(r.lost, 1);
    QSqlQuery q(t.db());
    ASSERT_TRUE(t.dm().run(q,
        "select F_ZCcode, F_BGmem, F_Address, F_BGaddress, F_useDept, F_BGuseDept, F_user, F_BGuser, "
        "F_useState, F_BGuseState from t_BGrec order by F_ZCcode",
        {}));
    QStringList records;
    while (q.next()) {
        QStringList f;
        for (int i = 0; i < 10; ++i)
            f << SqlValue::text(q.value(i));
        // After code and reason the fields come in pairs, the value before and the value after,
        // for place, department, keeper and state.
        records << f.join('|');
    }
    const QString reason = StocktakeApply::Reason(u("年度盘点"), id);
    EXPECT_EQ(reason, u("盘点：年度盘点（盘点任务 %1）").arg(id));
    // An empty second value means that the scan stated nothing there. B-1 was scanned with its
    // place, so that is written although it equals the old one. A-2 was not found and gets a new
    // state only.
    EXPECT_EQ(records,
        QStringList({u("A-2|%1|一号楼101||财务部||张三||在用|丢失").arg(reason),
            u("A-3|%1|车库|一号楼101|财务部||李四||在用|").arg(reason),
            u("B-1|%1|二号楼201|二号楼201|技术部|财务部|王五||在用|").arg(reason),
            u("B-2|%1|二号楼201||技术部||王五|张三|在用|").arg(reason)}));
    EXPECT_EQ(t.dm().QueryString("select F_Address from t_assets where F_code = 'A-3'"), u("一号楼101"));
    EXPECT_EQ(t.dm().QueryString("select F_useDept from t_assets where F_code = 'B-1'"), u("财务部"));
    EXPECT_EQ(t.dm().QueryString("select F_user from t_assets where F_code = 'B-2'"), u("张三"));
    EXPECT_EQ(t.dm().QueryString("select F_useState from t_assets where F_code = 'A-2'"), u("丢失"));
    // The scan of A-3 named no keeper, and that must leave the old one standing and not blank it.
    EXPECT_EQ(t.dm().QueryString("select F_user from t_assets where F_code = 'A-3'"), u("李四"));

    // Nothing is applied twice, from this workstation or another.
    Workstation other(t);
    ASSERT_TRUE(other.ok());
    // The same request again: its three moves and the one loss are all done, so there is nothing
    // left and the record count stays at 4.
    const StocktakeApplyResult again = StocktakeApply::Apply(other.dm(), admin, req);
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.message, u("没有需要处理的盘点结果（已处理过的不再处理）。"));
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_BGrec"), 4);
    // Applied rows keep the stocktake from being deleted.
    EXPECT_NE(Stocktake::Delete(t.dm(), admin, header(id)), QString());

    // A code found beyond the list is registered once, after the register holds it.
    const ScanResult extra = scan(id, "NEW-5", u("车库"));
    ASSERT_EQ(extra.outcome, ScanOutcome::Extra);
    const QString notYet = u("台帐中还没有这个编号的资产，或者它已经登记过。");
    // NEW-5 has been counted but no asset has that code yet, so it cannot be marked as registered.
    EXPECT_EQ(StocktakeApply::MarkExtraRegistered(t.dm(), admin, id, extra.ref.id), notYet);
    // Registered in lower case, which must still be recognised as the code that was scanned.
    addAsset("new-5", u("财务部"), {}, u("车库"), {});
    EXPECT_EQ(StocktakeApply::MarkExtraRegistered(t.dm(), admin, id, extra.ref.id), QString());
    // The second attempt gets the same text as the first refusal, which covers both reasons.
    EXPECT_EQ(StocktakeApply::MarkExtraRegistered(t.dm(), admin, id, extra.ref.id), notYet);
}

// The chosen ids come from a dialog that may be out of date, so each is checked against the
// current rows when applied.
TEST_P(StocktakeTest, OnlyTheChosenRowsAreAppliedAndNoneTwiceEvenFromTwoWorkstationsAtOnce)
{
    const int id = make({{u("财务部"), u("技术部")}, {}, {}, {}});
    scan(id, "A-1", u("车库"));
    scan(id, "A-3", u("一号楼101"));
    scan(id, "B-1", {}, u("财务部"));
    scan(id, "B-2", u("二号楼201")); // 相符
    // Not found: A-2 and B-3.
    auto item = [&](const char* code) {
        return t.dm().QueryInt("select F_ID from t_stocktakeItem where F_stocktakeID = :i and F_code = :c",
            {{"i", id}, {"c", code}});
    };
    bool read = false;
    // The flag reports whether the list could be read at all, so it is checked before the rows
    // are.
    const QList<StocktakeApplyRow> rows = StocktakeApply::PendingRows(t.dm(), id, &read);
    ASSERT_TRUE(read);
    QStringList listed;
    for (const StocktakeApplyRow& r : rows)
        listed << QStringLiteral("%1:%2").arg(r.code).arg(r.outcome);
    listed.sort();
    // B-2 matched and is no pending result. Outcome 0 stands for a loss, 2 and 3 for a move of
    // place or department.
    EXPECT_EQ(listed, QStringList({"A-1:2", "A-2:0", "A-3:2", "B-1:3", "B-3:0"}));

    StocktakeApplyRequest req;
    req.stocktakeId = id;
    // With this off only the ids in moveIds are moved; left as it is by default, all moves would
    // go in, as in the test before.
    req.allMoves = false;
    req.lossState = u("丢失");
    req.date = QDate(2025, 1, 2);
    // A 相符 row chosen as a move, a move chosen as a loss and an identity of no row are no
    // results to apply; B-3, counted after the dialog read it, is no loss any more.
    req.moveIds = {item("A-1"), item("B-2"), 999999};
    req.lossIds = {item("A-2"), item("A-3"), item("B-3")};
    // B-3 is counted at its book place after being chosen as a loss, so it is now a match and must
    // keep its state 在用.
    scan(id, "B-3", u("一号楼101"));
    StocktakeApplyResult r = StocktakeApply::Apply(t.dm(), admin, req);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // Only A-1 is left of the chosen moves and only A-2 of the losses; the unfit ids are passed
    // over without failing the request.
    EXPECT_EQ(r.moved, 1);
    EXPECT_EQ(r.lost, 1);
    auto records = [&] { return t.dm().ComboItems("select F_ZCcode from t_BGrec order by F_ZCcode", {}); };
    EXPECT_EQ(records(), QStringList({"A-1", "A-2"}));
    EXPECT_EQ(t.dm().QueryString("select F_Address from t_assets where F_code = 'A-3'"), u("车库"));
    EXPECT_EQ(t.dm().QueryString("select F_useState from t_assets where F_code = 'B-3'"), u("在用"));

    // Two workstations apply overlapping choices at once: each row goes in once.
    StocktakeApplyRequest left = req, right = req;
    left.moveIds = {item("A-1"), item("A-3")};
    left.lossIds = {item("A-2")};
    right.moveIds = {item("A-3"), item("B-1")};
    right.lossIds = {};
    std::atomic<int> ready {0};
    StocktakeApplyResult results[2];
    auto work = [&](int side) {
        Workstation ws(t);
        ++ready;
        while (ready < 2)
            std::this_thread::yield();
        results[side] = StocktakeApply::Apply(ws.dm(), admin, side == 0 ? left : right);
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    // Only the sum is fixed, since either side may get A-3. If the right one does, the left has
    // nothing to apply, so neither result is required to be ok.
    EXPECT_EQ(results[0].moved + results[1].moved, 2)
        << results[0].message.toStdString() << " / " << results[1].message.toStdString();
    EXPECT_EQ(results[0].lost + results[1].lost, 0);
    EXPECT_EQ(records(), QStringList({"A-1", "A-2", "A-3", "B-1"}));
    EXPECT_EQ(
        t.dm().QueryInt(
            "select count(*) from t_stocktakeItem where F_stocktakeID = :i and F_applied = 1", {{"i", id}}),
        4);
    // A-1, A-2, A-3 and B-1 are applied and B-2 and B-3 match, so no result is left open.
    EXPECT_EQ(StocktakeApply::PendingRows(t.dm(), id).size(), 0);
}

// Each right is tried from below: no right at all, counting only, then both.
TEST_P(StocktakeTest, EachOperationNeedsItsRight)
{
    const OperState none = clerk({});
    const OperState counter = clerk({Cmd::Stocktake});
    const OperState both = clerk({Cmd::Stocktake, Cmd::StocktakeApply});
    EXPECT_FALSE(Stocktake::MayCount(t.dm(), none));
    EXPECT_TRUE(Stocktake::MayCount(t.dm(), admin));
    EXPECT_TRUE(Stocktake::MayApply(t.dm(), admin));

    const Stocktake::CreateResult refused = Stocktake::Create(t.dm(), none, "x", QDate(2024, 1, 1), {});
    EXPECT_FALSE(refused.created());
    EXPECT_EQ(refused.message, Stocktake::NoCountRightText());
    const int id = make({}, &counter);
    ScanInput in {"A-1"};
    // The refusal is checked by its text, so a scan that failed for some other reason would not
    // pass.
    EXPECT_EQ(StocktakeScan::Scan(t.dm(), none, id, in).message, Stocktake::NoCountRightText());
    EXPECT_EQ(StocktakeScan::ScanBatch(t.dm(), none, id, {in}).message, Stocktake::NoCountRightText());
    EXPECT_EQ(Stocktake::Finish(t.dm(), none, header(id)), Stocktake::NoCountRightText());
    EXPECT_EQ(counted(id), 0);
    in.address = u("车库");
    // Scanned at the wrong place on purpose, so that there is a discrepancy to apply below.
    EXPECT_EQ(StocktakeScan::Scan(t.dm(), counter, id, in).outcome, ScanOutcome::WrongPlace);

    StocktakeApplyRequest req;
    req.stocktakeId = id;
    EXPECT_EQ(StocktakeApply::Apply(t.dm(), counter, req).message, Stocktake::NoApplyRightText());
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_BGrec"), 0);
    // The same request that was just refused goes through with the second right, so the right
    // alone made the difference.
    EXPECT_TRUE(StocktakeApply::Apply(t.dm(), both, req).ok);

    // An older database gets both rights from the upgrade.
    ASSERT_TRUE(t.dm().ExecSql("delete from Limits where F_code in ('601', '602')"));
    SchemaManager schema(t.db(), t.dialect());
    QString error;
    ASSERT_TRUE(schema.upgrade(&error)) << error.toStdString();
    EXPECT_EQ(t.dm().ComboItems("select F_name from Limits where F_code in ('601', '602') order by F_code"),
        QStringList({u("资产盘点"), u("处理盘点结果")}));
}

// Checks the report's three queries: totals for each department, the differences of one
// department, and the extra codes.
TEST_P(StocktakeTest, TheDiscrepancyReportReadsTotalsPerDepartmentThenTheirDifferences)
{
    const int id = make({{u("财务部"), u("技术部")}, {}, {}, {}});
    scan(id, "A-1", u("一号楼101"));
    scan(id, "A-3", u("一号楼101"));
    scan(id, "B-1", u("二号楼201"));
    scan(id, "NEW-7", u("车库"));
    // Runs a report query and joins the named fields of each row. The department is filled in only
    // where the query asks for one, on a copy of its parameters, so the totals query runs as it
    // is.
    auto rows = [this](const RowQuery& rq, const QStringList& fields, const QString& dept = {}) {
        SqlParams p = rq.params;
        if (p.contains("F_useDept"))
            p.insert("F_useDept", dept);
        QSqlQuery q(t.db());
        EXPECT_TRUE(t.dm().run(q, rq.statement(), p));
        QStringList out;
        while (q.next()) {
            QStringList f;
            for (const QString& name : fields)
                f << SqlValue::text(q.value(name));
            out << f.join('|');
        }
        return out;
    };
    QStringList totals = rows(StocktakeResults::ReportTotalsQuery(id),
        {"F_useDept", "F_expected", "F_counted", "F_match", "F_place", "F_missing", "F_missingValue"});
    ASSERT_EQ(totals.size(), 3);
    // Extra codes form a group of their own with nothing expected and one counted, because they
    // belong to no department.
    EXPECT_EQ(totals.last(), u("（盘盈）|0|1|0|0|0|0")) << "the extra codes come last";
    totals.removeLast();
    // The order among the departments is not what is tested here, so they are sorted before
    // comparing; the extra group had to be checked as last and taken off first.
    totals.sort();
    // In 技术部 B-1 matches and B-2 and B-3 are missing at 100 each, which gives 200. In 财务部 A-1
    // matches, A-3 is misplaced and A-2 is missing.
    EXPECT_EQ(totals, QStringList({u("技术部|3|1|1|0|2|200"), u("财务部|3|2|1|1|1|100")}));
    // A department's differences by outcome: what was not found first, then what was misplaced.
    EXPECT_EQ(
        rows(StocktakeResults::ReportDetailQuery(id), {"F_code", "F_result", "F_countAddress"}, u("财务部")),
        QStringList({u("A-2|盘亏|"), u("A-3|位置不符|一号楼101")}));
    // A real department gets no extra codes; they appear only under the group's own name from the
    // totals.
    EXPECT_EQ(rows(StocktakeResults::ReportExtraQuery(id), {"F_code"}, u("财务部")), QStringList());
    EXPECT_EQ(rows(StocktakeResults::ReportExtraQuery(id), {"F_code", "F_countAddress"}, u("（盘盈）")),
        QStringList({u("NEW-7|车库")}));
}

// GoogleTest runs a TEST_P body only for the parameters it is instantiated with, so the tests
// above depend on this line.
QX_INSTANTIATE_ENGINES(StocktakeTest);
