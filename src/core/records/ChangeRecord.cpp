/*
 * Loads and writes the change records in t_BGrec and can carry their after-values into t_assets.
 * SaveChangeRecord checks what was typed and owns the transaction; SaveChangeRecordIn does the
 * work inside it: it checks and reads the asset, completes the record from that row, writes it,
 * and then updates the asset if asked to. One RecordAssetKey picks the asset for both the check
 * and the update, so the two address the same asset.
 */
#include "ChangeRecord.h"

#include "DbTransaction.h"
#include "HostServices.h"
#include "RecordAssetCheck.h"
#include "RecordInsert.h"
#include "SqlValue.h"

#include <QSqlRecord>

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// Builds each column name from the prefix, so one reader serves both halves of a record and an
// asset row: "F_" gives F_useState, "F_BG" gives F_BGuseState. The second prefix also gives
// F_BGAddress and F_BGOriginValue, where columnsOf writes F_BGaddress and F_BGoriginValue, so the
// field reader has to ignore case, as QSqlRecord does. The values fill ChangeValues by position.
ChangeValues valuesOf(const AssetFieldReader& value, const QString& prefix)
{
    auto text = [&](const char* field) { return SqlValue::text(value(prefix + QLatin1String(field))); };
    auto number = [&](const char* field) { return SqlValue::toDouble(value(prefix + QLatin1String(field))); };
    return {text("useState"), text("user"), text("useDept"), text("Address"), number("OriginValue"),
        number("amount")};
}

// Gives the full set of columns for insert and update alike, so an update also rewrites the
// before-values and the approver with what the record holds.
SqlParams columnsOf(const ChangeRecord& r)
{
    auto t = [](const QString& s) { return s.trimmed(); };
    return {
        {QStringLiteral("F_mainID"), r.mainId},
        {QStringLiteral("F_ZCcode"), t(r.code)},
        {QStringLiteral("F_ZCname"), t(r.name)},
        {QStringLiteral("F_spec"), t(r.spec)},
        {QStringLiteral("F_GBcode"), t(r.gbCode)},
        {QStringLiteral("F_BGdate"), r.date.toString(kDateFormat)},
        {QStringLiteral("F_BGmem"), t(r.reason)},
        {QStringLiteral("F_useState"), t(r.before.useState)},
        {QStringLiteral("F_user"), t(r.before.user)},
        {QStringLiteral("F_useDept"), t(r.before.useDept)},
        {QStringLiteral("F_Address"), t(r.before.address)},
        {QStringLiteral("F_OriginValue"), r.before.originValue},
        {QStringLiteral("F_amount"), r.before.amount},
        {QStringLiteral("F_BGuseState"), t(r.after.useState)},
        {QStringLiteral("F_BGuser"), t(r.after.user)},
        {QStringLiteral("F_BGuseDept"), t(r.after.useDept)},
        {QStringLiteral("F_BGaddress"), t(r.after.address)},
        {QStringLiteral("F_BGoriginValue"), r.after.originValue},
        {QStringLiteral("F_BGamount"), r.after.amount},
        {QStringLiteral("F_QTmem"), t(r.otherChanges)},
        {QStringLiteral("F_STemp"), t(r.applicant)},
        {QStringLiteral("F_PZemp"), t(r.approver)},
        {QStringLiteral("F_Memo1"), t(r.memo)},
    };
}

// A given assetId wins over the record's link, which may still be -1 on that path.
RecordAssetKey assetKey(const ChangeRecord& record, const ChangeSaveOptions& options)
{
    return options.assetId > 0 ? RecordAssetKey::byId(options.assetId)
                               : RecordAssetKey::byMainId(record.mainId);
}

} // namespace

ChangeRecord NewChangeRecord(const QDate& today)
{
    ChangeRecord r;
    r.date = today;
    return r;
}

