#include "AttachedRecordSave.h"

#include "DbTransaction.h"
#include "HostServices.h"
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
    if (edited.id > 0) {
        const RecordSaveResult r
            = RowVersion::SaveResult(RowVersion::UpdateColumns(dm, q, table, edited, columns), id);
        if (!r.saved())
            return r;
    } else {
        // The asset is looked for inside the transaction that writes, so it cannot go in between.
        if (!dm.run(q, QStringLiteral("select count(*) from t_assets where F_mainID = :MainId"),
                {{QStringLiteral("MainId"), assetMainId}})
            || !q.next())
            return RecordSaveResult::writeFailed();
        const bool stored = q.value(0).toInt() > 0;
        q.finish();
        if (!stored)
            return RecordSaveResult::refused({}, AttachedAssetGoneText(), MessWarning);
        SqlParams row = columns;
        row.insert(QStringLiteral("F_mainID"), assetMainId);
        id = InsertRecord(dm, q, table, row);
        if (id <= 0)
            return RecordSaveResult::writeFailed();
    }
    if (!tx.commit())
        return RecordSaveResult::writeFailed();
    return RecordSaveResult::done(id);
}
