/*
 * Checks that saves, deletes, approvals and category changes from two connections never silently
 * undo one another. Three mechanisms are covered: the normalised code that makes a repeat
 * detectable, the row version that exposes a stale edit, and the check of the category path that a
 * save and a rename must pass in turn. Where waiting matters, one side keeps a transaction open on
 * the fixture's connection while the other runs in a thread, and its result is read only after the
 * commit and join(); the rest use a second connection in the same thread or plain successive
 * calls.
 */
#include "AssetCard.h"
#include "AssetCodeKey.h"
#include "AssetRegisterService.h"
#include "CategoryTree.h"
#include "ChangeRecord.h"
#include "DbConnection.h"
#include "DbTransaction.h"
#include "RowVersion.h"
#include "ScriptedHost.h"
#include "SqlValue.h"
#include "TestDb.h"
#include "Workstation.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

// Two workstations on one database: each test opens a second connection to the fixture's
// database, in the test's thread or in a thread of its own where one side must wait for the
// other's transaction.
namespace {

const QDate kToday(2024, 3, 15);

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A card with no category, so saving it does not depend on the category tree unless a test sets
// the type.
AssetCard named(const QString& code, const QString& name = QStringLiteral("x"))
{
    AssetCard c = NewAssetCard(kToday);
    c.code = code;
    c.name = name;
    return c;
}

// Long enough for the other workstation to reach its wait.
void letOtherReachItsWait()
{
    // If the pause were too short, the check that the other side is not done would still pass,
    // only without showing that it really waits.
    QThread::msleep(700);
}

} // namespace

class ConcurrentWritesTest : public DbTest
{
protected:
    void SetUp() override
    {
        // The base class prepares the database and has to run first.
        DbTest::SetUp();
        // A skip in the base only returns from the base's own SetUp, so it must be asked for here
        // before the database is used.
        if (IsSkipped())
            return;
        // The one category of these tests: node 001 named A. The raw string means the path really
        // starts with two backslashes.
        ASSERT_TRUE(t.dm().ExecSql("insert into t_treecode (F_code, F_name, F_likecode, F_flag) "
                                   "values ('001', 'A', :p, 'type')",
            {{"p", text(R"(\\A)")}}));
    }
    int count(const QString& where = "1 = 1", const SqlParams& p = {})
    {
        // The condition becomes part of the statement, so callers pass literals and hand values
        // over as parameters; the default condition counts every asset.
        return t.dm().QueryInt("select count(*) from t_assets where " + where, p);
    }
    QSqlRecord row(int id)
    {
        QSqlQuery q(t.db());
        q.prepare("select * from t_assets where F_ID = :id");
        q.bindValue(":id", id);
        // A missing row gives an empty record, so a comparison with an expected value fails
        // instead of crashing.
        if (!q.exec() || !q.next())
            return {};
        return q.record();
    }
    RowRef seen(int id)
    {
        // The version belongs to the moment of the call: taken before a competing write it is the
        // stale reference, taken after it the fresh one.
        const QSqlRecord r = row(id);
        return RowRef::fromFields(r.value("F_ID"), r.value("F_rowver"));
    }
    int add(const QString& code, const QString& name = "x", const QString& type = {})
    {
        AssetCard c = named(code, name);
        c.type = type;
        const AssetSaveResult r = SaveAssetCard(t.dm(), c, {}, "seed", kToday);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.id;
    }

    ScriptedHost host;
};

