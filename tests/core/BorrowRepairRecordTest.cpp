/*
 * Checks how lending and repair records are saved, loaded, refused, returned and counted against
 * the assets they refer to. The database tests store an asset, copy its row into a record, save
 * that record and then compare the stored row or the reloaded record with what was entered. A save
 * with an empty row reference makes a new row; a later write needs the id and version of the row
 * as last read, so the tests fetch that reference again after each write. Only the date rules of a
 * lending are tested without a database.
 */
#include "AssetCard.h"
#include "AssetRegisterService.h"
#include "BorrowRecord.h"
#include "RepairRecord.h"
#include "ScriptedHost.h"
#include "SqlValue.h"
#include "TestDb.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// Stands in for today in record defaults, saves and overdue checks, so no result depends on the
// clock of the machine running the tests.
const QDate kToday(2024, 3, 15);

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TEST(BorrowRecord, APlannedDateBeforeTheThresholdIsNoneAndOnlyOpenLoansPastItAreOverdue)
{
    // The boundary lies between 1901-08-13, still treated as no date, and 1901-08-14, the first
    // day shown. 1900-08-14 is what a save writes for a lending without a planned date, so it has
    // to fall on the hidden side.
    EXPECT_FALSE(ShownPlannedReturn(QStringLiteral("1900-08-14")).isValid());
    EXPECT_FALSE(ShownPlannedReturn(QStringLiteral("1901-08-13")).isValid());
    EXPECT_FALSE(ShownPlannedReturn(QVariant()).isValid());
    EXPECT_EQ(ShownPlannedReturn(QStringLiteral("1901-08-14")), QDate(1901, 8, 14));
    // A value carrying a time part still yields its date.
    EXPECT_EQ(ShownPlannedReturn(QStringLiteral("2024-03-01 00:00:00")), QDate(2024, 3, 1));

    struct Case
    {
        QDate planned;
        int flag;
        bool overdue;
    };
    // Flag 0 is an open loan and 1 a returned one. Against 15 March, a loan planned for the 14th
    // is one day late and overdue, but with flag 1 the same date is not.
    const Case cases[] = {
        {QDate(2024, 3, 14), 0, true}, {QDate(2024, 3, 15), 0, false}, // due today
        {QDate(2024, 3, 14), 1, false}, // returned
        {QDate(), 0, false}, // no planned date
    };
    for (const Case& c : cases) {
        BorrowRecord r = NewBorrowRecord(kToday);
        r.plannedReturn = c.planned;
        r.flag = c.flag;
        EXPECT_EQ(IsOverdue(r, kToday), c.overdue) << c.planned.toString().toStdString() << " " << c.flag;
    }
}

// The helpers read rows back with plain SQL instead of the load functions, so the tests can
// compare stored columns as well as reloaded records.
class BorrowRepairRecordTest : public DbTest
{
protected:
    // Returns the id of the stored asset. A fatal gtest assertion cannot be used in a function
    // that returns a value, so a failed save is reported here and the caller still gets whatever
    // id the result holds.
    int addAsset(const QString& code, double amount = 2)
    {
        AssetCard c = NewAssetCard(kToday);
        c.code = code;
        c.name = text("投影仪") + code;
        c.spec = "P1";
        c.gbCode = "GB1";
        c.useState = text("在用");
        c.user = text("李四");
        c.useDept = text("办公室");
        c.memo1 = text("带遥控器");
        c.price = 7;
        c.amount = amount;
        // Keeps the value in step with the quantity: 2 pieces at 7 give 14, 5 pieces give 35.
        c.originValue = 7 * amount;
        const RecordSaveResult r = SaveAssetCard(t.dm(), c, {}, "admin", kToday);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.id;
    }
    // A failed query or a missing id gives an empty record, whose fields read as invalid values,
    // so the caller's comparison fails instead of the test crashing. The table name is put into
    // the text because SQL cannot bind identifiers; the id is bound.
    QSqlRecord row(const QString& table, int id)
    {
        QSqlQuery q(t.db());
        q.prepare(QStringLiteral("select * from %1 where F_ID = :id").arg(table));
        q.bindValue(":id", id);
        if (!q.exec() || !q.next())
            return {};
        return q.record();
    }
    // Captures the row's version at the moment of the call. Call it right before a write to get a
    // current reference, or keep the result across another write to get a stale one.
    RowRef seen(const QString& table, int id)
    {
        const QSqlRecord r = row(table, id);
        return RowRef::fromFields(r.value("F_ID"), r.value("F_rowver"));
    }
    // Builds the asset part of a record from the stored row, as if the asset had just been picked.
    // The lambda refers to a local record and must not outlive this call.
    RecordAssetCopy pickedCopy(int assetId)
    {
        const QSqlRecord a = row("t_assets", assetId);
        return RecordAssetCopy::ofAsset([&a](const QString& f) { return a.value(f); });
    }
    BorrowRecord loadBorrow(int id)
    {
        const QSqlRecord r = row("t_AssetJY", id);
        return LoadBorrowRecord([&r](const QString& f) { return r.value(f); });
    }
    int count(const char* table)
    {
        return t.dm().QueryInt(QStringLiteral("select count(*) from %1").arg(table));
    }

