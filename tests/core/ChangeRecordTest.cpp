/*
 * Checks how a change record is validated, stored, read back and, on request, applied to its
 * asset. ChangeToApply is tested on its own; the other tests store an asset, copy its values into
 * a record, save that with SaveChangeRecord and then reread t_BGrec and t_assets, so the outcome
 * is judged from the tables as well as from the returned result. Saving over an existing record
 * takes a RowRef with its id and current version, while an empty one stores a new record.
 */
#include "ChangeRecord.h"
#include "AssetCard.h"
#include "AssetRegisterService.h"
#include "ScriptedHost.h"
#include "SqlValue.h"
#include "TestDb.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// A fixed day keeps the tests independent of the clock; the stored F_BGdate is later compared with
// its text, 2024-03-15.
const QDate kToday(2024, 3, 15);

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

// Which after-values reach the asset: blank texts and values that are not above 0 leave the
// asset's own.
TEST(ChangeToApply, TakesOnlyTheAfterValuesThatAreGiven)
{
    struct Case
    {
        // The cases fill this by position: state, keeper, department, address, original value,
        // amount. Reordering the fields of ChangeValues would silently change what the cases mean.
        ChangeValues after;
        // Compared as a list, so the order of the clauses counts as well as their presence.
        QStringList sets;
    };
    const Case cases[] = {
        {{}, {}},
        {{"  ", "\t", " ", "", 0, 0}, {}},
        {{"", "", text("财务部"), "", 0, 0}, {"F_useDept = :BGuseDept"}},
        {{text(" 在用 "), text("张三"), "", text("三楼"), 0, 0},
            {"F_useState = :BGuseState", "F_user = :BGuser", "F_Address = :BGaddress"}},
        {{"", "", "", "", 1200.5, 0}, {"F_OriginValue = :BGoriginValue"}},
        {{"", "", "", "", -5, -1}, {}},
        {{"", "", "", "", 0, 3}, {"F_amount = :BGamount"}},
    };
    for (const Case& c : cases) {
        const ChangeApplication a = ChangeToApply(c.after);
        EXPECT_EQ(a.sets, c.sets) << a.sets.join(", ").toStdString();
        // Each clause brings one placeholder, so there must be as many bound values as clauses;
        // for state, keeper and address together that is three of each.
        EXPECT_EQ(a.params.size(), c.sets.size());
    }
    // The bound text is the trimmed one: " 在用 " goes in with outer blanks and comes out without
    // them.
    EXPECT_EQ(ChangeToApply({text(" 在用 "), "", "", "", 0, 0}).params.value("BGuseState"), text("在用"));
}

class ChangeRecordTest : public DbTest
{
protected:
    // An asset with every value the change records touch, and F_price 7.
    int addAsset(const QString& code)
    {
        // The price agrees with the other figures, 14 / 2 = 7, so a price recomputed after a
        // change of amount or original value would show up as a different number.
        AssetCard c = NewAssetCard(kToday);
        c.code = code;
        c.name = text("打印机") + code;
        c.spec = "P1";
        c.gbCode = "GB1";
        c.useState = text("在用");
        c.user = text("李四");
        c.useDept = text("办公室");
        c.address = text("二楼");
        c.price = 7;
        c.amount = 2;
        c.originValue = 14;
        const RecordSaveResult r = SaveAssetCard(t.dm(), c, {}, "admin", kToday);
        // An ASSERT cannot be used in a function that returns a value, so a failed save is
        // reported here and the test goes on with whatever id came back.
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.id;
    }
    QSqlRecord row(const QString& table, int id)
    {
        QSqlQuery q(t.db());
        // A table name cannot be bound as a parameter and is put into the text, so callers pass
        // literals; the id is bound.
        q.prepare(QStringLiteral("select * from %1 where F_ID = :id").arg(table));
        q.bindValue(":id", id);
        // A failed query and a missing row both give an empty record, whose values are all invalid
        // variants.
        if (!q.exec() || !q.next())
            return {};
        return q.record();
    }
    RowRef seen(const QString& table, int id)
    {
        // The version is the one stored at this moment. A RowRef taken before another write to the
        // row is stale afterwards, which the tests use on purpose.
        const QSqlRecord r = row(table, id);
        return RowRef::fromFields(r.value("F_ID"), r.value("F_rowver"));
    }
    // A record of the asset as the list's editor makes it after picking it.
    ChangeRecord picked(int assetId)
    {
        const QSqlRecord asset = row("t_assets", assetId);
        ChangeRecord r = NewChangeRecord(kToday);
        // The lambda refers to the local record, so it may be used during this call only.
        TakeAssetValues(&r, [&asset](const QString& f) { return asset.value(f); });
        return r;
    }
    bool approve(const RowRef& row, const QString& approver)
    {
        // An empty approver revokes an approval. Inside this method the parameter row hides the
        // helper of the same name.
        return AssetRegisterService::SetApprover(
            t.dm(), AssetRegisterService::AttachedKind::Change, row, "F_PZemp", approver);
    }
    int records() { return t.dm().QueryInt("select count(*) from t_BGrec"); }