TEST_P(ConcurrentWritesTest, ACodeSavedAtTheSameMomentByAnotherWorkstationIsRefusedAsARepeat)
{
    // This workstation has written "NAT-1" but not committed yet when the other one saves it.
    std::optional<DbTransaction> tx(t.db());
    ASSERT_TRUE(tx->ok());
    // Plain SQL bypasses the card's save, so F_codeKey has to be filled here. The key is what lets
    // "NAT-1" clash with the " nat-1 " saved below, which differs in case and outer blanks.
    ASSERT_TRUE(
        t.dm().ExecSql("insert into t_assets (F_code, F_codeKey, F_name) values ('NAT-1', :k, 'first')",
            {{"k", AssetCodeKey("NAT-1")}}));
    AssetSaveResult other;
    OtherWorkstation ws(
        t, [&](DataServices& dm) { other = SaveAssetCard(dm, named(" nat-1 "), {}, "b", kToday); });
    letOtherReachItsWait();
    EXPECT_FALSE(ws.done()) << "the other save waits for this transaction";
    // Only now can the other save be decided: the first card is stored for good and the code is
    // taken.
    ASSERT_TRUE(tx->commit());
    ws.join();
    ASSERT_TRUE(ws.opened());
    EXPECT_FALSE(other.saved());
    EXPECT_EQ(other.field, AssetCardField::Code);
    EXPECT_EQ(other.message, text("资产编号重复，请重新输入！"));
    EXPECT_EQ(count(), 1);
    // The name shows which of the two cards survived, which the count alone would not.
    EXPECT_EQ(t.dm().QueryString("select F_name from t_assets"), "first");
}

TEST_P(ConcurrentWritesTest, OfTwoSimultaneousSavesOfOneCodeExactlyOneIsStored)
{
    constexpr int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        // A new code for each round means that cards stored in earlier rounds cannot cause the
        // refusal.
        const QString code = QStringLiteral("NAT-%1").arg(round);
        std::atomic<int> ready {0};
        AssetSaveResult results[2];
        auto save = [&](int side) {
            return [&, side](DataServices& dm) {
                // Both threads count themselves in and spin until the counter reaches 2, so
                // neither save gets a head start.
                ++ready;
                while (ready < 2)
                    std::this_thread::yield();
                results[side] = SaveAssetCard(dm, named(code), {}, "ws", kToday);
            };
        };
        {
            OtherWorkstation a(t, save(0));
            OtherWorkstation b(t, save(1));
        }
        // Exactly one may succeed: 2 would be a repeated code in the register, 0 a code that
        // nobody got.
        EXPECT_EQ(int(results[0].saved()) + int(results[1].saved()), 1) << code.toStdString();
        const AssetSaveResult& refused = results[0].saved() ? results[1] : results[0];
        // The loser must be told about the code, not given a general failure such as a deadlock or
        // a locked database.
        EXPECT_EQ(refused.field, AssetCardField::Code) << refused.message.toStdString();
        EXPECT_EQ(count("F_code = :c", {{"c", code}}), 1) << code.toStdString();
    }
}

