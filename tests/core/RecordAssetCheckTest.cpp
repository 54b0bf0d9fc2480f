/*
 * Tries the same record saves on an asset inside the clerk's departments, on one outside them and
 * on a disposed one, and expects only the first to be stored. The saves sit in a table of lambdas,
 * so one loop puts the same expectations to them all. They take no operator as an argument: who is
 * logged in reaches them through the global CurOper(), which LoggedIn swaps for a scope. Assets,
 * lendings and pictures must therefore be set up before a clerk logs in and before the disposal.
 * Two further tests cover an asset moved between picking and saving, and dates that contradict
 * each other.
 */
#include "RecordAssetCheck.h"
#include "AccessoryRecord.h"
#include "AssetCard.h"
#include "AssetDisposal.h"
#include "AssetRegisterService.h"
#include "BorrowRecord.h"
#include "ChangeRecord.h"
#include "DocumentRecord.h"
#include "OperState.h"
#include "PictureStore.h"
#include "RepairRecord.h"
#include "ScriptedHost.h"
#include "SqlValue.h"
#include "TestDb.h"
#include "Workstation.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

// Fixed, so that no expectation depends on the day the tests run.
const QDate kToday(2024, 3, 15);

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Logs in the given state for one test and the previous one back afterwards.
class LoggedIn
{
public:
    // The old state is copied in the initializer list, before the body overwrites the global one.
    explicit LoggedIn(const OperState& state)
        : m_saved(CurOper())
    {
        CurOper() = state;
    }
    // Runs on an early return from a failed ASSERT too, so a clerk never stays logged in for the
    // next test.
    ~LoggedIn() { CurOper() = m_saved; }

private:
    // A copy by value: a reference to CurOper() would show the new state and restore nothing.
    OperState m_saved;
};

// Fills both the single department and the list, so that the flag alone decides which one
// restricts: 1 the clerk's own department, 2 the list. 办公室 is inside and 财务部 outside in either
// mode, so both modes share the same expectations.
OperState clerkOf(int deptFlag)
{
    OperState s;
    s.OperName = text("张三");
    s.OperDept = text("办公室");
    s.DeptFlag = deptFlag;
    // Each name carries its own quotes and commas separate them, as in an SQL list.
    s.DeptQX = text("'办公室','仓库'");
    return s;
}

} // namespace

class RecordAssetCheckTest : public DbTest
{
protected:
    // Goes through the program's own card save instead of a bare insert. A refusal is reported by
    // EXPECT only, so the test then runs on with whatever id the result holds.
    int addAsset(const QString& code, const QString& dept)
    {
        AssetCard c = NewAssetCard(kToday);
        c.code = code;
        c.name = text("投影仪") + code;
        c.useDept = dept;
        c.user = text("李四");
        c.amount = 1;
        c.price = c.originValue = 100;
        const RecordSaveResult r = SaveAssetCard(t.dm(), c, {}, "admin", kToday);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.id;
    }
    // The table name is put into the text because a placeholder cannot stand for it; only the id
    // is bound. A failed query or an absent id gives an empty record, whose values are invalid, so
    // the failure shows up where the caller compares them.
    QSqlRecord row(const QString& table, int id)
    {
        QSqlQuery q(t.db());
        q.prepare(QStringLiteral("select * from %1 where F_ID = :id").arg(table));
        q.bindValue(":id", id);
        if (!q.exec() || !q.next())
            return {};
        return q.record();
    }
    // Copies the stored row directly, without a lookup by code. The lambda refers to the local
    // record, so it must not be kept beyond this call.
    RecordAssetCopy copyOf(int assetId)
    {
        const QSqlRecord a = row("t_assets", assetId);
        return RecordAssetCopy::ofAsset([&a](const QString& f) { return a.value(f); });
    }
    // One sum over the six record tables is enough to show that a refused save inserted nothing.
    // It counts rows, so a change made in place, such as a new picture name, does not move it.
    int records()
    {
        return t.dm().QueryInt("select (select count(*) from t_BGrec) + (select count(*) from t_AssetJY) "
                               "+ (select count(*) from t_AssetXL) + (select count(*) from t_setREC) "
                               "+ (select count(*) from t_FileREC) + (select count(*) from t_ImageREC)");
    }
    // Stores a lending of the asset, for a return to be tried on later.
    void lend(int assetId)
    {
        BorrowRecord b = NewBorrowRecord(kToday);
        b.asset = copyOf(assetId);
        b.amount = 1;
        const RecordSaveResult r = SaveBorrowRecord(t.dm(), b, {}, {});
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        m_lendings[assetId] = r.id;
        // The rename needs a picture that already exists, and it has to be added now: once the
        // asset is disposed of, adding one is refused.
        m_pictures[assetId] = PictureStore::Add(t.dm(), assetId, text("外观"), ".png", "png").id;
        EXPECT_GT(m_pictures[assetId], 0);
    }
    // Both maps go from the asset's id to the id of its lending or picture. Reading them with []
    // for an asset never passed to lend() gives 0.
    std::map<int, int> m_lendings;
    std::map<int, int> m_pictures;