    ScriptedHost host;
};

TEST_P(BorrowRepairRecordTest, ALendingIsStoredTrimmedAsLentWithoutTouchingTheAsset)
{
    const int asset = addAsset("A1");
    const int version = seen("t_assets", asset).version;
    BorrowRecord r = NewBorrowRecord(kToday);
    r.asset = pickedCopy(asset);
    // The asset's memo1 arrives in the copy as its configuration; the record tables hold it in
    // F_PZmem.
    EXPECT_EQ(r.asset.config, text("带遥控器"));
    r.borrower = text(" 王五 ");
    r.borrowDept = text(" 财务部 ");
    r.amount = 1;
    r.memo = text(" 会议用 ");
    // With default options the name and amount checks apply.
    const RecordSaveResult saved = SaveBorrowRecord(t.dm(), r, {}, {});
    ASSERT_TRUE(saved.saved()) << saved.message.toStdString();

    const QSqlRecord stored = row("t_AssetJY", saved.id);
    EXPECT_EQ(SqlValue::toInt(stored.value("F_flag")), 0);
    EXPECT_EQ(SqlValue::toInt(stored.value("F_OperFlag")), 1);
    // No planned date is stored as the old placeholder and read back as none.
    EXPECT_EQ(SqlValue::text(stored.value("F_NHdate")).left(10), "1900-08-14");
    // Only the three padded texts differ from what was entered. Comparing whole records also
    // proves that the missing planned date comes back as missing.
    BorrowRecord expected = r;
    expected.borrower = text("王五");
    expected.borrowDept = text("财务部");
    expected.memo = text("会议用");
    EXPECT_EQ(loadBorrow(saved.id), expected);

    const QSqlRecord a = row("t_assets", asset);
    EXPECT_EQ(SqlValue::text(a.value("F_user")), text("李四"));
    // Lending 1 of 2 pieces leaves the asset's own quantity at 2; what is out is worked out from
    // the open loans instead.
    EXPECT_EQ(SqlValue::toDouble(a.value("F_amount")), 2);
    EXPECT_EQ(seen("t_assets", asset).version, version);
}

TEST_P(BorrowRepairRecordTest, TheListsEditorRefusesWhatThePagesEditorAccepts)
{
    const int asset = addAsset("A1");
    struct Case
    {
        const char* name;
        double amount;
        QString field;
    };
    const Case cases[] = {
        {"  ", 1, BorrowField::Name},
        {"x", 0, BorrowField::Amount},
        {"x", -1, BorrowField::Amount},
    };
    for (const Case& c : cases) {
        BorrowRecord r = NewBorrowRecord(kToday);
        r.asset = pickedCopy(asset);
        // Only the name is replaced and the rest of the copy stays valid, so each refusal can be
        // traced to the one bad field. Two blanks count as no name.
        r.asset.name = QString::fromUtf8(c.name);
        r.amount = c.amount;
        const RecordSaveResult refused = SaveBorrowRecord(t.dm(), r, {}, {});
        EXPECT_FALSE(refused.saved());
        EXPECT_EQ(refused.field, c.field) << c.name << " " << c.amount;
    }
    EXPECT_EQ(count("t_AssetJY"), 0);

    // The asset page's editor checks neither and copies the asset as stored.
    BorrowRecord page = NewBorrowRecord(kToday);
    BorrowSaveOptions fromPage;
    fromPage.checkNameAndAmount = false;
    // The record itself holds no asset here, so the asset is found through this id.
    fromPage.asset.assetId = asset;
    fromPage.asset.snapshotAsset = true;
    const RecordSaveResult saved = SaveBorrowRecord(t.dm(), page, {}, fromPage);
    ASSERT_TRUE(saved.saved()) << saved.message.toStdString();
    EXPECT_EQ(loadBorrow(saved.id).asset, pickedCopy(asset));
}