TEST_P(ConcurrentWritesTest, ASaveOverAChangeMadeMeanwhileIsRefusedAndTheChangeStays)
{
    struct Case
    {
        const char* meanwhile;
        // Runs on the second connection, after this workstation has opened the card and before it
        // saves.
        std::function<void(DataServices&, int id)> write;
        // The category the asset must have afterwards, as proof that the refused save did not put
        // its own old one back.
        QString expectType;
    };
    const QString a = text(R"(\\A)"), b = text(R"(\\B)");
    const std::vector<Case> cases = {
        {"another workstation saves the card",
            [](DataServices& dm, int id) {
                QSqlQuery q(dm.database());
                // The other side reads the card and its version for itself, so its save is a valid
                // one on the current row.
                ASSERT_TRUE(
                    dm.OpenQuery("select * from t_assets where F_ID = :id", q, {{"id", id}}) && q.next());
                AssetCard c = LoadAssetCard(q.record(), kToday);
                const RowRef r = RowRef::fromFields(q.value("F_ID"), q.value("F_rowver"));
                // The query is closed before the same connection is used for the save; the card
                // and the version have already been copied out.
                q.finish();
                c.name = "renamed there";
                EXPECT_TRUE(SaveAssetCard(dm, c, r, "b", kToday).saved());
            },
            a},
        {"the batch category change",
            [](DataServices& dm, int id) {
                // An empty path takes the category away, so the card opened here still shows one
                // that the row no longer has.
                EXPECT_TRUE(AssetRegisterService::ChangeCategory(dm, {id}, "").ok);
            },
            QString()},
        {"a rename of its category",
            [&](DataServices& dm, int) {
                // The rename also rewrites the path stored on the category's assets, so a card can
                // go stale without anyone having opened it.
                EXPECT_EQ(CategoryTree(dm).Rename("001", a, b, "B"), CategoryTree::Outcome::Done);
            },
            b},
    };
    for (const Case& c : cases) {
        // Puts the node back to A before each case, so that add() finds its category whatever an
        // earlier case did to the tree.
        ASSERT_TRUE(t.dm().ExecSql("update t_treecode set F_name = 'A', F_likecode = :a", {{"a", a}}));
        // The code is blank in all three cases and each card is still stored, so blank codes do
        // not count as repeats.
        const int id = add("", "original", a);
        AssetCard mine = LoadAssetCard(row(id), kToday);
        // Has to be read before the other workstation writes; afterwards it would already be the
        // new version and the save would go through.
        const RowRef opened = seen(id);
        {
            Workstation other(t);
            ASSERT_TRUE(other.ok()) << other.error();
            c.write(other.dm(), id);
        }
        // Changes a field that the other side does not touch: the save is refused for the whole
        // row, not just for fields that collide.
        mine.spec = "changed here";
        const AssetSaveResult r = SaveAssetCard(t.dm(), mine, opened, "a", kToday);
        EXPECT_FALSE(r.saved()) << c.meanwhile;
        EXPECT_TRUE(r.stale) << c.meanwhile;
        EXPECT_EQ(r.message, text("该记录已被其他操作员修改，请重新打开后再保存。")) << c.meanwhile;
        EXPECT_EQ(SqlValue::text(row(id).value("F_spec")), "") << c.meanwhile << ": nothing of this save";
        EXPECT_EQ(SqlValue::text(row(id).value("F_type")), c.expectType) << c.meanwhile;

        // Reopened, the card shows the other change and saves on top of it.
        AssetCard reloaded = LoadAssetCard(row(id), kToday);
        reloaded.spec = "changed here";
        EXPECT_TRUE(SaveAssetCard(t.dm(), reloaded, seen(id), "a", kToday).saved()) << c.meanwhile;
        EXPECT_EQ(SqlValue::text(row(id).value("F_spec")), "changed here") << c.meanwhile;
    }
    // The lowest F_ID belongs to the first case. Its name was changed by the other side and
    // survives the save made after reopening.
    EXPECT_EQ(t.dm().QueryString("select F_name from t_assets order by F_ID"), "renamed there");
}

TEST_P(ConcurrentWritesTest, OfTwoSavesOfOneCardAtTheSameMomentTheLaterIsRefused)
{
    const int id = add("S1", "original");
    const RowRef opened = seen(id);
    // This workstation's save of the card has written, not yet committed, when the other saves.
    std::optional<DbTransaction> tx(t.db());
    ASSERT_TRUE(tx->ok());
    // Raises the version together with the change, as a save does. Without that the waiting save
    // would find the version it expects and overwrite the name.
    ASSERT_TRUE(t.dm().ExecSql(
        "update t_assets set F_name = 'first', F_rowver = F_rowver + 1 where F_ID = :id", {{"id", id}}));
    AssetSaveResult other;
    OtherWorkstation ws(t, [&](DataServices& dm) {
        // Built from scratch but saved with the reference taken earlier, so both sides claim to
        // edit the same version.
        AssetCard c = named("S1", "second");
        other = SaveAssetCard(dm, c, opened, "b", kToday);
    });
    letOtherReachItsWait();
    EXPECT_FALSE(ws.done()) << "the other save waits for this one";
    ASSERT_TRUE(tx->commit());
    ws.join();
    EXPECT_FALSE(other.saved());
    EXPECT_TRUE(other.stale);
    EXPECT_EQ(SqlValue::text(row(id).value("F_name")), "first");
    // One step up and no more: the first save counted, the refused one did not touch the row.
    EXPECT_EQ(seen(id).version, opened.version + 1);
}

