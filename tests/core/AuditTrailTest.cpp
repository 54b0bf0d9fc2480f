/*
 * Drives the program's write services and reads the audit trail they leave, then has AuditVerify
 * walk the chain that links the rows. Triggers add the trail's rows during a write, and a row
 * counts as sealed once it has a sequence number in F_seq. On SQLite the sealing comes with the
 * guarded transaction's commit, so writes beside that guard stay unsealed, while PostgreSQL chains
 * rows as they are recorded. Other tests forge, remove and insert rows, let two connections write
 * at once, upgrade older triggers, and check the filters of the trail's lists.
 */
#include "AccessoryRecord.h"
#include "AssetCard.h"
#include "AssetDisposal.h"
#include "AssetRegisterService.h"
#include "AuditChain.h"
#include "AuditTrailQuery.h"
#include "AuditTriggers.h"
#include "AuditVerify.h"
#include "BorrowRecord.h"
#include "ChangeRecord.h"
#include "CodeList.h"
#include "DataClearing.h"
#include "DbTransaction.h"
#include "OperState.h"
#include "OperatorAdmin.h"
#include "OrganisationSettings.h"
#include "PictureStore.h"
#include "RepairRecord.h"
#include "RowVersion.h"
#include "SchemaManager.h"
#include "SchemaModel.h"
#include "ScriptedHost.h"
#include "SqlValue.h"
#include "Stocktake.h"
#include "StocktakeApply.h"
#include "StocktakeScan.h"
#include "TestDb.h"
#include "Workstation.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

// The audit trail: every write service leaves its rows, sealed into one chain that a walk checks;
// a write that fails leaves none; two workstations' rows interleave without a gap.
namespace {

// A fixed day keeps the records the same on each run. The trail's own times still come from the
// real clock.
const QDate kToday(2024, 3, 15);

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// One row of t_audit as the tests compare it. The values are kept as text, so NULL and an empty
// text look alike here, and sealed tells whether F_seq is set.
struct AuditRow
{
    QString table, key, action, field, oldValue, newValue, oper, command;
    int mainId = 0;
    bool sealed = false;
};

// The trail's rows after F_ID after, in order.
QList<AuditRow> trailAfter(DataServices& dm, int after = 0)
{
    QList<AuditRow> out;
    QSqlQuery q(dm.database());
    EXPECT_TRUE(
        q.prepare(QStringLiteral("select F_table, F_key, F_action, F_field, F_old, F_new, F_oper, "
                                 "F_command, F_mainID, F_seq from t_audit where F_ID > ? order by F_ID")));
    q.addBindValue(after);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    // The columns are read by position, so this list and the select above must keep the same
    // order.
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString(), q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
            q.value(7).toString(), q.value(8).toInt(), !q.value(9).isNull()});
    return out;
}

// Gives 0 for an empty trail, which trailAfter then reads as from the beginning.
int lastAuditId(DataServices& dm)
{
    return dm.QueryInt(QStringLiteral("select coalesce(max(F_ID), 0) from t_audit"));
}

// Looks for one row that meets the given conditions. An empty field accepts any field, and a null
// newValue leaves the value unchecked, while an empty but non-null one asks for an empty value.
// Table names are compared without case, because the steps and the schema may spell them
// differently.
bool has(const QList<AuditRow>& rows, const QString& table, const QString& action, const QString& field = {},
    const QString& newValue = {})
{
    // A new or deleted record is one row holding its values; an update, a row per field.
    const QString member = QLatin1Char('"') + field + QLatin1Char('"');
    // The field name is searched for with its quotation marks, so that F_name is not found inside
    // a longer name that begins alike.
    for (const AuditRow& r : rows)
        if (r.table.compare(table, Qt::CaseInsensitive) == 0 && r.action == action
            && (field.isEmpty() || r.field == field
                || (r.field.isEmpty() && (r.newValue.contains(member) || r.oldValue.contains(member))))
            && (newValue.isNull() || r.newValue == newValue))
            return true;
    return false;
}