ChangeRecord LoadChangeRecord(const AssetFieldReader& value)
{
    auto text = [&](const char* field) { return SqlValue::text(value(QLatin1String(field))); };
    ChangeRecord r;
    const QVariant link = value(QStringLiteral("F_mainID"));
    // A null link becomes -1, the value for "no asset picked", which SaveChangeRecord refuses
    // unless options.assetId names the asset.
    r.mainId = link.isNull() ? -1 : SqlValue::toInt(link);
    r.code = text("F_ZCcode");
    r.name = text("F_ZCname");
    r.spec = text("F_spec");
    r.gbCode = text("F_GBcode");
    r.date = SqlValue::toDate(value(QStringLiteral("F_BGdate")));
    r.reason = text("F_BGmem");
    r.before = valuesOf(value, QStringLiteral("F_"));
    r.after = valuesOf(value, QStringLiteral("F_BG"));
    r.otherChanges = text("F_QTmem");
    r.applicant = text("F_STemp");
    r.approver = text("F_PZemp");
    r.memo = text("F_Memo1");
    return r;
}

// Reads asset columns (F_code, F_name), not the F_ZCcode and F_ZCname of a change row. The
// after-values are not touched.
void TakeAssetValues(ChangeRecord* record, const AssetFieldReader& asset)
{
    auto text = [&](const char* field) { return SqlValue::text(asset(QLatin1String(field))); };
    record->mainId = SqlValue::toInt(asset(QStringLiteral("F_mainID")));
    record->code = text("F_code");
    record->name = text("F_name");
    record->spec = text("F_spec");
    record->before = valuesOf(asset, QStringLiteral("F_"));
}

bool TakeAssetByCode(DataServices& dm, const QString& code, ChangeRecord* record)
{
    QSqlQuery q(dm.database());
    // The order decides between assets that share a code: the one with the lowest F_ID is taken.
    // When nothing is found, the record stays unchanged.
    if (!dm.OpenQuery(QStringLiteral("select * from t_assets where F_code = :code order by F_ID"), q,
            {{QStringLiteral("code"), code}})
        || !q.next())
        return false;
    const QSqlRecord row = q.record();
    TakeAssetValues(record, [&row](const QString& f) { return row.value(f); });
    return true;
}

// Collects an assignment and its bound value together, so the two stay in step. With only useDept
// "Stores" and amount 5 filled in, sets holds "F_useDept = :BGuseDept" and "F_amount = :BGamount",
// and params holds just BGuseDept and BGamount.
ChangeApplication ChangeToApply(const ChangeValues& after)
{
    ChangeApplication a;
    auto text = [&a](const char* column, const char* name, const QString& value) {
        if (value.trimmed().isEmpty())
            return;
        a.sets << QStringLiteral("%1 = :%2").arg(QLatin1String(column), QLatin1String(name));
        a.params.insert(QLatin1String(name), value.trimmed());
    };
    auto number = [&a](const char* column, const char* name, double value) {
        // A value of 0 means "leave as it is", so a change cannot bring the asset's original value
        // or quantity down to 0.
        if (!(value > 0))
            return;
        a.sets << QStringLiteral("%1 = :%2").arg(QLatin1String(column), QLatin1String(name));
        a.params.insert(QLatin1String(name), value);
    };
    text("F_useState", "BGuseState", after.useState);
    text("F_user", "BGuser", after.user);
    text("F_useDept", "BGuseDept", after.useDept);
    text("F_Address", "BGaddress", after.address);
    number("F_OriginValue", "BGoriginValue", after.originValue);
    number("F_amount", "BGamount", after.amount);
    return a;
}

const QString& ChangeApprovedText()
{
    static const QString t = QStringLiteral("此变更已经经过批准，不能修改！");
    return t;
}