    // Every record save of the program, each picking the asset as its editor does: the lists'
    // editors by the link of the typed code, the asset pages' editors by the current asset.
    struct Save
    {
        const char* what;
        // The fixture comes as an argument because saves() is static and its lambdas capture
        // nothing.
        std::function<RecordSaveResult(RecordAssetCheckTest&, int assetId)> run;
    };
    // Each lambda builds its record anew when run, so the entries can be repeated for several
    // assets and operators without carrying anything over.
    static std::vector<Save> saves()
    {
        return {
            {"change from the list, applied",
                [](RecordAssetCheckTest& f, int id) {
                    ChangeRecord c = NewChangeRecord(kToday);
                    TakeAssetByCode(f.t.dm(), SqlValue::text(f.row("t_assets", id).value("F_code")), &c);
                    c.after.user = text("王五");
                    ChangeSaveOptions o;
                    // Also writes the new user to the asset's card, which the end of the first
                    // test looks for: 王五 on the clerk's own asset, still 李四 on the other one.
                    o.applyToRegister = true;
                    return SaveChangeRecord(f.t.dm(), c, {}, o);
                }},
            {"change from the asset page",
                [](RecordAssetCheckTest& f, int id) {
                    ChangeRecord c = NewChangeRecord(kToday);
                    ChangeSaveOptions o;
                    // The record names no asset here; the save learns it from the options alone.
                    o.assetId = id;
                    o.snapshotAsset = true;
                    o.checkName = false;
                    return SaveChangeRecord(f.t.dm(), c, {}, o);
                }},
            {"lending from the list",
                [](RecordAssetCheckTest& f, int id) {
                    BorrowRecord b = NewBorrowRecord(kToday);
                    TakeAssetCopyByCode(
                        f.t.dm(), SqlValue::text(f.row("t_assets", id).value("F_code")), &b.asset);
                    b.amount = 1;
                    return SaveBorrowRecord(f.t.dm(), b, {}, {});
                }},
            {"lending from the asset page",
                [](RecordAssetCheckTest& f, int id) {
                    BorrowSaveOptions o;
                    o.asset.assetId = id;
                    o.asset.snapshotAsset = true;
                    o.checkNameAndAmount = false;
                    return SaveBorrowRecord(f.t.dm(), NewBorrowRecord(kToday), {}, o);
                }},
            {"repair from the list",
                [](RecordAssetCheckTest& f, int id) {
                    RepairRecord r = NewRepairRecord(kToday);
                    r.asset = f.copyOf(id);
                    return SaveRepairRecord(f.t.dm(), r, {}, {});
                }},
            {"return",
                [](RecordAssetCheckTest& f, int id) {
                    // Read again on every run, so that the row version is the current one. The
                    // clerk's own lending is returned once in each mode, so a second return of the
                    // same lending must be accepted as well.
                    const QSqlRecord r = f.row("t_AssetJY", f.m_lendings[id]);
                    return SaveBorrowReturn(f.t.dm(),
                        RowRef::fromFields(r.value("F_ID"), r.value("F_rowver")), kToday, text("赵六"), {});
                }},
            {"accessory",
                [](RecordAssetCheckTest& f, int id) {
                    AccessoryRecord a;
                    a.name = text("电源");
                    return SaveAccessory(f.t.dm(), a, {}, id);
                }},
            {"picture",
                [](RecordAssetCheckTest& f, int id) {
                    return PictureStore::Add(f.t.dm(), id, text("侧面"), ".png", "png");
                }},
            {"picture renamed",
                [](RecordAssetCheckTest& f, int id) {
                    // The version is read afresh here too, as an earlier run may have renamed the
                    // picture already. The second mode gives it the name it has by then, and that
                    // still has to count as saved.
                    const QSqlRecord r = f.row("t_ImageREC", f.m_pictures[id]);
                    return PictureStore::Rename(
                        f.t.dm(), RowRef::fromFields(r.value("F_ID"), r.value("F_rowver")), text("新名"));
                }},
            {"document",
                [](RecordAssetCheckTest& f, int id) {
                    DocumentRecord d;
                    d.date = kToday;
                    d.name = text("说明书");
                    return SaveDocument(f.t.dm(), d, {}, id);
                }},
        };
    }