class AuditTrailTest : public DbTest
{
protected:
    // Saves through the card service, so the asset's rows are written and sealed as in the
    // program. A failure is reported but does not stop the test; the key is returned in either
    // case.
    int addAsset(const QString& code, const QString& name = QStringLiteral("车床"))
    {
        AssetCard c = NewAssetCard(kToday);
        c.code = code;
        c.name = name;
        c.useDept = text("技术部");
        const AssetSaveResult r = SaveAssetCard(t.dm(), c, {}, QStringLiteral("clerk"), kToday);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.id;
    }
    // The key and version as stored now, for a save that is meant to be up to date.
    RowRef seen(const QString& table, int id)
    {
        QSqlQuery q(t.db());
        q.exec(QStringLiteral("select F_ID, F_rowver from %1 where F_ID = %2").arg(table).arg(id));
        q.next();
        return RowRef::fromFields(q.value(0), q.value(1));
    }
    QSqlRecord row(const QString& table, int id)
    {
        QSqlQuery q(t.db());
        q.exec(QStringLiteral("select * from %1 where F_ID = %2").arg(table).arg(id));
        q.next();
        return q.record();
    }
    // Runs a statement on the bare connection, past DataServices and the transaction guard. A
    // failing statement ends this helper with a fatal failure but does not return from the test
    // that called it.
    void tamper(const QString& sql)
    {
        QSqlQuery q(t.db());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    ScriptedHost host;
};

// Each step is one write service; the rows it leaves must be sealed and name its table, action and
// field. Every audited table of the schema must be met by some step, so a table added later
// fails here until its writes are walked too; and the chain must hold at the end, so a write that
// went past the transaction guard (its rows unsealed) fails as well.
TEST_P(AuditTrailTest, EveryWriteServiceLeavesItsRowsInTheChain)
{
    // Later each row is checked for this name and command. Some services below are given another
    // name, such as admin for the stocktake, so the check also shows that the trail takes the name
    // from the data services.
    t.dm().setOperName(QStringLiteral("clerk"));
    AuditChain::setCommand(t.db(), QStringLiteral("202 修改"));
    // Filled in by the steps through reference captures and read by later steps, so the steps
    // cannot be reordered freely.
    int asset = 0, change = 0, lending = 0, repair = 0, accessory = 0, picture = 0, document = 0;
    int stocktake = 0;
    OperState counter;
    counter.OperName = QStringLiteral("admin");
    // write does the work and says whether it succeeded; table, action and field describe a row
    // that must be in the trail afterwards. A step whose write just returns true looks for another
    // row left by an earlier write.
    struct Step
    {
        const char* name;
        std::function<bool()> write;
        QString table, action, field;
    };
    const QString add = AuditChain::insertAction(), edit = AuditChain::updateAction(),
                  del = AuditChain::deleteAction(), bulk = AuditChain::summaryAction();
    // The steps follow the life of one asset: it is created, changed, lent, repaired, counted,
    // disposed of and at last deleted. Deleting and clearing come at the end because the earlier
    // steps need the asset and its records.
    const QList<Step> steps = {
        {"asset card, new",
            [&] {
                asset = addAsset(QStringLiteral("A1"));
                return asset > 0;
            },
            "t_assets", add, "F_code"},
        {"asset card, edit",
            [&] {
                // The card is loaded from the stored row, so the name is the value that this step
                // changes.
                AssetCard c = LoadAssetCard(row("t_assets", asset), kToday);
                c.name = text("数控车床");
                return SaveAssetCard(t.dm(), c, seen("t_assets", asset), "clerk", kToday).saved();
            },
            "t_assets", edit, "F_name"},
        {"change record with apply",
            [&] {
                const QSqlRecord a = row("t_assets", asset);
                ChangeRecord r = NewChangeRecord(kToday);
                TakeAssetValues(&r, [&a](const QString& f) { return a.value(f); });
                r.after.useDept = text("财务部");
                ChangeSaveOptions apply;
                // One save then writes two tables, the change record and the register. The next
                // step has no write of its own and looks for the second row.
                apply.applyToRegister = true;
                const RecordSaveResult s = SaveChangeRecord(t.dm(), r, {}, apply);
                change = s.id;
                return s.saved();
            },
            "t_BGrec", add, "F_BGuseDept"},
        {"change applied to the register", [] { return true; }, "t_assets", edit, "F_useDept"},
        {"change approved",
            [&] {
                // The approver goes into the change record by field name, with the version that
                // the record has after the save above.
                return AssetRegisterService::SetApprover(t.dm(), AssetRegisterService::AttachedKind::Change,
                    seen("t_BGrec", change), "F_PZemp", text("王经理"));
            },
            "t_BGrec", edit, "F_PZemp"},
        {"lending",
            [&] {
                const QSqlRecord a = row("t_assets", asset);
                BorrowRecord r = NewBorrowRecord(kToday);
                r.asset = RecordAssetCopy::ofAsset([&a](const QString& f) { return a.value(f); });
                r.borrower = text("王五");
                r.amount = 1;
                const RecordSaveResult s = SaveBorrowRecord(t.dm(), r, {}, {});
                lending = s.id;
                return s.saved();
            },
            "t_AssetJY", add, "F_JYname"},
        {"return",
            [&] {
                // The return updates the lending record made by the step before, which is why its
                // key was kept.
                return SaveBorrowReturn(t.dm(), seen("t_AssetJY", lending), kToday, text("赵六"), {}).saved();
            },
            "t_AssetJY", edit, "F_flag"},
        {"repair",
            [&] {
                const QSqlRecord a = row("t_assets", asset);
                RepairRecord r = NewRepairRecord(kToday);
                r.asset = RecordAssetCopy::ofAsset([&a](const QString& f) { return a.value(f); });
                const RecordSaveResult s = SaveRepairRecord(t.dm(), r, {}, {});
                repair = s.id;
                return s.saved();
            },
            "t_AssetXL", add, "F_ZCcode"},
        {"accessory",
            [&] {
                AccessoryRecord r;
                r.name = text("电源");
                const RecordSaveResult s = SaveAccessory(t.dm(), r, {}, asset);
                accessory = s.id;
                return s.saved();
            },
            "t_setREC", add, "F_name"},
        {"picture",
            [&] {
                const RecordSaveResult s
                    = PictureStore::Add(t.dm(), asset, text("正面"), ".png", QByteArray("png"));
                picture = s.id;
                return s.saved();
            },
            "t_imageREC", add, "F_caption"},
        {"document",
            [&] {
                document = t.dm().QueryInt("select 0");
                // The document is inserted by SQL, so the test opens the guarded transaction
                // itself; its commit is what gets the row sealed.
                DbTransaction tx(t.db());
                QSqlQuery q(t.db());
                const bool ok = t.dm().run(q,
                    "insert into t_FileREC (F_mainID, F_FileName, F_fileOLE) values (:m, 'a.pdf', :b)",
                    {{"m", asset}, {"b", QByteArray("pdf")}});
                return ok && tx.commit();
            },
            "t_FileREC", add, "F_FileName"},
        {"stocktake made",
            [&] {
                // Creating a stocktake also fills its list of expected assets. That part leaves a
                // summary row, not a row per item, and the next step looks for it.
                stocktake = Stocktake::Create(t.dm(), counter, text("年度盘点"), kToday, {}).id;
                return stocktake > 0;
            },
            "t_stocktake", add, "F_name"},
        {"stocktake's expected list, in one row", [] { return true; }, "t_stocktakeItem", bulk,
            "新建盘点任务"},
        {"stocktake count",
            [&] {
                // The code is known but the address is not the asset's, so the outcome is a wrong
                // place. This gives the later apply step its one asset to move.
                ScanInput in;
                in.code = QStringLiteral("A1");
                in.address = text("二号仓库");
                return StocktakeScan::Scan(t.dm(), counter, stocktake, in).outcome == ScanOutcome::WrongPlace;
            },
            "t_stocktakeItem", edit, "F_outcome"},
        {"stocktake extra code",
            [&] {
                // No asset has this code, so the scan is kept as an extra and goes to a table of
                // its own.
                ScanInput in;
                in.code = QStringLiteral("NEW-1");
                return StocktakeScan::Scan(t.dm(), counter, stocktake, in).outcome == ScanOutcome::Extra;
            },
            "t_stocktakeExtra", add, "F_code"},
        {"stocktake results applied",
            [&] {
                StocktakeApplyRequest r;
                r.stocktakeId = stocktake;
                r.date = kToday;
                // Exactly one move is expected, that of the asset scanned in the wrong place.
                return StocktakeApply::Apply(t.dm(), counter, r).moved == 1;
            },
            "t_stocktakeItem", edit, "F_applied"},
        {"disposal",
            [&] {
                return AssetDisposal::DisposeAsset(
                           t.dm(), seen("t_assets", asset), kToday, text("报废"), text("损坏"))
                    == AssetDisposal::Outcome::Disposed;
            },
            "t_assets", edit, "F_delFlag"},
        {"category tree",
            [&] {
                // The path is bound as a parameter; after the C++ escapes it begins with two
                // backslashes. The category step that follows uses the same path.
                return t.dm().ExecSql("insert into t_treecode (F_code, F_name, F_likecode, F_flag) "
                                      "values ('01', :n, :p, 'type')",
                    {{"n", text("设备")}, {"p", text("\\\\设备")}});
            },
            "t_treecode", add, "F_name"},
        {"category change",
            [&] { return AssetRegisterService::ChangeCategory(t.dm(), {asset}, text("\\\\设备")).ok; },
            "t_assets", edit, "F_type"},
        {"delete a repair",
            [&] {
                return AssetRegisterService::DeleteAttachedRecord(
                           t.dm(), AssetRegisterService::AttachedKind::Repair, seen("t_AssetXL", repair))
                    == AssetRegisterService::DeleteOutcome::Deleted;
            },
            "t_AssetXL", del, "F_ZCcode"},
        {"code list",
            [&] {
                CodeListEdits e;
                e.added << text("台");
                return SaveCodeListEdits(t.dm(), "unit", e);
            },
            "t_code", add, "F_name"},
        {"operator with rights",
            [&] {
                // The save writes the operator and the granted right to two tables. The two steps
                // after it check the right's row and the password field without writing again.
                OperatorAdmin::Record r;
                r.name = QStringLiteral("auditor");
                return OperatorAdmin::Save(t.dm(), r, "", false, {text("操作审计")})
                    == OperatorAdmin::SaveResult::Saved;
            },
            "OperList", add, "F_Name"},
        {"rights granted", [] { return true; }, "OperLimit", add, "F_lmtName"},
        {"operator's password is recorded without its value", [] { return true; }, "OperList", add,
            "F_PassWord"},
        {"company",
            [&] {
                CompanyDetails d = OrganisationSettings::LoadCompany(t.dm());
                d.name = text("星河机械厂");
                return OrganisationSettings::SaveCompany(t.dm(), d);
            },
            "SysInfo", edit, "F_Code"},
        {"custom settings",
            [&] {
                QStringList values(15, QStringLiteral("x"));
                return OrganisationSettings::SaveCustomSettings(t.dm(), values, false);
            },
            "KeyValue", edit, "F_Value"},
        {"renumbering",
            [&] {
                // Renumbering is expected as a summary row for the table, with F_code as its
                // field, and not as a row per asset.
                return OrganisationSettings::RenumberAssets(t.dm())
                    == OrganisationSettings::RenumberOutcome::Done;
            },
            "t_assets", bulk, "F_code"},
        {"tables only the setup tool writes",
            [&] {
                // Five inserts run in one step, though the step names just t_client. The other
                // tables are covered because the loop collects the table of each new row.
                return t.dm().ExecSql("insert into Limits (F_name, F_code, F_flag) values ('x', '999', 0)")
                    && t.dm().ExecSql("insert into cfg_stat (F_name) values ('x')")
                    && t.dm().ExecSql("insert into cfg_import (F_tablename, S_Field) values ('x', 'y')")
                    && t.dm().ExecSql("insert into t_client (F_name) values ('x')")
                    && t.dm().ExecSql("insert into t_ZYrec (F_ZCcode) values ('x')");
            },
            "t_client", add, "F_name"},
        {"asset deleted",
            [&] {
                // The version is read afresh, since the steps before have changed the asset
                // several times.
                return AssetRegisterService::DeleteAsset(t.dm(), seen("t_assets", asset))
                    == AssetRegisterService::DeleteOutcome::Deleted;
            },
            "t_assets", del, "F_name"},
        {"data clearing",
            [&] {
                // Clears each group. The trail itself must survive this, as the count after the
                // loop checks.
                DataClearing::Choice all {};
                all.fill(true);
                return DataClearing::Clear(t.dm(), all);
            },
            "t_setREC", bulk, "系统数据清理"},
    };
    // The tables met so far, in lower case, to be compared with the schema's audited tables at the
    // end.
    QSet<QString> met;
    int mark = 0;
    for (const Step& s : steps) {
        // Stops at the first failing write, since later steps depend on the keys that earlier ones
        // stored.
        ASSERT_TRUE(s.write()) << s.name;
        // Just the rows since the last step that wrote are checked for seal, name and command. The
        // expected row is searched for in the whole trail, because a step without a write of its
        // own has no new rows.
        const QList<AuditRow> rows = trailAfter(t.dm(), mark);
        const QList<AuditRow> all = trailAfter(t.dm());
        EXPECT_TRUE(has(all, s.table, s.action, s.field)) << s.name;
        for (const AuditRow& r : rows) {
            met.insert(r.table.toLower());
            EXPECT_TRUE(r.sealed) << s.name << " " << r.table.toStdString() << "." << r.field.toStdString();
            EXPECT_EQ(r.oper, QStringLiteral("clerk")) << s.name;
            EXPECT_EQ(r.command, QStringLiteral("202 修改")) << s.name;
        }
        if (!rows.isEmpty())
            mark = lastAuditId(t.dm());
    }
    const QList<AuditRow> all = trailAfter(t.dm());
    for (const AuditRow& r : all) {
        // A new operator's row holds its values together, so the hash would show up here if the
        // password column were not masked.
        if (r.table == QLatin1String("OperList"))
            EXPECT_FALSE(r.newValue.contains(QLatin1String("$argon2"))) << "no password hash in the trail";
        // The test makes a single asset, so its rows must carry that key as the main record.
        // Summary rows speak for many assets and are left out.
        if (r.table == QLatin1String("t_assets") && r.action != bulk)
            EXPECT_EQ(r.mainId, asset) << r.field.toStdString();
    }
    EXPECT_TRUE(has(all, "t_assets", edit, "F_name", text("数控车床")));
    // Tables without fields to record are passed over, since no write could leave a row for them.
    for (const SchemaTable& table : SchemaModel::builtin().tables())
        if (table.audited && !AuditTriggers::fields(table).isEmpty())
            EXPECT_TRUE(met.contains(table.name.toLower()))
                << table.name.toStdString() << ": no write of this table is walked here";
    // Clearing keeps the trail; the walk's rows are one chain.
    EXPECT_EQ(int(all.size()), t.dm().QueryInt("select count(*) from t_audit"));
    // The walk must have covered as many rows as were read, so a chain that ends early does not
    // pass as sound.
    const AuditCheck check = AuditVerify::run(t.dm());
    EXPECT_TRUE(check.holds()) << check.text.toStdString();
    EXPECT_EQ(check.rows, all.size());
}

TEST_P(AuditTrailTest, AFailedWriteLeavesNoRowAndAWriteBesideTheGuardIsFound)
{
    const int asset = addAsset(QStringLiteral("A1"));
    const int before = t.dm().QueryInt("select count(*) from t_audit");
    {
        // Rolled back, as a failed save or a program killed before its commit is.
        DbTransaction tx(t.db());
        ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_name = 'x' where F_ID = :id", {{"id", asset}}));
        // The triggers write during the statement, so the row is already visible inside the open
        // transaction and has to vanish with the rollback.
        EXPECT_GT(t.dm().QueryInt("select count(*) from t_audit"), before);
    }
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_audit"), before);
    // A card refused by its checks writes nothing, so leaves nothing.
    AssetCard c = NewAssetCard(kToday);
    // The code is taken by the first asset, so the card's checks refuse the save.
    c.code = QStringLiteral("A1");
    c.name = QStringLiteral("dup");
    EXPECT_FALSE(SaveAssetCard(t.dm(), c, {}, "clerk", kToday).saved());
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_audit"), before);
    EXPECT_TRUE(AuditVerify::run(t.dm()).holds());

    // A write past the program's transactions: on SQLite its rows stay outside the chain, and the
    // program's next commit does not take them in; PostgreSQL's triggers chain every write as
    // they record it, whoever writes.
    QSqlQuery raw(t.db());
    // Runs without a transaction guard, so on SQLite nothing seals the row that the trigger adds.
    ASSERT_TRUE(
        raw.exec(QStringLiteral("update t_assets set F_name = 'outside' where F_ID = %1").arg(asset)));
    const AuditCheck::Finding expected
        = GetParam() == Engine::SQLite ? AuditCheck::Finding::Unsealed : AuditCheck::Finding::Holds;
    const AuditCheck check = AuditVerify::run(t.dm());
    EXPECT_EQ(check.finding, expected) << check.text.toStdString();
    // A guarded save after the stray write must seal its own rows and leave the stray one outside.
    // The finding therefore stays the same.
    addAsset(QStringLiteral("A2"));
    EXPECT_EQ(AuditVerify::run(t.dm()).finding, expected);
    // The stray write is recorded on both engines; they differ in whether it is chained.
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_audit where F_new = 'outside'"), 1);
}

// A command given inside a transaction begun past the guard (the demonstration data's) belongs to
// that transaction: it must not open one of its own, whose commit would keep the command's write
// when the outer transaction is rolled back.
TEST_P(AuditTrailTest, ACommandInsideAnOuterTransactionIsRolledBackWithIt)
{
    const int before = t.dm().QueryInt("select count(*) from t_code");
    ASSERT_TRUE(t.db().transaction());
    ASSERT_TRUE(t.dm().ExecSql("insert into t_code (F_name, F_type) values ('乙', 'unit')"));
    // If the command had committed on its own, its row would survive this rollback and the count
    // would differ from before.
    ASSERT_TRUE(t.db().rollback());
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_code"), before);
}

TEST_P(AuditTrailTest, AnAuditRowThatCannotBeWrittenFailsTheWrite)
{
    const int asset = addAsset(QStringLiteral("A1"));
    // Without the head row a new audit row cannot be chained, and the save has to fail rather than
    // go through unrecorded.
    tamper("delete from t_auditHead");
    AssetCard c = LoadAssetCard(row("t_assets", asset), kToday);
    c.name = QStringLiteral("changed");
    EXPECT_FALSE(SaveAssetCard(t.dm(), c, seen("t_assets", asset), "clerk", kToday).saved());
    // The asset keeps its first name, so the change was undone together with the failed audit row.
    EXPECT_EQ(t.dm().QueryString(QStringLiteral("select F_name from t_assets where F_ID = %1").arg(asset)),
        QStringLiteral("车床"));
}

TEST_P(AuditTrailTest, TheWalkFindsAChangedAnInsertedAndARemovedRow)
{
    for (int i = 1; i <= 12; ++i)
        addAsset(QStringLiteral("A%1").arg(i));
    const int rows = t.dm().QueryInt("select count(*) from t_audit");
    // The cases work on row 10 and on the last two rows, which must be well apart.
    ASSERT_GT(rows, 20);
    // Starts from a chain known to hold, so that what each case finds is due to its own tampering.
    ASSERT_TRUE(AuditVerify::run(t.dm()).holds());
    const int seq = 10;
    const int id = t.dm().QueryInt(QStringLiteral("select F_ID from t_audit where F_seq = %1").arg(seq));
    // The statements to run, then what the walk must report and the sequence number at which it
    // must report it.
    struct Case
    {
        const char* name;
        QStringList tamper;
        AuditCheck::Finding finding;
        int at;
    };
    // Copies row 10 as number 11 with another operator but the old hash. Number 11 has to be free
    // by then, which the two updates of the last case see to.
    const QString copy
        = QStringLiteral("insert into t_audit (F_seq, F_time, F_oper, F_station, F_command, F_table, "
                         "F_key, F_mainID, F_action, F_field, F_old, F_new, F_hash) "
                         "select F_seq + 1, F_time, 'intruder', F_station, F_command, F_table, F_key, "
                         "F_mainID, F_action, F_field, F_old, F_new, F_hash from t_audit where F_seq = %1")
              .arg(seq);
    // Deleting all above rows - 2 takes the last two, so in a trail of 24 rows number 23 is the
    // first one missing. Inserting first turns the numbers above 10 negative and then sets each to
    // 1 - F_seq: 11 becomes -11 and then 12. The detour by negative numbers keeps a row from
    // taking a number that the next row still holds.
    const QList<Case> cases = {
        {"a value edited", {QStringLiteral("update t_audit set F_new = 'forged' where F_seq = %1").arg(seq)},
            AuditCheck::Finding::Changed, seq},
        {"the operator edited", {QStringLiteral("update t_audit set F_oper = 'x' where F_seq = %1").arg(seq)},
            AuditCheck::Finding::Changed, seq},
        {"a row removed", {QStringLiteral("delete from t_audit where F_seq = %1").arg(seq)},
            AuditCheck::Finding::Removed, seq},
        {"the last rows removed", {QStringLiteral("delete from t_audit where F_seq > %1").arg(rows - 2)},
            AuditCheck::Finding::Removed, rows - 1},
        {"a row inserted",
            {QStringLiteral("update t_audit set F_seq = -F_seq where F_seq > %1").arg(seq),
                QStringLiteral("update t_audit set F_seq = 1 - F_seq where F_seq < 0"), copy},
            AuditCheck::Finding::Inserted, seq + 1},
    };
    for (const Case& c : cases) {
        // Never committed, so the end of each round undoes the tampering.
        DbTransaction tx(t.db());
        for (const QString& sql : c.tamper)
            tamper(sql);
        const AuditCheck check = AuditVerify::run(t.dm());
        EXPECT_EQ(check.finding, c.finding) << c.name << ": " << check.text.toStdString();
        // The place matters as much as the kind of finding, since it tells where in the trail to
        // look.
        EXPECT_EQ(check.seq, c.at) << c.name;
        // Rolled back: the next case starts from the sound chain.
    }
    EXPECT_TRUE(AuditVerify::run(t.dm()).holds());
    // Shows that there was a row with the chosen sequence number for the cases to change.
    EXPECT_GT(id, 0);
}

// A transaction of more rows than one sealing statement takes is sealed whole, in order.
TEST_P(AuditTrailTest, ATransactionOfManyRowsIsSealedWhole)
{
    {
        // One transaction around all the inserts, so that its commit has 1000 rows to seal at
        // once. Separate commits would seal them one at a time and miss the point.
        DbTransaction tx(t.db());
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(t.dm().ExecSql("insert into t_code (F_name, F_type) values (:n, 'unit')",
                {{"n", QStringLiteral("单位%1").arg(i)}}));
        ASSERT_TRUE(tx.commit());
    }
    // Each insert leaves one row and the trail was empty before, so the count is exact.
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_audit where F_seq is not null"), 1000);
    const AuditCheck check = AuditVerify::run(t.dm());
    EXPECT_TRUE(check.holds()) << check.text.toStdString();
    EXPECT_EQ(check.rows, 1000);
}

// A secret column's change is recorded, its values masked: the masks alone cannot tell that it
// changed, the values themselves must.
TEST_P(AuditTrailTest, APasswordChangeIsRecordedWithoutItsValues)
{
    OperatorAdmin::Record r;
    r.name = QStringLiteral("auditor");
    r.password = QStringLiteral("a1");
    ASSERT_EQ(
        OperatorAdmin::Save(t.dm(), r, QStringLiteral("a1"), false, {}), OperatorAdmin::SaveResult::Saved);
    // Marks the end of the trail after the operator was created, so that the password change is
    // looked at alone.
    const int after = lastAuditId(t.dm());
    ASSERT_EQ(OperatorAdmin::ChangePassword(
                  t.dm(), r.name, QStringLiteral("a1"), QStringLiteral("b2"), QStringLiteral("b2")),
        OperatorAdmin::PasswordChange::Changed);
    const QList<AuditRow> rows = trailAfter(t.dm(), after);
    // One changed column gives one row. The old and new masks are equal, so a trigger comparing
    // masks would have left none.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].field, QStringLiteral("F_PassWord"));
    EXPECT_EQ(rows[0].oldValue, QStringLiteral("******"));
    EXPECT_EQ(rows[0].newValue, QStringLiteral("******"));
    EXPECT_TRUE(rows[0].sealed);
}

// A database made before schema 14 carries the audit triggers of then, shown here for t_code (a
// select per field joined by union on SQLite, a call per field on PostgreSQL). Its chain, written
// partly under them, still holds after the upgrade, which gives it today's triggers, and goes on.
TEST_P(AuditTrailTest, AnUpgradedTrailKeepsItsChainAndGoesOn)
{
    // Updates the code whose name begins with 甲, and both new names keep that beginning, so the
    // same row is hit again after the upgrade. Each call changes both fields and so should leave
    // two rows.
    auto write = [this](const QString& name, const QString& type) {
        DbTransaction tx(t.db());
        ASSERT_TRUE(t.dm().ExecSql("update t_code set F_name = :n, F_type = :t where F_name like '甲%'",
            {{"n", name}, {"t", type}}));
        ASSERT_TRUE(tx.commit());
    };
    // Recorded by today's triggers, which gives the chain a beginning before the older ones take
    // over.
    ASSERT_TRUE(t.dm().ExecSql("insert into t_code (F_name, F_type) values ('甲', 'unit')"));
    const bool pg = GetParam() == Engine::PostgreSQL;
    if (pg) {
        // On PostgreSQL the trigger calls this function by name, so replacing the body is enough.
        // The function compares with is distinct from, which treats NULL as a value, and passes on
        // just the fields that differ.
        tamper("create or replace function qx_audit_t_code() returns trigger language plpgsql as $qx$ "
               "begin if current_setting('qx.bulk', true) = '1' then return null; end if; "
               "if tg_op = 'UPDATE' then perform qx_audit_add('t_code', new.F_ID::text, null, '修改', "
               "v.f, v.o, v.n) from (values ('F_name', old.F_name::text, new.F_name::text, "
               "old.F_name::text is distinct from new.F_name::text), ('F_type', old.F_type::text, "
               "new.F_type::text, old.F_type::text is distinct from new.F_type::text)) as v(f, o, n, d) "
               "where v.d; end if; return null; end $qx$");
    } else {
        // SQLite keeps the body within the trigger, so the trigger has to be dropped and made
        // again.
        tamper("drop trigger qx_audit_u_t_code");
        // Builds a line per field with its old and new text and a flag d, and inserts the lines
        // where d is set. The comparison handles NULL and is binary, so a change of case alone
        // still counts. Nothing is recorded while F_bulk is 1.
        tamper("create trigger qx_audit_u_t_code after update on t_code "
               "when (select F_bulk from t_auditCtx) is not 1 begin "
               "insert into t_audit (F_time, F_oper, F_station, F_command, F_txn, F_table, F_key, F_mainID, "
               "F_action, F_field, F_old, F_new) select strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'), "
               "x.F_oper, x.F_station, x.F_command, x.F_txn, 't_code', cast(new.F_ID as text), null, '修改', "
               "v.f, v.o, v.n from t_auditCtx x, (select 'F_name' as f, cast(old.F_name as text) as o, "
               "cast(new.F_name as text) as n, old.F_name is not new.F_name collate binary as d union all "
               "select 'F_type' as f, cast(old.F_type as text) as o, cast(new.F_type as text) as n, "
               "old.F_type is not new.F_type collate binary as d) as v where v.d; end");
    }
    // Sets the version back so that the upgrade sees an older database and has work to do.
    tamper("update qx_schema set F_version = 11");
    // Written under the older triggers: the type goes from unit to place, and the commit seals
    // both rows.
    write(text("甲一"), QStringLiteral("place"));
    // Reads the trigger's source from the database catalogue, to tell which generation is
    // installed.
    const QString triggerText = pg
        ? QStringLiteral("select pg_get_functiondef('qx_audit_t_code'::regproc)")
        : QStringLiteral("select sql from sqlite_master where name = 'qx_audit_u_t_code'");
    ASSERT_FALSE(t.dm().QueryString(triggerText).contains(QStringLiteral("qx_audit_rows")));
    // An update names its field while the insert's row does not, so just the one type change is
    // counted.
    ASSERT_EQ(
        t.dm().QueryInt("select count(*) from t_audit where F_field = 'F_type' and F_seq is not null"), 1);

    SchemaManager schema(t.db(), t.dialect());
    QString error;
    ASSERT_TRUE(schema.upgrade(&error)) << error.toStdString();
    EXPECT_EQ(schema.version(), SchemaManager::CurrentVersion);
    // The text must now hold the call that marks today's triggers, which differs by engine. A
    // version number raised without new triggers would fail here.
    EXPECT_TRUE(t.dm()
                    .QueryString(triggerText)
                    .contains(pg ? QStringLiteral("qx_audit_rows") : QStringLiteral("json_each")));
    // Rows sealed before the upgrade must still verify after it; the upgrade may not alter what
    // their hashes cover.
    AuditCheck check = AuditVerify::run(t.dm());
    EXPECT_TRUE(check.holds()) << check.text.toStdString();

    // Today's triggers record what those did, on the same chain.
    write(text("甲二"), QStringLiteral("unit"));
    // Two updates of two fields each make four sealed rows, two from either generation of
    // triggers.
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_audit where F_table = 't_code' and F_action = '修改' "
                              "and F_seq is not null"),
        4);
    // The change back from place to unit happened after the upgrade, so this row comes from
    // today's triggers.
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_audit where F_old = 'place' and F_new = 'unit'"), 1);
    check = AuditVerify::run(t.dm());
    EXPECT_TRUE(check.holds()) << check.text.toStdString();
    EXPECT_EQ(check.rows, t.dm().QueryInt("select count(*) from t_audit"));
}