TEST_P(ConcurrentWritesTest, ADeleteOfARowChangedMeanwhileKeepsItAndSaysSo)
{
    using AssetRegisterService::DeleteOutcome;
    const int id = add("D1");
    const RowRef opened = seen(id);
    // A successful save moves the version on, which leaves the reference held by the list out of
    // date.
    ASSERT_TRUE(SaveAssetCard(t.dm(), named("D1", "edited"), opened, "b", kToday).saved());
    EXPECT_EQ(AssetRegisterService::DeleteAsset(t.dm(), opened), DeleteOutcome::Changed);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(host.texts(), QStringList({text("该记录已被其他操作员修改，请刷新后再删除。")}));
    // With the current version the same call deletes the row, so only the stale reference stood in
    // the way.
    EXPECT_EQ(AssetRegisterService::DeleteAsset(t.dm(), seen(id)), DeleteOutcome::Deleted);
    EXPECT_EQ(count(), 0);
    // The reference is stale here too, but there is no row left to protect, so the wish to delete
    // counts as fulfilled.
    EXPECT_EQ(AssetRegisterService::DeleteAsset(t.dm(), opened), DeleteOutcome::Deleted) << "already gone";

    ASSERT_TRUE(t.dm().ExecSql("insert into t_setREC (F_mainID, F_name) values (1, 'fan')"));
    const int acc = t.dm().QueryInt("select F_ID from t_setREC");
    ASSERT_TRUE(t.dm().ExecSql("update t_setREC set F_name = 'fan 2', F_rowver = F_rowver + 1"));
    // Attached records follow the same rule: version 0 is passed for a row whose version has just
    // been raised, and the accessory stays.
    EXPECT_EQ(AssetRegisterService::DeleteAttachedRecord(
                  t.dm(), AssetRegisterService::AttachedKind::Accessory, RowRef {acc, 0}),
        DeleteOutcome::Changed);
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_setREC"), 1);
}

TEST_P(ConcurrentWritesTest, AChangeRecordApprovedAtAnotherWorkstationIsNotOverwrittenUnseen)
{
    const int asset = add("C1");
    ChangeRecord r = NewChangeRecord(kToday);
    r.mainId = asset;
    r.name = "x";
    const RecordSaveResult first = SaveChangeRecord(t.dm(), r, {}, {});
    ASSERT_TRUE(first.saved());
    // There is only one change record, so no condition is needed. This version is used three times
    // below: it is valid for the approval and stale for the two calls after it.
    const RowRef opened {first.id, t.dm().QueryInt("select F_rowver from t_BGrec")};

    Workstation other(t);
    ASSERT_TRUE(other.ok()) << other.error();
    ASSERT_TRUE(AssetRegisterService::SetApprover(
        other.dm(), AssetRegisterService::AttachedKind::Change, opened, "F_PZemp", "boss"));

    // The editor opened before the approval saves a new reason and the blank approver it read.
    r.reason = "edited";
    // Without the version check this save would write back the blank approver it was loaded with
    // and remove the approval by accident.
    const RecordSaveResult late = SaveChangeRecord(t.dm(), r, opened, {});
    EXPECT_TRUE(late.stale);
    EXPECT_EQ(t.dm().QueryString("select F_PZemp from t_BGrec"), "boss");
    EXPECT_EQ(t.dm().QueryString("select F_BGmem from t_BGrec"), "");
    // And the approval cannot be revoked by a list that still shows the record unapproved.
    EXPECT_FALSE(AssetRegisterService::SetApprover(
        t.dm(), AssetRegisterService::AttachedKind::Change, opened, "F_PZemp", QString()));
    EXPECT_EQ(t.dm().QueryString("select F_PZemp from t_BGrec"), "boss");
}