TEST_P(BorrowRepairRecordTest, ARecordWithoutAStoredAssetIsRefusedOnBothTables)
{
    const int asset = addAsset("A1");
    BorrowRecord typed = NewBorrowRecord(kToday);
    typed.asset.name = text("手工输入");
    // Name and amount would pass their checks, which leaves the missing asset as the only ground
    // for refusal.
    typed.amount = 1;
    RecordSaveResult r = SaveBorrowRecord(t.dm(), typed, {}, {});
    EXPECT_FALSE(r.saved());
    EXPECT_EQ(r.field, RecordAssetField::Code);
    RepairRecord repair = NewRepairRecord(kToday);
    repair.asset.name = text("手工输入");
    r = SaveRepairRecord(t.dm(), repair, {}, {});
    EXPECT_FALSE(r.saved());
    EXPECT_EQ(r.field, RecordAssetField::Code);

    // Picked, then deleted at another workstation before the save.
    BorrowRecord picked = NewBorrowRecord(kToday);
    picked.asset = pickedCopy(asset);
    picked.amount = 1;
    RepairRecord pickedRepair = NewRepairRecord(kToday);
    pickedRepair.asset = pickedCopy(asset);
    // Deletes straight through SQL, so the copies in memory now refer to an asset that is gone.
    // The save has to look in the register again rather than rely on the copy.
    ASSERT_TRUE(t.dm().ExecSql("delete from t_assets"));
    EXPECT_EQ(SaveBorrowRecord(t.dm(), picked, {}, {}).field, RecordAssetField::Code);
    EXPECT_EQ(SaveRepairRecord(t.dm(), pickedRepair, {}, {}).field, RecordAssetField::Code);
    EXPECT_EQ(count("t_AssetJY"), 0);
    EXPECT_EQ(count("t_AssetXL"), 0);
}

TEST_P(BorrowRepairRecordTest, ApprovalBlocksEditingButNotTheReturn)
{
    const int asset = addAsset("A1");
    BorrowRecord r = NewBorrowRecord(kToday);
    r.asset = pickedCopy(asset);
    r.amount = 1;
    const int id = SaveBorrowRecord(t.dm(), r, {}, {}).id;
    ASSERT_GT(id, 0);
    ASSERT_TRUE(AssetRegisterService::SetApprover(
        t.dm(), AssetRegisterService::AttachedKind::Borrowing, seen("t_AssetJY", id), "F_empname", "admin"));

    BorrowRecord approved = loadBorrow(id);
    ASSERT_TRUE(approved.approved());
    approved.memo = "x";
    // The row reference is read after the approval, so it is current and the refusal comes from
    // the approval, not from a stale version.
    EXPECT_EQ(SaveBorrowRecord(t.dm(), approved, seen("t_AssetJY", id), {}).message, BorrowApprovedText());

    // The handler is required and blanks do not count; the return memo may be empty, as the later
    // calls show.
    EXPECT_EQ(SaveBorrowReturn(t.dm(), seen("t_AssetJY", id), kToday, "  ", "").field, BorrowField::Handler);
    const RecordSaveResult back
        = SaveBorrowReturn(t.dm(), seen("t_AssetJY", id), QDate(2024, 3, 20), text(" 赵六 "), text(" 完好 "));
    ASSERT_TRUE(back.saved()) << back.message.toStdString();
    const BorrowRecord returned = loadBorrow(id);
    EXPECT_TRUE(returned.returned());
    EXPECT_EQ(returned.returnDate, QDate(2024, 3, 20));
    EXPECT_EQ(returned.handler, text("赵六"));
    EXPECT_EQ(returned.returnMemo, text("完好"));
    EXPECT_EQ(returned.memo, QString()); // the refused edit wrote nothing

    // A return made from a row read before another workstation wrote it is refused.
    const RowRef old = seen("t_AssetJY", id);
    ASSERT_TRUE(SaveBorrowReturn(t.dm(), old, kToday, "a", "").saved());
    const RecordSaveResult stale = SaveBorrowReturn(t.dm(), old, kToday, "b", "");
    EXPECT_FALSE(stale.saved());
    EXPECT_TRUE(stale.stale);
    EXPECT_EQ(loadBorrow(id).handler, "a");
}