    // Collects the messages raised during a test as pairs whose first part is the text.
    ScriptedHost host;
};

TEST_P(ChangeRecordTest, ASavedRecordReadsBackTrimmedAndLeavesTheAssetAloneUnlessApplied)
{
    const int asset = addAsset("A1");
    ChangeRecord r = picked(asset);
    EXPECT_EQ(r.before.user, text("李四"));
    EXPECT_EQ(r.before.originValue, 14);
    // The outer blanks here and in the texts below are deliberate: they must be gone when the
    // record is read back.
    r.gbCode = " G9 ";
    r.reason = text(" 调岗 ");
    r.after = {text(" 闲置 "), text(" 王五 "), text("财务部"), text("一楼"), 20, 4};
    r.applicant = text(" 赵六 ");
    r.memo = "m";
    // The empty RowRef asks for a new record, and the default options leave the asset untouched.
    const RecordSaveResult saved = SaveChangeRecord(t.dm(), r, {}, {});
    ASSERT_TRUE(saved.saved()) << saved.message.toStdString();

    const QSqlRecord stored = row("t_BGrec", saved.id);
    ChangeRecord back = LoadChangeRecord([&stored](const QString& f) { return stored.value(f); });
    // Starting from the record as entered and changing only the padded texts makes the comparison
    // cover every other value too, including the before-values copied from the asset.
    ChangeRecord expected = r;
    expected.gbCode = "G9";
    expected.reason = text("调岗");
    expected.after.useState = text("闲置");
    expected.after.user = text("王五");
    expected.applicant = text("赵六");
    EXPECT_EQ(back, expected);
    // Only the first ten characters, the date, are compared, so a time part in the stored value
    // does not matter.
    EXPECT_EQ(SqlValue::text(stored.value("F_BGdate")).left(10), "2024-03-15");
    // Without "将变更应用到资产台帐中" the asset keeps its values.
    EXPECT_EQ(SqlValue::text(row("t_assets", asset).value("F_user")), text("李四"));
}

TEST_P(ChangeRecordTest, ApplyingWritesTheGivenAfterValuesOnlyAndNeverThePrice)
{
    const int asset = addAsset("A1");
    // Taken before the save, to show afterwards that applying the change raised the asset's
    // version.
    const int before = seen("t_assets", asset).version;
    ChangeRecord r = picked(asset);
    r.after.useDept = text("财务部"); // the keeper left blank: the asset keeps 李四
    r.after.originValue = 0; // unchanged
    r.after.amount = 5;
    ChangeSaveOptions apply;
    apply.applyToRegister = true;
    ASSERT_TRUE(SaveChangeRecord(t.dm(), r, {}, apply).saved());

    const QSqlRecord a = row("t_assets", asset);
    EXPECT_EQ(SqlValue::text(a.value("F_useDept")), text("财务部"));
    EXPECT_EQ(SqlValue::text(a.value("F_user")), text("李四"));
    EXPECT_EQ(SqlValue::text(a.value("F_useState")), text("在用"));
    EXPECT_EQ(SqlValue::toDouble(a.value("F_OriginValue")), 14);
    EXPECT_EQ(SqlValue::toDouble(a.value("F_amount")), 5);
    EXPECT_EQ(SqlValue::toDouble(a.value("F_price")), 7);
    // A card opened before the change must not overwrite it unseen.
    EXPECT_GT(SqlValue::toInt(a.value("F_rowver")), before);

    // Clearing the after-values keeps the department and amount of the first save from being
    // applied again; only the original value is given now.
    r.after = {};
    r.after.originValue = 30;
    ASSERT_TRUE(SaveChangeRecord(t.dm(), r, {}, apply).saved());
    EXPECT_EQ(SqlValue::toDouble(row("t_assets", asset).value("F_OriginValue")), 30);
    // With an amount of 5 and an original value of 30, a recomputed price would be 6; it has to
    // stay 7.
    EXPECT_EQ(SqlValue::toDouble(row("t_assets", asset).value("F_price")), 7);
}

