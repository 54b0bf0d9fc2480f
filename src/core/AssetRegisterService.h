#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "RowVersion.h"

class DataServices;

// The writes of the asset register: deleting assets and the records attached to them, the batch
// category change and the clean-up after an import. Every failure has been reported through the
// data services' messages when these return.
namespace AssetRegisterService {

// The records attached to an asset by its F_mainID, one table each.
enum class AttachedKind { Accessory, Picture, Document, Change, Repair, Borrowing };
QString AttachedTable(AttachedKind kind);

enum class DeleteOutcome {
    Deleted, // also when the row was already gone
    Changed, // another workstation changed the row since it was read: kept, and the operator told
    Failed // reported
};

// Deletes one asset row if it still holds the version it was read with. Its attached records
// stay stored.
DeleteOutcome DeleteAsset(DataServices& dm, const RowRef& row);

// Deletes one attached record as DeleteAsset does.
DeleteOutcome DeleteAttachedRecord(DataServices& dm, AttachedKind kind, const RowRef& row);

// Writes approver into the record's approver column (an empty text revokes the approval) if the
// record still holds the version seen. False when nothing was written: a row changed or deleted
// meanwhile, its asset gone, disposed or outside the logged-in operator's departments
// (CheckRecordAsset), or a database failure, each told to the operator. approverColumn is the program's
// own column name ("F_PZemp", "F_empname").
bool SetApprover(DataServices& dm, AttachedKind kind, const RowRef& row, const QString& approverColumn,
    const QString& approver);

struct BatchResult
{
    bool ok = false; // the transaction was committed
    int changed = 0; // rows that took the category
    int missing = 0; // rows no longer stored (deleted at another workstation meanwhile)
};
// Gives every asset of ids the category path (outer blanks dropped), in one transaction: either
// all rows still stored change or, on a database error or when no category has the path (any
// more), none does (ok false, the message shown). Each row changed counts as a new version.
BatchResult ChangeCategory(DataServices& dm, const QList<QVariant>& ids, const QString& categoryPath);

// Removes the cards an import left without code and name, then links every card without a
// F_mainID to itself and marks it current, in one transaction. False on a failure (reported).
bool ClearImportRows(DataServices& dm);

} // namespace AssetRegisterService