TEST_P(ConcurrentWritesTest, ACardOnACategoryRenamedMeanwhileAsksForTheCategoryAgain)
{
    AssetCard card = named("C1");
    card.type = text(R"(\\A)");
    ASSERT_EQ(
        CategoryTree(t.dm()).Rename("001", text(R"(\\A)"), text(R"(\\B)"), "B"), CategoryTree::Outcome::Done);
    const AssetSaveResult r = SaveAssetCard(t.dm(), card, {}, "a", kToday);
    EXPECT_FALSE(r.saved());
    EXPECT_EQ(r.field, AssetCardField::Type);
    // The message names the path that was not found, so the operator can see which category has to
    // be chosen again.
    EXPECT_EQ(r.message, CategoryTree::missingPathText().arg(text(R"(\\A)")));
    EXPECT_EQ(count(), 0);

    card.type = text(R"(\\B)");
    EXPECT_TRUE(SaveAssetCard(t.dm(), card, {}, "a", kToday).saved());
    // A new code, since "C1" was taken by the save just above.
    card.code = "C2";
    card.type.clear();
    EXPECT_TRUE(SaveAssetCard(t.dm(), card, {}, "a", kToday).saved()) << "no category at all is allowed";

    // An asset left on a deleted category keeps it through an edit, but cannot be moved to one.
    const int kept = add("K1", "kept", text(R"(\\B)"));
    // The asset still carries the path of the deleted node, which is the state the following edits
    // start from.
    ASSERT_TRUE(CategoryTree(t.dm()).Delete("001"));
    AssetCard edit = LoadAssetCard(row(kept), kToday);
    edit.name = "still kept";
    // The path is unchanged by this edit, so it is accepted although no node has it any more.
    EXPECT_TRUE(SaveAssetCard(t.dm(), edit, seen(kept), "a", kToday).saved());
    edit.type = text(R"(\\A)");
    EXPECT_EQ(SaveAssetCard(t.dm(), edit, seen(kept), "a", kToday).field, AssetCardField::Type);

    // The batch change must refuse an unknown path just like the card does, or assets could be
    // moved to a category that does not exist.
    const auto batch = AssetRegisterService::ChangeCategory(t.dm(), {kept}, text(R"(\\A)"));
    EXPECT_FALSE(batch.ok);
    EXPECT_EQ(SqlValue::text(row(kept).value("F_type")), text(R"(\\B)"));
}

TEST_P(ConcurrentWritesTest, ARenameCannotSlipBetweenASavesCheckAndItsWrite)
{
    const QString a = text(R"(\\A)"), b = text(R"(\\B)");
    // This workstation saves onto "\\A": the category is checked and the row written, not yet
    // committed, when the other one renames A to B.
    std::optional<DbTransaction> tx(t.db());
    ASSERT_TRUE(tx->ok());
    // Called inside the open transaction: the check has to keep the category from changing until
    // the commit, otherwise its answer could be out of date when the row is written.
    ASSERT_EQ(CategoryTree(t.dm()).CheckStoredPath(a), CategoryTree::PathCheck::Stored);
    ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_name, F_type) values ('saved', :a)", {{"a", a}}));
    // Starts as failed, so the expected outcome can only come from the rename itself.
    CategoryTree::Outcome renamed = CategoryTree::Outcome::Failed;
    OtherWorkstation ws(t, [&](DataServices& dm) { renamed = CategoryTree(dm).Rename("001", a, b, "B"); });
    letOtherReachItsWait();
    EXPECT_FALSE(ws.done()) << "the rename waits for the save";
    ASSERT_TRUE(tx->commit());
    ws.join();
    EXPECT_EQ(renamed, CategoryTree::Outcome::Done);
    // The rename had to wait for the commit and then include the new asset; one that had collected
    // its assets earlier would leave this row on the old path.
    EXPECT_EQ(count("F_type = :a", {{"a", a}}), 0) << "no asset is left on a category no node has";
    EXPECT_EQ(count("F_type = :b", {{"b", b}}), 1);
}