// The record and the update of the register it applies are one transaction: when the database
// refuses the update, no record stays and the save reports the failure.
TEST_P(ChangeRecordTest, ARegisterUpdateThatFailsLeavesNoRecord)
{
    const int asset = addAsset("A1");
    // SQLite gets a trigger that aborts any update of t_assets, the other engines a check on the
    // amount. The stored amount of 2 passes the check, so the constraint can be added, while the
    // 5000 applied below breaks it.
    ASSERT_TRUE(t.dm().ExecSql(GetParam() == Engine::SQLite
            ? "create trigger qx_refuse before update on t_assets begin select raise(abort, 'refused'); end"
            : "alter table t_assets add constraint qx_refuse check (F_amount is null or F_amount < 1000)"));
    ChangeRecord r = picked(asset);
    r.after.amount = 5000;
    ChangeSaveOptions apply;
    apply.applyToRegister = true;
    const RecordSaveResult saved = SaveChangeRecord(t.dm(), r, {}, apply);
    EXPECT_FALSE(saved.saved());
    EXPECT_EQ(saved.message, RecordSaveFailText());
    // The record itself was acceptable, so a count of zero shows that its insert was undone
    // together with the refused update.
    EXPECT_EQ(records(), 0);
    EXPECT_EQ(SqlValue::toDouble(row("t_assets", asset).value("F_amount")), 2);
}

TEST_P(ChangeRecordTest, ARecordWithoutAStoredAssetIsRefusedAndNothingIsWritten)
{
    const int asset = addAsset("A1");
    // Nothing was picked, so the record points to no asset; a name typed by hand does not make up
    // for that, and the refusal names the code field.
    ChangeRecord none = NewChangeRecord(kToday);
    none.name = text("手工输入");
    RecordSaveResult r = SaveChangeRecord(t.dm(), none, {}, {});
    EXPECT_FALSE(r.saved());
    EXPECT_EQ(r.field, ChangeRecordField::Code);

    // Here the asset is valid and only the name is blank, so the name check is what refuses the
    // save.
    ChangeRecord blankName = picked(asset);
    blankName.name = "  ";
    r = SaveChangeRecord(t.dm(), blankName, {}, {});
    EXPECT_EQ(r.message, text("当前资产名称不能为空！"));
    EXPECT_EQ(r.field, ChangeRecordField::Name);

    // The asset picked was deleted before the save: neither record nor change is kept.
    ChangeRecord orphan = picked(asset);
    // An after-value gives the save something to apply, so the missing asset matters for the
    // record and for the update alike.
    orphan.after.user = "X";
    ASSERT_TRUE(t.dm().ExecSql("delete from t_assets"));
    ChangeSaveOptions apply;
    apply.applyToRegister = true;
    r = SaveChangeRecord(t.dm(), orphan, {}, apply);
    EXPECT_FALSE(r.saved());
    EXPECT_EQ(r.field, ChangeRecordField::Code);
    // Covers all three refused saves of this test, since none of them may leave a row.
    EXPECT_EQ(records(), 0);
}

TEST_P(ChangeRecordTest, AnApprovedRecordCannotBeChangedFromTheListButKeepsItsApproverFromThePage)
{
    const int asset = addAsset("A1");
    const RecordSaveResult first = SaveChangeRecord(t.dm(), picked(asset), {}, {});
    ASSERT_TRUE(first.saved());
    ASSERT_TRUE(approve(seen("t_BGrec", first.id), "admin"));

    const QSqlRecord stored = row("t_BGrec", first.id);
    ChangeRecord r = LoadChangeRecord([&stored](const QString& f) { return stored.value(f); });
    ASSERT_TRUE(r.approved());
    r.reason = "x";
    // The version is the current one, so the refusal comes from the approval and not from a stale
    // row.
    RecordSaveResult refused = SaveChangeRecord(t.dm(), r, seen("t_BGrec", first.id), {});
    EXPECT_EQ(refused.message, ChangeApprovedText());
    EXPECT_EQ(SqlValue::text(row("t_BGrec", first.id).value("F_BGmem")), "");

    // The asset's changes page edits without looking at the approval, and writes it back.
    ChangeSaveOptions page;
    page.assetId = asset;
    // The page differs from the list's editor in these options: it names the asset itself, does
    // not check the name and does not refuse an approved record.
    page.refuseApproved = false;
    page.checkName = false;
    // The record was loaded after the approval and carries the approver, which is why writing it
    // back keeps "admin".
    ASSERT_TRUE(SaveChangeRecord(t.dm(), r, seen("t_BGrec", first.id), page).saved());
    EXPECT_EQ(SqlValue::text(row("t_BGrec", first.id).value("F_PZemp")), "admin");

    // Revoked, the list may change it again.
    ASSERT_TRUE(approve(seen("t_BGrec", first.id), QString()));
    // Loaded again because the record in memory still holds the approver, and saving it would put
    // the approval back.
    const QSqlRecord revoked = row("t_BGrec", first.id);
    r = LoadChangeRecord([&revoked](const QString& f) { return revoked.value(f); });
    EXPECT_FALSE(r.approved());
    r.reason = "y";
    EXPECT_TRUE(SaveChangeRecord(t.dm(), r, seen("t_BGrec", first.id), {}).saved());
}