// Two workstations write at once; each transaction seals its rows as it commits, one after the
// other on the chain's end, so the rows of both interleave in one chain without a gap.
TEST_P(AuditTrailTest, TwoWorkstationsWritingAtOnceInterleaveInOneChain)
{
    const int a = addAsset(QStringLiteral("A1"));
    const int b = addAsset(QStringLiteral("B1"));
    constexpr int Writes = 25;
    // Runs on a thread of its own and reports through ok, as nothing else here passes a result
    // back to the test. The fixture's t is captured by reference, so both threads must be joined
    // before the test ends.
    auto work = [&t = this->t](int id, const QString& oper, bool* ok) {
        // Each thread opens its own connection, since a Qt database connection may be used only in
        // the thread that created it.
        Workstation ws(t);
        *ok = ws.ok();
        if (!ws.ok())
            return;
        ws.dm().setOperName(oper);
        // The text holds the writer's name and the round, such as 甲-0 and 甲-1, so each update
        // really changes the field and leaves one row.
        for (int i = 0; i < Writes; ++i) {
            DbTransaction tx(ws.dm().database());
            // A round that cannot begin or write is skipped here without a report. The exact
            // counts below would then fall short and fail the test.
            if (!tx.ok()
                || !ws.dm().ExecSql("update t_assets set F_memo2 = :m where F_ID = :id",
                    {{"m", QStringLiteral("%1-%2").arg(oper).arg(i)}, {"id", id}}))
                continue;
            // A short pause between the write and the commit gives the other thread time to be in
            // the middle of its own.
            QThread::usleep(200);
            if (!tx.commit())
                *ok = false;
        }
    };
    bool okA = false, okB = false;
    std::thread ta(work, a, QStringLiteral("甲"), &okA);
    std::thread tb(work, b, QStringLiteral("乙"), &okB);
    // Both flags are written by the threads, so they are read after the joins and not before.
    ta.join();
    tb.join();
    ASSERT_TRUE(okA && okB);
    const AuditCheck check = AuditVerify::run(t.dm());
    EXPECT_TRUE(check.holds()) << check.text.toStdString();
    // Two writers with 25 updates each must give 50 sealed rows.
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_audit where F_field = 'F_memo2' and F_seq is not null"),
        2 * Writes);
    // The assets were added under another name, so this writer's rows are just its 25 updates.
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_audit where F_oper = '甲'"), Writes);
    // The highest number equals the count of rows, so with numbers running from 1 no number is
    // missing and no row is unsealed.
    EXPECT_EQ(
        t.dm().QueryInt("select max(F_seq) from t_audit"), t.dm().QueryInt("select count(*) from t_audit"));
    // Interleaved: the chain switches between the two writers at least once in the middle.
    EXPECT_GT(t.dm().QueryInt("select count(*) from t_audit x join t_audit y on y.F_seq = x.F_seq + 1 "
                              "where x.F_oper <> y.F_oper and x.F_oper in ('甲', '乙') "
                              "and y.F_oper in ('甲', '乙')"),
        0);
}