// The save holds its category, the rename starts and waits, and only then does the save write
// its row. Both sides also wait for the audit trail's end: whichever order the two locks are
// taken in, the save and the rename must finish one after the other, neither given up as a
// deadlock.
TEST_P(ConcurrentWritesTest, ASaveThatHoldsItsCategoryAndARenameWaitingForItBothFinish)
{
    const QString a = text(R"(\\A)"), b = text(R"(\\B)");
    const int id = add("E1", "edited", a);
    const RowRef before = seen(id);
    std::optional<DbTransaction> tx(t.db());
    ASSERT_TRUE(tx->ok());
    ASSERT_EQ(CategoryTree(t.dm()).CheckStoredPath(a), CategoryTree::PathCheck::Stored);
    // Atomic because the other thread writes it, and kept as a number so the enumeration can be
    // converted back on reading.
    std::atomic<int> renamed {int(CategoryTree::Outcome::Failed)};
    OtherWorkstation ws(
        t, [&](DataServices& dm) { renamed = int(CategoryTree(dm).Rename("001", a, b, "B")); });
    letOtherReachItsWait();
    EXPECT_FALSE(ws.done()) << "the rename waits for the save";
    QSqlQuery q(t.db());
    // The write comes while the rename is already waiting, unlike in the test before. The version
    // read at the start still fits, because the waiting rename has not changed the asset.
    ASSERT_EQ(RowVersion::Update(t.dm(), q, "t_assets", before, "F_name = :n", {{"n", "saved"}}),
        RowVersion::Outcome::Done)
        << "the save's write after its check";
    ASSERT_TRUE(tx->commit());
    ws.join();
    EXPECT_EQ(CategoryTree::Outcome(renamed.load()), CategoryTree::Outcome::Done);
    EXPECT_EQ(SqlValue::text(row(id).value("F_name")), "saved");
    // The rename ran after the save and moved the asset with its category, so both changes are
    // present: the name of one and the path of the other.
    EXPECT_EQ(SqlValue::text(row(id).value("F_type")), b);
}

TEST_P(ConcurrentWritesTest, ASaveWaitingForARenameFindsItsCategoryGone)
{
    const QString a = text(R"(\\A)"), b = text(R"(\\B)");
    // The other workstation's rename has moved the category row, not yet committed.
    std::optional<DbTransaction> tx(t.db());
    ASSERT_TRUE(tx->ok());
    // Moves the node by plain SQL and keeps the change uncommitted, which leaves the other save
    // unable to settle whether its path still exists.
    ASSERT_TRUE(t.dm().ExecSql(
        "update t_treecode set F_name = 'B', F_likecode = :b where F_code = '001'", {{"b", b}}));
    AssetSaveResult saved;
    OtherWorkstation ws(t, [&](DataServices& dm) {
        AssetCard c = named("W1");
        c.type = a;
        saved = SaveAssetCard(dm, c, {}, "b", kToday);
    });
    letOtherReachItsWait();
    EXPECT_FALSE(ws.done()) << "the save waits for the rename";
    ASSERT_TRUE(tx->commit());
    ws.join();
    EXPECT_FALSE(saved.saved());
    // Once the rename is committed no node has the old path, so the save must judge by the new
    // state and refuse, rather than trust what was there when it began.
    EXPECT_EQ(saved.field, AssetCardField::Type);
    EXPECT_EQ(count(), 0);
}

QX_INSTANTIATE_ENGINES(ConcurrentWritesTest);