    // Collects the messages shown to the operator. The approval part needs it because SetApprover
    // returns only a bool.
    ScriptedHost host;
};

TEST_P(RecordAssetCheckTest, ARestrictedClerkSavesRecordsOnlyForAssetsHeSeesAndNeverForDisposedOnes)
{
    const int own = addAsset("OWN-1", text("办公室"));
    const int other = addAsset("OTHER-1", text("财务部"));
    // In the clerk's own department, so that nothing but the disposal can be the reason for a
    // refusal.
    const int disposed = addAsset("GONE-1", text("办公室"));
    // Must come before the disposal, since a disposed asset takes no lending.
    for (const int id : {own, other, disposed})
        lend(id);
    {
        const QSqlRecord a = row("t_assets", disposed);
        // An ASSERT, because every later expectation on this asset rests on the disposal having
        // worked.
        ASSERT_EQ(AssetDisposal::DisposeAsset(t.dm(),
                      RowRef::fromFields(a.value("F_ID"), a.value("F_rowver")), kToday, text("报废"), {}),
            AssetDisposal::Outcome::Disposed);
    }
    for (const int deptFlag : {1, 2}) {
        const LoggedIn clerk(clerkOf(deptFlag));
        for (const Save& s : saves()) {
            SCOPED_TRACE(std::string(s.what) + " mode " + std::to_string(deptFlag));
            const int before = records();
            const RecordSaveResult refusedOther = s.run(*this, other);
            EXPECT_FALSE(refusedOther.saved());
            // The message has to name the asset and the reason, here the department, below the
            // disposal.
            EXPECT_TRUE(refusedOther.message.contains("OTHER-1")) << refusedOther.message.toStdString();
            EXPECT_TRUE(refusedOther.message.contains(text("部门"))) << refusedOther.message.toStdString();
            EXPECT_EQ(records(), before);

            const int beforeDisposed = records();
            const RecordSaveResult refusedDisposed = s.run(*this, disposed);
            EXPECT_FALSE(refusedDisposed.saved());
            EXPECT_TRUE(refusedDisposed.message.contains("GONE-1")) << refusedDisposed.message.toStdString();
            EXPECT_TRUE(refusedDisposed.message.contains(text("报废")))
                << refusedDisposed.message.toStdString();
            EXPECT_EQ(records(), beforeDisposed);

            // The counterpart to the refusals: the same save by the same clerk goes through for an
            // asset he sees, so they were not caused by an incomplete record.
            const RecordSaveResult saved = s.run(*this, own);
            EXPECT_TRUE(saved.saved()) << saved.message.toStdString();
        }
    }
    // The approval command writes the record too: refused the same way, the approver left empty.
    {
        const LoggedIn clerk(clerkOf(1));
        for (const auto& [id, code] : {std::pair {other, "OTHER-1"}, std::pair {disposed, "GONE-1"}}) {
            const QSqlRecord r = row("t_AssetJY", m_lendings[id]);
            // Emptied on each round, so that the size of 1 below counts the message of this call
            // alone.
            host.messages.clear();
            EXPECT_FALSE(
                AssetRegisterService::SetApprover(t.dm(), AssetRegisterService::AttachedKind::Borrowing,
                    RowRef::fromFields(r.value("F_ID"), r.value("F_rowver")), "F_empname", text("张三")));
            ASSERT_EQ(host.messages.size(), 1);
            EXPECT_TRUE(host.messages[0].first.contains(code)) << host.messages[0].first.toStdString();
            // QString() equals any empty string, so this holds whether the approver reads as null
            // or as empty.
            EXPECT_EQ(SqlValue::text(row("t_AssetJY", m_lendings[id]).value("F_empname")), QString());
        }
        const QSqlRecord mine = row("t_AssetJY", m_lendings[own]);
        EXPECT_TRUE(AssetRegisterService::SetApprover(t.dm(), AssetRegisterService::AttachedKind::Borrowing,
            RowRef::fromFields(mine.value("F_ID"), mine.value("F_rowver")), "F_empname", text("张三")));
    }

    // The refused change applied to the register left the other department's keeper alone.
    EXPECT_EQ(SqlValue::text(row("t_assets", other).value("F_user")), text("李四"));
    // Shows that the change does reach the register when allowed; without it the line above would
    // also pass if nothing were ever applied.
    EXPECT_EQ(SqlValue::text(row("t_assets", own).value("F_user")), text("王五"));

    // Without a restriction every asset not disposed takes records.
    const LoggedIn admin(OperState {});
    // The department no longer matters, so the other asset takes each save, while the disposed one
    // goes on refusing them.
    for (const Save& s : saves()) {
        SCOPED_TRACE(s.what);
        EXPECT_TRUE(s.run(*this, other).saved());
        EXPECT_FALSE(s.run(*this, disposed).saved());
    }
}