// PostgreSQL begins a transaction and takes the chain's end in one go: one that cannot have the
// end in time fails to begin and leaves its session idle, and the session's next
// transaction goes on as if nothing had happened.
TEST_P(AuditTrailTest, ATransactionThatCannotHaveTheChainsEndInTimeLeavesItsSessionIdle)
{
    if (GetParam() == Engine::SQLite)
        GTEST_SKIP() << "SQLite's writers wait for the database's write lock, not the chain's end";
    const int asset = addAsset(QStringLiteral("A1"));
    Workstation other(t);
    ASSERT_TRUE(other.ok()) << other.error();
    QSqlDatabase db = other.dm().database();
    // Begins, updates and commits, and is false if any of the three fails. Destroying the guard
    // without a commit rolls the rest back.
    auto write = [&](const QString& memo) {
        DbTransaction tx(db);
        return tx.ok()
            && other.dm().ExecSql(
                "update t_assets set F_memo2 = :m where F_ID = :id", {{"m", memo}, {"id", asset}})
            && tx.commit();
    };
    // The session knows who writes from its first transaction on.
    ASSERT_TRUE(write(QStringLiteral("first")));
    // PostgreSQL reads the number as milliseconds. Both transactions below live on this one
    // thread, so without a limit the second would wait for a first that cannot end.
    ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("set lock_timeout = 300")));
    {
        // Takes the chain's end and keeps it until the block closes. The waiting transaction is
        // declared later and so is destroyed first.
        DbTransaction holder(t.db());
        ASSERT_TRUE(holder.ok());
        DbTransaction waiting(db);
        EXPECT_FALSE(waiting.ok());
        // The failure must be told apart as a timeout, not as some other error at the beginning.
        EXPECT_TRUE(IsStatementTimeout(waiting.beginError())) << waiting.beginError().text().toStdString();
        // A failed begin must not leave an open or aborted transaction on the session, or the next
        // write would be refused.
        EXPECT_FALSE(AuditChain::inTransaction(db));
    }
    // The holder is gone by now, so the same session must be able to write and commit at once.
    EXPECT_TRUE(write(QStringLiteral("second")));
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_audit where F_new = 'second'"), 1);
    const AuditCheck check = AuditVerify::run(t.dm());
    EXPECT_TRUE(check.holds()) << check.text.toStdString();
}

