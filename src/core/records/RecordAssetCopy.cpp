/*
 * Carries an asset's descriptive columns into the borrowing and repair records that keep their own
 * copy of them. A copy is built from a record row or from a t_assets row, whose column names
 * differ, and columns() turns it back into record columns. SaveAssetCopyRecord then checks the
 * asset, settles which copy is stored and writes the row, all in one transaction whose order
 * matters: the check has to come first because it locks the asset.
 */
#include "RecordAssetCopy.h"

#include "DbTransaction.h"
#include "HostServices.h"
#include "RecordAssetCheck.h"
#include "RecordInsert.h"
#include "SqlValue.h"

#include <QSqlRecord>

RecordAssetCopy RecordAssetCopy::ofRecord(const AssetFieldReader& value)
{
    auto text = [&](const char* field) { return SqlValue::text(value(QLatin1String(field))); };
    RecordAssetCopy c;
    const QVariant link = value(QStringLiteral("F_mainID"));
    // A NULL link becomes -1, the mark of a copy without an asset. SaveAssetCopyRecord refuses
    // such a copy unless the options name the asset by its F_ID.
    c.mainId = link.isNull() ? -1 : SqlValue::toInt(link);
    c.code = text("F_ZCcode");
    c.name = text("F_ZCname");
    c.spec = text("F_spec");
    c.gbCode = text("F_GBcode");
    c.useState = text("F_useState");
    c.user = text("F_user");
    c.useDept = text("F_useDept");
    c.config = text("F_PZmem");
    return c;
}

// Fills the same members as ofRecord from the asset's own names: F_code is stored in records as
// F_ZCcode, F_name as F_ZCname and F_memo1 as F_PZmem.
RecordAssetCopy RecordAssetCopy::ofAsset(const AssetFieldReader& value)
{
    auto text = [&](const char* field) { return SqlValue::text(value(QLatin1String(field))); };
    RecordAssetCopy c;
    c.mainId = SqlValue::toInt(value(QStringLiteral("F_mainID")));
    c.code = text("F_code");
    c.name = text("F_name");
    c.spec = text("F_spec");
    c.gbCode = text("F_GBcode");
    c.useState = text("F_useState");
    c.user = text("F_user");
    c.useDept = text("F_useDept");
    c.config = text("F_memo1");
    return c;
}

SqlParams RecordAssetCopy::columns() const
{
    return {
        {QStringLiteral("F_mainID"), mainId},
        {QStringLiteral("F_ZCcode"), code.trimmed()},
        {QStringLiteral("F_ZCname"), name.trimmed()},
        {QStringLiteral("F_spec"), spec.trimmed()},
        {QStringLiteral("F_GBcode"), gbCode.trimmed()},
        {QStringLiteral("F_useState"), useState.trimmed()},
        {QStringLiteral("F_user"), user.trimmed()},
        {QStringLiteral("F_useDept"), useDept.trimmed()},
        {QStringLiteral("F_PZmem"), config.trimmed()},
    };
}

// When several assets share the code, the one with the lowest F_ID is taken. On false, *copy keeps
// what it held.
bool TakeAssetCopyByCode(DataServices& dm, const QString& code, RecordAssetCopy* copy)
{
    QSqlQuery q(dm.database());
    if (!dm.OpenQuery(QStringLiteral("select * from t_assets where F_code = :code order by F_ID"), q,
            {{QStringLiteral("code"), code}})
        || !q.next())
        return false;
    const QSqlRecord row = q.record();
    *copy = RecordAssetCopy::ofAsset([&row](const QString& f) { return row.value(f); });
    return true;
}

RecordSaveResult SaveAssetCopyRecord(DataServices& dm, const QString& table, const RecordAssetCopy& copy,
    const SqlParams& columns, const RowRef& edited, const AssetCopySaveOptions& options)
{
    // This needs no database, so it is settled before a transaction is opened.
    if (options.assetId <= 0 && copy.mainId <= 0)
        return RecordSaveResult::refused(RecordAssetField::Code, options.noAssetText);
    QSqlDatabase db = dm.database();
    DbTransaction tx(db);
    if (!tx.ok()) {
        dm.transactionFailed(tx.beginError());
        return RecordSaveResult::writeFailed();
    }
    QSqlQuery q(db);
    // The asset is read inside the transaction that writes, so it cannot vanish, be disposed or
    // move out of the operator's departments in between.
    const bool byId = options.assetId > 0;
    QSqlRecord asset;
    const RecordSaveResult checked = CheckRecordAsset(dm, q,
        byId ? RecordAssetKey::byId(options.assetId) : RecordAssetKey::byMainId(copy.mainId),
        SavingOperator(options.oper), RecordAssetField::Code, RecordAssetGoneText(), &asset);
    if (!checked.saved())
        return checked;
    // There are three cases. A new record with snapshotAsset takes everything from the locked row;
    // otherwise an asset named by F_ID supplies only the link, so an edited record keeps its older
    // texts; otherwise the copy is stored as passed, its link having just found the asset.
    RecordAssetCopy saved = copy;
    if (options.snapshotAsset && edited.id <= 0)
        saved = RecordAssetCopy::ofAsset([&asset](const QString& f) { return asset.value(f); });
    else if (byId)
        saved.mainId = SqlValue::toInt(asset.value(QStringLiteral("F_mainID")));
    q.finish();
    // The rule runs after the lock and before the first write, so a refusal leaves nothing to undo
    // in the record's table.
    if (options.checkStored) {
        if (std::optional<RecordSaveResult> refused = options.checkStored(asset))
            return *refused;
    }

    SqlParams row = saved.columns();
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        row.insert(it.key(), it.value());
    // An update answers with the id it was given; an insert replaces it with the new row's id.
    int id = edited.id;
    if (edited.id > 0) {
        // An approval or return given at another workstation since the record was loaded wrote
        // the row, so the version check refuses the save as it refuses any other change.
        const RecordSaveResult r
            = RowVersion::SaveResult(RowVersion::UpdateColumns(dm, q, table, edited, row), id);
        if (!r.saved())
            return r;
    } else {
        id = InsertRecord(dm, q, table, row);
        if (id <= 0)
            return RecordSaveResult::writeFailed();
    }
    // Success is reported only after the commit, because until then the written row could still be
    // lost.
    if (!tx.commit())
        return RecordSaveResult::writeFailed();
    return RecordSaveResult::done(id);
}
