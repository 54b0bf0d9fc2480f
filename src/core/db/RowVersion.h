#pragma once

#include "DataServices.h"
#include "RecordSaveResult.h"

#include <QString>
#include <QVariant>

// A stored row as an editor or a list read it: its F_ID and its row version (F_rowver) then.
// id 0 stands for a row not stored yet.
struct RowRef
{
    int id = 0;
    int version = 0;

    // The row a list or a record shows, by its F_ID and F_rowver fields.
    static RowRef fromFields(const QVariant& id, const QVariant& version);
};

// Every editable table carries F_rowver: each write of a row advances it in the statement that
// writes, and a write on behalf of an operator names the version the operator saw. A row another
// workstation changed or deleted since is then left alone and the operator is told, instead of
// the later save silently undoing the earlier one.
namespace RowVersion {

inline const QString Column = QStringLiteral("F_rowver");
// The assignment that advances the version, for statements that write many rows at once.
inline const QString Advance = QStringLiteral("F_rowver = F_rowver + 1");

enum class Outcome {
    Done, // the row held the version seen and is written
    Changed, // another write changed the row since it was read; nothing was written
    Gone, // the row no longer exists; nothing was written
    Failed // a database error (dm.lastDbError() tells which)
};

// Runs "update table set <sets>, F_rowver = F_rowver + 1 where F_ID = :RowId and
// F_rowver = :RowSeen" with params (names of the caller's own; RowId and RowSeen are taken) and
// tells Changed from Gone. table and sets are the program's own text, never an operator's.
// Belongs inside the caller's transaction.
Outcome Update(DataServices& dm, QSqlQuery& query, const QString& table, const RowRef& row,
    const QString& sets, SqlParams params);
// Update with "column = :column" for each of columns (column names of the program's own).
Outcome UpdateColumns(
    DataServices& dm, QSqlQuery& query, const QString& table, const RowRef& row, const SqlParams& columns);
// What a record's save comes to after a guarded write of row id: done, refused as changed or
// deleted meanwhile, or failed.
RecordSaveResult SaveResult(Outcome outcome, int id);
// Deletes the row if it still holds the version seen.
Outcome Delete(DataServices& dm, QSqlQuery& query, const QString& table, const RowRef& row);

} // namespace RowVersion