// The trail's lists: each filter narrows by its own column, hostile texts are literal texts, and
// an asset's history holds the asset's and its records' rows within the operator's departments.
TEST_P(AuditTrailTest, TheListsFilterLiterallyAndTheHistoryFollowsTheDepartments)
{
    // The quote would end a text that was pasted into the statement, and the percent sign would
    // act as a wildcard in a pattern.
    t.dm().setOperName(QStringLiteral("O'Neil 100%"));
    AuditChain::setStation(t.db(), QStringLiteral("WS_1"));
    // The codes A_1 and AB1 are a trap: as a pattern A_1 would match both. The stations WS_1 and
    // WS-2 do the same for WS_.
    const int a = addAsset(QStringLiteral("A_1"), QStringLiteral("50% 车床"));
    AuditChain::setStation(t.db(), QStringLiteral("WS-2"));
    t.dm().setOperName(QStringLiteral("clerk"));
    const int b = addAsset(QStringLiteral("AB1"));
    AccessoryRecord acc;
    // A text that would do harm if it were run as a statement is stored as a plain name, and the
    // last check counts the trail's rows again.
    acc.name = QStringLiteral("'; delete from t_audit; --");
    ASSERT_TRUE(SaveAccessory(t.dm(), acc, {}, a).saved());
    // Moves the second asset to another department, which later decides whether its history may be
    // seen.
    ASSERT_TRUE(t.dm().ExecSql(
        "update t_assets set F_useDept = :d where F_ID = :id", {{"d", text("财务部")}, {"id", b}}));
    // Puts the usual station name back on the connection.
    AuditChain::setStation(t.db(), AuditChain::defaultStation());

    // Runs the list's statement and counts by walking the rows, so the query has to be valid as
    // well as right. Without an operator given, a default one is used.
    auto count = [&](const AuditTrailFilter& f, const OperState& oper = OperState()) {
        const RowQuery q = AuditTrailRows(f, oper, t.dialect());
        QSqlQuery rows(t.db());
        EXPECT_TRUE(t.dm().OpenQuery(q.statement(), rows, q.params)) << t.dm().lastError().toStdString();
        int n = 0;
        while (rows.next())
            ++n;
        return n;
    };
    const int all = count({});
    // The expected numbers are taken by plain SQL beside the list's own query, so a mistake in the
    // filter cannot hide in both.
    const int ofA
        = t.dm().QueryInt(QStringLiteral("select count(*) from t_audit where F_mainID = %1").arg(a));
    const int ofB
        = t.dm().QueryInt(QStringLiteral("select count(*) from t_audit where F_mainID = %1").arg(b));
    ASSERT_EQ(all, t.dm().QueryInt("select count(*) from t_audit"));
    // set changes one part of an empty filter, and rows is the count that the list must then give.
    struct Case
    {
        const char* name;
        std::function<void(AuditTrailFilter&)> set;
        int rows;
    };
    const int accessoryRows = t.dm().QueryInt("select count(*) from t_audit where F_table = 't_setREC'");
    const int nameRows = t.dm().QueryInt("select count(*) from t_audit where F_field = 'F_name'");
    // The percent sign is searched for within the name and is found in O'Neil 100% alone; as a
    // wildcard it would match each operator. The table filter setrec finds t_setREC, so part of a
    // name is enough there and case does not count. The backslash occurs in no operator's name and
    // must neither match nor break the pattern.
    const QList<Case> cases = {
        {"operator with a quote and a percent sign", [](auto& f) { f.oper = QStringLiteral("O'Neil 100%"); },
            t.dm().QueryInt("select count(*) from t_audit where F_oper = 'O''Neil 100%'")},
        {"a percent sign is no wildcard", [](auto& f) { f.oper = QStringLiteral("%"); },
            t.dm().QueryInt("select count(*) from t_audit where F_oper = 'O''Neil 100%'")},
        {"an underscore is no wildcard", [](auto& f) { f.station = QStringLiteral("WS_"); },
            t.dm().QueryInt("select count(*) from t_audit where F_station = 'WS_1'")},
        {"table", [](auto& f) { f.table = QStringLiteral("setrec"); }, accessoryRows},
        {"field", [](auto& f) { f.field = QStringLiteral("F_name"); }, nameRows},
        {"asset code with an underscore", [](auto& f) { f.assetCode = QStringLiteral("A_1"); }, ofA},
        {"asset code of another", [](auto& f) { f.assetCode = QStringLiteral("AB"); }, ofB},
        {"statement text in a filter",
            [](auto& f) { f.field = QStringLiteral("'; delete from t_audit; --"); }, 0},
        {"a backslash", [](auto& f) { f.oper = QStringLiteral("\\"); }, 0},
        {"dates around today",
            [](auto& f) {
                // A day on either side keeps a run around midnight from missing its own rows.
                f.dates.fromOn = f.dates.toOn = true;
                f.dates.from = QDate::currentDate().addDays(-1);
                f.dates.to = QDate::currentDate().addDays(1);
            },
            all},
        {"dates before",
            [](auto& f) {
                // With just the upper end switched on, the range is open at the start, and a day
                // long before the rows were written leaves nothing.
                f.dates.toOn = true;
                f.dates.to = QDate(2000, 1, 1);
            },
            0},
        {"an asset's history", [&](auto& f) { f.mainId = a; }, ofA},
    };
    for (const Case& c : cases) {
        AuditTrailFilter f;
        c.set(f);
        EXPECT_EQ(count(f), c.rows) << c.name;
    }
    // Guards the comparison that follows: with no accessory rows, a history lacking them would
    // look complete.
    EXPECT_GT(accessoryRows, 0);
    EXPECT_GT(ofA, accessoryRows) << "the asset's own rows and its accessory's";
    // Restricted to 技术部, the operator sees A's history and not B's, now in 财务部.
    OperState restricted;
    // This form of restriction takes its departments from DeptQX, a list of quoted names, and not
    // from the operator's own department.
    restricted.DeptFlag = 2;
    restricted.DeptQX = QStringLiteral("'技术部'");
    AuditTrailFilter history;
    history.mainId = a;
    EXPECT_EQ(count(history, restricted), ofA);
    history.mainId = b;
    // The asset does have rows, as the next check without a restriction shows, so the 0 comes from
    // the department.
    EXPECT_EQ(count(history, restricted), 0);
    EXPECT_EQ(count(history), ofB);
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_audit"), all) << "nothing deleted by a filter";
}

// Creates the parameterised tests for the engines; a test asks GetParam which one it is running
// on.
QX_INSTANTIATE_ENGINES(AuditTrailTest);

} // namespace
