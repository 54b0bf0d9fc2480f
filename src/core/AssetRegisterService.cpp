/*
 * Changes register rows outside the asset card: deletes assets and their attached records, sets
 * approvers, moves assets to another category and tidies imported rows. Each operation opens its
 * own transaction and commits as its last step, so an early return leaves nothing written.
 * Operations on a single row go by its version and tell the operator when it has changed; the
 * category change and the import cleanup work on rows whatever their version, but advance it so
 * that cards opened earlier notice.
 */
#include "AssetRegisterService.h"

#include "CategoryTree.h"
#include "DataServices.h"
#include "DbTransaction.h"
#include "HostServices.h"
#include "OperState.h"
#include "RecordAssetCheck.h"
#include "SqlValue.h"

#include <QSqlQuery>

namespace AssetRegisterService {

QString AttachedTable(AttachedKind kind)
{
    switch (kind) {
    case AttachedKind::Accessory:
        return QStringLiteral("t_SetREC");
    case AttachedKind::Picture:
        return QStringLiteral("t_ImageREC");
    case AttachedKind::Document:
        return QStringLiteral("t_FileREC");
    case AttachedKind::Change:
        return QStringLiteral("t_BGrec");
    case AttachedKind::Repair:
        return QStringLiteral("t_AssetXL");
    case AttachedKind::Borrowing:
        return QStringLiteral("t_AssetJY");
    }
    // Reached only by a value outside the enumeration; the empty name would not form a valid
    // statement.
    return {};
}

namespace {

DeleteOutcome deleteRow(DataServices& dm, const QString& table, const RowRef& row)
{
    DbTransaction tx(dm.database());
    QSqlQuery q(dm.database());
    const RowVersion::Outcome o
        = tx.ok() ? RowVersion::Delete(dm, q, table, row) : RowVersion::Outcome::Failed;
    if (o == RowVersion::Outcome::Changed) {
        ShowMess(RowChangedDeleteText(), MessWarning);
        return DeleteOutcome::Changed;
    }
    // Whatever is neither Changed nor Failed goes on to the commit and counts as Deleted, so a row
    // that is already gone is no error: the result the operator wanted holds.
    if (o == RowVersion::Outcome::Failed || !tx.commit()) {
        dm.reportFailure(DataServices::deleteFailText());
        return DeleteOutcome::Failed;
    }
    return DeleteOutcome::Deleted;
}

} // namespace

DeleteOutcome DeleteAsset(DataServices& dm, const RowRef& row)
{
    return deleteRow(dm, QStringLiteral("t_Assets"), row);
}

DeleteOutcome DeleteAttachedRecord(DataServices& dm, AttachedKind kind, const RowRef& row)
{
    return deleteRow(dm, AttachedTable(kind), row);
}

// approverColumn becomes part of the SQL text, while approver is bound as a value, so the column
// has to be a plain column name of the kind's table.
bool SetApprover(DataServices& dm, AttachedKind kind, const RowRef& row, const QString& approverColumn,
    const QString& approver)
{
    DbTransaction tx(dm.database());
    QSqlQuery q(dm.database());
    const RowVersion::Outcome written = tx.ok()
        ? RowVersion::Update(dm, q, AttachedTable(kind), row, approverColumn + QStringLiteral(" = :Approver"),
            {{QStringLiteral("Approver"), approver}})
        : RowVersion::Outcome::Failed;
    switch (written) {
    case RowVersion::Outcome::Done: {
        // The record's asset as stored now, as for every write of a record: a list opened before
        // the asset was disposed or moved out of the operator's departments approves nothing.
        const RecordSaveResult asset = CheckRecordAsset(dm, q,
            {QStringLiteral("F_mainID = (select F_mainID from %1 where F_ID = :RecAsset)")
                    .arg(AttachedTable(kind)),
                {{QStringLiteral("RecAsset"), row.id}}},
            CurOper(), {}, RecordAssetGoneText());
        // The approver is already written at this point, but not committed; returning here drops
        // it again.
        if (!asset.saved()) {
            ShowMess(asset.message, asset.kind);
            return false;
        }
        if (tx.commit())
            return true;
        // A failed commit joins the Failed case and is reported after the switch.
        break;
    }
    case RowVersion::Outcome::Changed:
        ShowMess(RowChangedText(), MessWarning);
        return false;
    case RowVersion::Outcome::Gone:
        ShowMess(RowGoneText(), MessWarning);
        return false;
    case RowVersion::Outcome::Failed:
        break;
    }
    dm.reportFailure(DataServices::failText());
    return false;
}

BatchResult ChangeCategory(DataServices& dm, const QList<QVariant>& ids, const QString& categoryPath)
{
    BatchResult result;
    const QString path = categoryPath.trimmed();
    DbTransaction tx(dm.database());
    if (!tx.ok()) {
        dm.reportFailure(DataServices::failText());
        return result;
    }
    // Asked inside the transaction, and once for the whole batch, since all the assets get the
    // same path. An empty list of ids passes through here too and then succeeds with both counts
    // unchanged.
    switch (CategoryTree(dm).CheckStoredPath(path)) {
    case CategoryTree::PathCheck::Stored:
        break;
    case CategoryTree::PathCheck::Missing:
        ShowMess(CategoryTree::missingPathText().arg(path), MessWarning);
        return result;
    case CategoryTree::PathCheck::Failed:
        dm.reportFailure(DataServices::failText());
        return result;
    }
    QSqlQuery q(dm.database());
    for (const QVariant& id : ids) {
        // Advancing the version with the category makes a card loaded earlier be refused as
        // changed when saved; otherwise it would put the old category back.
        if (!dm.run(q,
                QStringLiteral("update t_Assets set F_type = :type, ") + RowVersion::Advance
                    + QStringLiteral(" where F_ID = :id"),
                {{QStringLiteral("type"), path}, {QStringLiteral("id"), id}})) {
            dm.reportFailure(DataServices::failText());
            // A fresh result drops the counts so far, because the updates they stand for are not
            // kept.
            return BatchResult {};
        }
        // An id whose row no longer exists is counted and does not stop the batch: three ids with
        // one deleted give 2 changed and 1 missing.
        if (q.numRowsAffected() > 0)
            ++result.changed;
        else
            ++result.missing;
    }
    if (!tx.commit()) {
        dm.reportFailure(DataServices::failText());
        return BatchResult {};
    }
    // Set only once the commit has succeeded, so the counts can be relied on only together with
    // ok.
    result.ok = true;
    return result;
}

bool ClearImportRows(DataServices& dm)
{
    DbTransaction tx(dm.database());
    if (!tx.ok()) {
        dm.reportFailure(DataServices::failText());
        return false;
    }
    // Runs before the update, so rows with neither code nor name are not numbered first. A row
    // with just one of the two is kept.
    if (!dm.ExecSql(
            QStringLiteral("delete from t_Assets where isNull(F_code,'') = '' and isNull(F_name,'') = '' ")))
        return false;
    // Gives imported rows what SaveAssetCard gives a new asset, F_mainID equal to F_ID: a row with
    // F_ID 57 and no F_mainID gets 57. Rows that have an F_mainID are not touched, so their
    // disposed flag stays and a second run changes nothing more.
    if (!dm.ExecSql(
            QStringLiteral("update t_Assets set F_mainID = F_ID,F_delFlag = 0,F_rowver = F_rowver + 1 "
                           "where isNull(F_mainID,0) = 0 ")))
        return false;
    if (!tx.commit()) {
        dm.reportFailure(DataServices::failText());
        return false;
    }
    return true;
}

} // namespace AssetRegisterService