TEST_P(RecordAssetCheckTest, TheAssetIsJudgedAsStoredWhenTheRecordIsWrittenNotAsPicked)
{
    const int asset = addAsset("MOVE-1", text("办公室"));
    const LoggedIn clerk(clerkOf(1));
    BorrowRecord b = NewBorrowRecord(kToday);
    // Both picks succeed while the asset is still in 办公室, so the refusals below can only come from
    // the move.
    ASSERT_TRUE(TakeAssetCopyByCode(t.dm(), "MOVE-1", &b.asset));
    b.amount = 1;
    ChangeRecord c = NewChangeRecord(kToday);
    ASSERT_TRUE(TakeAssetByCode(t.dm(), "MOVE-1", &c));

    // Another workstation moves the asset to a department the clerk does not manage while his
    // editors are open.
    Workstation other(t);
    ASSERT_TRUE(other.ok()) << other.error();
    // Written over the second connection, so neither the open records nor the first connection are
    // told of the change.
    QSqlQuery q(other.dm().database());
    q.prepare("update t_assets set F_useDept = :d where F_ID = :id");
    q.bindValue(":d", text("财务部"));
    q.bindValue(":id", asset);
    ASSERT_TRUE(q.exec());

    EXPECT_TRUE(SaveBorrowRecord(t.dm(), b, {}, {}).message.contains("MOVE-1"));
    EXPECT_TRUE(SaveChangeRecord(t.dm(), c, {}, {}).message.contains("MOVE-1"));
    EXPECT_EQ(records(), 0);
}

TEST_P(RecordAssetCheckTest, ImpossibleDatesAreRefusedNamingBothDates)
{
    const int asset = addAsset("D-1", text("办公室"));
    // One day apart, the smallest step that makes the order wrong; the same day is accepted in all
    // three checks.
    const QDate lent(2024, 3, 10), before(2024, 3, 9);

    BorrowRecord b = NewBorrowRecord(lent);
    b.asset = copyOf(asset);
    b.amount = 1;
    b.plannedReturn = before;
    RecordSaveResult r = SaveBorrowRecord(t.dm(), b, {}, {});
    // The result names the input at fault, and the message shows both dates in ISO form.
    EXPECT_EQ(r.field, BorrowField::PlannedReturn);
    EXPECT_TRUE(r.message.contains("2024-03-09") && r.message.contains("2024-03-10"))
        << r.message.toStdString();
    b.plannedReturn = lent; // the same day is a possible plan
    const RecordSaveResult stored = SaveBorrowRecord(t.dm(), b, {}, {});
    ASSERT_TRUE(stored.saved()) << stored.message.toStdString();

    // This local hides the method of the same name, hence the this-> here and below.
    const QSqlRecord row = this->row("t_AssetJY", stored.id);
    // The same reference serves the refused and the accepted return, so the refused one must leave
    // the row as it was.
    const RowRef ref = RowRef::fromFields(row.value("F_ID"), row.value("F_rowver"));
    r = SaveBorrowReturn(t.dm(), ref, before, text("赵六"), {});
    EXPECT_EQ(r.field, BorrowField::ReturnDate);
    EXPECT_TRUE(r.message.contains("2024-03-09") && r.message.contains("2024-03-10"))
        << r.message.toStdString();
    // 0 means still lent: the refused return has not marked the row.
    EXPECT_EQ(SqlValue::toInt(this->row("t_AssetJY", stored.id).value("F_flag")), 0);
    EXPECT_TRUE(SaveBorrowReturn(t.dm(), ref, lent, text("赵六"), {}).saved());

    RepairRecord x = NewRepairRecord(lent);
    x.asset = copyOf(asset);
    x.repairDate = before;
    r = SaveRepairRecord(t.dm(), x, {}, {});
    EXPECT_EQ(r.field, RepairField::RepairDate);
    EXPECT_TRUE(r.message.contains("2024-03-09") && r.message.contains("2024-03-10"))
        << r.message.toStdString();
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_AssetXL"), 0);
    x.repairDate = lent;
    EXPECT_TRUE(SaveRepairRecord(t.dm(), x, {}, {}).saved());
}

// TEST_P bodies run only when instantiated with parameters, here the database engines.
QX_INSTANTIATE_ENGINES(RecordAssetCheckTest);