TEST_P(BorrowRepairRecordTest, TheQuantityOutCountsOpenLoansOfTheAssetOnly)
{
    const int asset = addAsset("A1", 5), other = addAsset("A2", 5);
    auto lend = [&](int a, double amount) {
        BorrowRecord r = NewBorrowRecord(kToday);
        r.asset = pickedCopy(a);
        r.amount = amount;
        return SaveBorrowRecord(t.dm(), r, {}, {}).id;
    };
    // Open loans of the first asset are 2 and 1.5. The 4 belongs to another asset and the 1 is
    // returned below, so neither may count.
    const int first = lend(asset, 2), second = lend(asset, 1.5);
    lend(other, 4);
    const int back = lend(asset, 1);
    ASSERT_TRUE(SaveBorrowReturn(t.dm(), seen("t_AssetJY", back), kToday, "a", "").saved());
    const int mainId = SqlValue::toInt(row("t_assets", asset).value("F_mainID"));
    // Starts at a value no sum can give, so a call that succeeds without writing its result would
    // be noticed.
    double lent = -1;
    ASSERT_TRUE(QuantityLentOut(t.dm(), mainId, 0, &lent));
    EXPECT_EQ(lent, 3.5);
    // The third argument leaves one loan out of the sum: 0 leaves out none and gives 3.5, the
    // first loan's id gives 1.5, the second's gives 2.
    ASSERT_TRUE(QuantityLentOut(t.dm(), mainId, first, &lent));
    EXPECT_EQ(lent, 1.5);
    ASSERT_TRUE(QuantityLentOut(t.dm(), mainId, second, &lent));
    EXPECT_EQ(lent, 2);
}

TEST_P(BorrowRepairRecordTest, ARepairKeepsItsDescriptionsAsTypedAndChangesNothingInTheRegister)
{
    const int asset = addAsset("A1");
    const int version = seen("t_assets", asset).version;
    RepairRecord r = NewRepairRecord(kToday);
    EXPECT_EQ(r.sendDate, kToday);
    EXPECT_EQ(r.repairDate, kToday);
    // Each date from its own field.
    r.sendDate = QDate(2024, 3, 1);
    r.repairDate = QDate(2024, 3, 9);
    r.asset = pickedCopy(asset);
    r.asset.spec = " P2 ";
    r.fault = text(" 不开机 ");
    // Four decimals must survive both the save and the reload.
    r.cost = 123.4567;
    r.repairText = text(" 换电源 ");
    r.memo = text(" 保修内 ");
    r.applicant = text("王五");
    const RecordSaveResult saved = SaveRepairRecord(t.dm(), r, {}, {});
    ASSERT_TRUE(saved.saved()) << saved.message.toStdString();
    const QSqlRecord stored = row("t_AssetXL", saved.id);
    // Specification and fault are trimmed, while the repair text and memo keep their outer blanks.
    RepairRecord expected = r;
    expected.asset.spec = "P2";
    expected.fault = text("不开机");
    EXPECT_EQ(LoadRepairRecord([&stored](const QString& f) { return stored.value(f); }), expected);
    EXPECT_EQ(seen("t_assets", asset).version, version);

    ASSERT_TRUE(AssetRegisterService::SetApprover(
        t.dm(), AssetRegisterService::AttachedKind::Repair, seen("t_AssetXL", saved.id), "F_PZemp", "admin"));
    const QSqlRecord approvedRow = row("t_AssetXL", saved.id);
    RepairRecord approved
        = LoadRepairRecord([&approvedRow](const QString& f) { return approvedRow.value(f); });
    approved.cost = 1;
    EXPECT_EQ(
        SaveRepairRecord(t.dm(), approved, seen("t_AssetXL", saved.id), {}).message, RepairApprovedText());
    // The refused edit to 1 left the stored cost alone.
    EXPECT_EQ(SqlValue::toDouble(row("t_AssetXL", saved.id).value("F_wxPrice")), 123.4567);
}