RecordSaveResult SaveChangeRecord(
    DataServices& dm, const ChangeRecord& record, const RowRef& edited, const ChangeSaveOptions& options)
{
    if (options.checkName && record.name.trimmed().isEmpty())
        return RecordSaveResult::refused(ChangeRecordField::Name, QStringLiteral("当前资产名称不能为空！"));
    // Either way of naming the asset is enough; only when both are missing is there nothing to
    // attach the record to.
    if (options.assetId <= 0 && record.mainId <= 0)
        return RecordSaveResult::refused(
            ChangeRecordField::Code, QStringLiteral("请先点击资产编号右边的按钮，选择要变更的资产！"));
    // Applies to stored records only: a new one may already carry an approver.
    if (options.refuseApproved && edited.id > 0 && record.approved())
        return RecordSaveResult::refused({}, ChangeApprovedText(), MessError);

    QSqlDatabase db = dm.database();
    DbTransaction tx(db);
    if (!tx.ok()) {
        dm.transactionFailed(tx.beginError());
        return RecordSaveResult::writeFailed();
    }
    QSqlQuery q(db);
    // The inner method neither commits nor rolls back. Leaving here on a refusal skips the commit,
    // which drops the record and the asset update together.
    const RecordSaveResult r = SaveChangeRecordIn(dm, q, record, edited, options);
    if (!r.saved())
        return r;
    if (!tx.commit())
        return RecordSaveResult::writeFailed();
    return r;
}

RecordSaveResult SaveChangeRecordIn(DataServices& dm, QSqlQuery& q, const ChangeRecord& record,
    const RowRef& edited, const ChangeSaveOptions& options)
{
    // A working copy, because the link and the before-values may be replaced below while the
    // caller's record is const.
    ChangeRecord saved = record;
    // The asset is read inside the transaction that writes, so it cannot vanish, be disposed or
    // move out of the operator's departments in between.
    const RecordAssetKey asset = assetKey(record, options);
    // Filled by the asset check, so the values taken below come from the row that was checked,
    // without a second read.
    QSqlRecord row;
    const RecordSaveResult checked = CheckRecordAsset(
        dm, q, asset, SavingOperator(options.oper), ChangeRecordField::Code, RecordAssetGoneText(), &row);
    if (!checked.saved())
        return checked;
    // Only a new record takes the snapshot. On an edit the asset may already hold the
    // after-values, and taking them again would overwrite what the record keeps as its earlier
    // state; there only the link is renewed.
    if (options.snapshotAsset && edited.id <= 0) {
        TakeAssetValues(&saved, [&row](const QString& f) { return row.value(f); });
        // Added separately because TakeAssetValues leaves the national-standard code alone.
        saved.gbCode = SqlValue::text(row.value(QStringLiteral("F_GBcode")));
    } else if (options.assetId > 0) {
        saved.mainId = SqlValue::toInt(row.value(QStringLiteral("F_mainID")));
    }

    // Must come after the adjustments above, since the columns copy their values from the record
    // at this point.
    SqlParams columns = columnsOf(saved);
    int id = 0;
    if (edited.id > 0) {
        // An approval given at another workstation since the record was loaded wrote the row,
        // so the version check refuses the save as it refuses any other change meanwhile.
        const RecordSaveResult r = RowVersion::SaveResult(
            RowVersion::UpdateColumns(dm, q, QStringLiteral("t_BGrec"), edited, columns), edited.id);
        if (!r.saved())
            return r;
        id = edited.id;
    } else {
        id = InsertRecord(dm, q, QStringLiteral("t_BGrec"), columns);
        if (id <= 0)
            return RecordSaveResult::writeFailed();
    }

    // Runs for edited records as well as new ones, after the record itself has been written, so a
    // refused version check leaves the asset as it was.
    if (options.applyToRegister) {
        const ChangeApplication a = ChangeToApply(saved.after);
        // Without an assignment the statement would begin with "set ," and be invalid, and an
        // asset that takes no new value needs no new version.
        if (!a.sets.isEmpty()) {
            SqlParams params = a.params;
            // The values to set and those that find the asset are bound in one statement, so their
            // names must differ; the BG names of ChangeToApply keep the assignments apart from the
            // plain column names.
            params.insert(asset.params);
            if (!dm.run(q,
                    QStringLiteral("update t_assets set %1, %2 where %3")
                        .arg(a.sets.join(QStringLiteral(", ")), RowVersion::Advance, asset.where),
                    params))
                return RecordSaveResult::writeFailed();
            q.finish();
        }
    }
    return RecordSaveResult::done(id);
}