TEST_P(ChangeRecordTest, AnApprovalOverAStaleRowIsRefusedAndSaid)
{
    const int asset = addAsset("A1");
    const RecordSaveResult first = SaveChangeRecord(t.dm(), picked(asset), {}, {});
    const RowRef old = seen("t_BGrec", first.id);
    // Plays the part of another operator's edit: raising F_rowver is what makes the RowRef taken
    // above stale. No condition is needed with a single record.
    ASSERT_TRUE(t.dm().ExecSql("update t_BGrec set F_BGmem = 'z', F_rowver = F_rowver + 1"));
    EXPECT_FALSE(approve(old, "admin"));
    EXPECT_EQ(SqlValue::text(row("t_BGrec", first.id).value("F_PZemp")), "");
    // Must stop the test when there is no message, because last() may not be called on an empty
    // list.
    ASSERT_FALSE(host.messages.isEmpty());
    EXPECT_EQ(host.messages.last().first, RowChangedText());
}

TEST_P(ChangeRecordTest, ThePageTakesTheStoredAssetWhenSavedAndKeepsOldBeforeValuesOnEdit)
{
    const int asset = addAsset("A1");
    ChangeSaveOptions page;
    page.assetId = asset;
    // The before-values are taken from the stored asset during the save, since the record made
    // below holds none.
    page.snapshotAsset = true;
    page.checkName = false;
    page.refuseApproved = false;
    page.applyToRegister = true;
    ChangeRecord r = NewChangeRecord(kToday); // the page shows no asset fields
    r.after.user = text("王五");
    const RecordSaveResult saved = SaveChangeRecord(t.dm(), r, {}, page);
    ASSERT_TRUE(saved.saved()) << saved.message.toStdString();

    QSqlRecord stored = row("t_BGrec", saved.id);
    EXPECT_EQ(SqlValue::toInt(stored.value("F_mainID")), asset);
    EXPECT_EQ(SqlValue::text(stored.value("F_ZCcode")), "A1");
    EXPECT_EQ(SqlValue::text(stored.value("F_GBcode")), "GB1");
    // The same save also moves the asset to 王五, so the before-values must be read ahead of the
    // update; in the other order the new keeper would be recorded here.
    EXPECT_EQ(SqlValue::text(stored.value("F_user")), text("李四"));
    EXPECT_EQ(SqlValue::text(row("t_assets", asset).value("F_user")), text("王五"));

    // Edited later, the record still says who kept the asset before that change.
    ChangeRecord old = LoadChangeRecord([&stored](const QString& f) { return stored.value(f); });
    old.memo = "later";
    // The options still ask for a snapshot, but the asset now belongs to 王五. Taking a new one on
    // an edit would replace 李四 and lose the history.
    ASSERT_TRUE(SaveChangeRecord(t.dm(), old, seen("t_BGrec", saved.id), page).saved());
    stored = row("t_BGrec", saved.id);
    EXPECT_EQ(SqlValue::text(stored.value("F_user")), text("李四"));
    EXPECT_EQ(SqlValue::text(stored.value("F_Memo1")), "later");
}

TEST_P(ChangeRecordTest, ASaveWithoutAConnectionWritesNothingAndSaysSo)
{
    const int asset = addAsset("A1");
    // Has to come before the connection is closed, because picking reads the asset from the
    // database.
    ChangeRecord r = picked(asset);
    t.closeConnection();
    const RecordSaveResult result = SaveChangeRecord(t.dm(), r, {}, {});
    EXPECT_FALSE(result.saved());
    EXPECT_EQ(result.message, RecordSaveFailText());
    // No input is to blame for a lost connection, so the result names no field.
    EXPECT_TRUE(result.field.isEmpty());
}

// Supplies the engines that GetParam() returns; the TEST_P bodies run only for parameters given
// this way.
QX_INSTANTIATE_ENGINES(ChangeRecordTest);