// The asset page's editors copy the asset's state, keeper, department and configuration into a
// record when it is made; editing the record later keeps that copy, whatever the register says
// by then (a lending shows the asset as it was lent).
TEST_P(BorrowRepairRecordTest, EditingFromTheAssetsPageKeepsTheAssetAsItWasWhenRecorded)
{
    const int asset = addAsset("A1");
    AssetCopySaveOptions page;
    page.assetId = asset;
    page.snapshotAsset = true;
    BorrowSaveOptions lendOptions;
    lendOptions.asset = page;
    lendOptions.checkNameAndAmount = false;
    lendOptions.refuseApproved = false;
    RepairSaveOptions repairOptions;
    repairOptions.asset = page;
    repairOptions.checkName = false;
    repairOptions.refuseApproved = false;
    BorrowRecord lending = NewBorrowRecord(kToday);
    lending.borrower = text("甲");
    lending.amount = 1;
    const RecordSaveResult lent = SaveBorrowRecord(t.dm(), lending, {}, lendOptions);
    ASSERT_TRUE(lent.saved()) << lent.message.toStdString();
    const RecordSaveResult repaired = SaveRepairRecord(t.dm(), NewRepairRecord(kToday), {}, repairOptions);
    ASSERT_TRUE(repaired.saved()) << repaired.message.toStdString();

    // Without a where clause this changes every asset, here just the one. All four copied fields
    // get new values, so a copy refreshed by mistake would show in any of them.
    ASSERT_TRUE(
        t.dm().ExecSql("update t_assets set F_useState = :s, F_user = :u, F_useDept = :d, F_memo1 = :m",
            {{"s", text("闲置")}, {"u", text("王五")}, {"d", text("财务部")}, {"m", text("新配置")}}));
    BorrowRecord editedLending = loadBorrow(lent.id);
    editedLending.borrower = text("乙");
    // The options still ask for a snapshot, but the reference names an existing row, so the save
    // must keep the copy already stored there.
    ASSERT_TRUE(SaveBorrowRecord(t.dm(), editedLending, seen("t_AssetJY", lent.id), lendOptions).saved());
    const QSqlRecord repairRow = row("t_AssetXL", repaired.id);
    RepairRecord editedRepair
        = LoadRepairRecord([&repairRow](const QString& f) { return repairRow.value(f); });
    editedRepair.fault = text("不开机");
    ASSERT_TRUE(
        SaveRepairRecord(t.dm(), editedRepair, seen("t_AssetXL", repaired.id), repairOptions).saved());

    for (const auto& [table, id] : {std::pair {"t_AssetJY", lent.id}, std::pair {"t_AssetXL", repaired.id}}) {
        const QSqlRecord r = row(table, id);
        EXPECT_EQ(SqlValue::text(r.value("F_useState")), text("在用")) << table;
        EXPECT_EQ(SqlValue::text(r.value("F_user")), text("李四")) << table;
        EXPECT_EQ(SqlValue::text(r.value("F_useDept")), text("办公室")) << table;
        EXPECT_EQ(SqlValue::text(r.value("F_PZmem")), text("带遥控器")) << table;
        EXPECT_EQ(SqlValue::toInt(r.value("F_mainID")), asset) << table;
    }
    // Shows that the edits were really written, so the unchanged copies above are not the result
    // of a save that did nothing. In the repair table F_memo1 holds the fault, not the asset's
    // configuration.
    EXPECT_EQ(SqlValue::text(row("t_AssetJY", lent.id).value("F_JYname")), text("乙"));
    EXPECT_EQ(SqlValue::text(row("t_AssetXL", repaired.id).value("F_memo1")), text("不开机"));

    // A record made now copies the asset as it is now.
    const RecordSaveResult later = SaveBorrowRecord(t.dm(), lending, {}, lendOptions);
    ASSERT_TRUE(later.saved());
    EXPECT_EQ(SqlValue::text(row("t_AssetJY", later.id).value("F_useState")), text("闲置"));
}

// TEST_P only defines the tests; without an instantiation none of those on this fixture would run.
QX_INSTANTIATE_ENGINES(BorrowRepairRecordTest);
