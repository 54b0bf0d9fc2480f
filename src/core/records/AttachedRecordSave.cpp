/*
 * Saves a record that hangs on an asset: it opens a transaction, checks the asset, then updates
 * the edited row or inserts a new one, and commits last. A refusal or a failed write returns
 * before the commit, so nothing of the save is kept.
 */
#include "AttachedRecordSave.h"

#include "DbTransaction.h"
#include "HostServices.h"
#include "OperState.h"
#include "RecordAssetCheck.h"
#include "RecordInsert.h"

const QString& AttachedAssetGoneText()
{
    static const QString t = QStringLiteral("当前资产已被其他操作员删除，无法保存。");
    return t;
}

RecordSaveResult SaveAttachedRecord(DataServices& dm, AssetRegisterService::AttachedKind kind,
    const SqlParams& columns, const RowRef& edited, int assetMainId)
{
    const QString table = AssetRegisterService::AttachedTable(kind);
    QSqlDatabase db = dm.database();
    DbTransaction tx(db);
    if (!tx.ok()) {
        dm.transactionFailed(tx.beginError());
        return RecordSaveResult::writeFailed();
    }
    QSqlQuery q(db);
    int id = edited.id;
    // The asset is looked for inside the transaction that writes, so it cannot go, be disposed
    // or leave the operator's departments in between.
    const RecordSaveResult asset = CheckRecordAsset(
        dm, q, RecordAssetKey::byMainId(assetMainId), CurOper(), {}, AttachedAssetGoneText());
    if (!asset.saved())
        return asset;
    if (edited.id > 0) {
        const RecordSaveResult r
            = RowVersion::SaveResult(RowVersion::UpdateColumns(dm, q, table, edited, columns), id);
        if (!r.saved())
            return r;
    } else {
        // The link is added to a copy, for the insert alone; an update writes just the caller's
        // columns and does not move the record to assetMainId.
        SqlParams row = columns;
        row.insert(QStringLiteral("F_mainID"), assetMainId);
        id = InsertRecord(dm, q, table, row);
        // The new key is what the caller gets back, so an id not above 0 counts as a failed
        // insert.
        if (id <= 0)
            return RecordSaveResult::writeFailed();
    }
    if (!tx.commit())
        return RecordSaveResult::writeFailed();
    return RecordSaveResult::done(id);
}
