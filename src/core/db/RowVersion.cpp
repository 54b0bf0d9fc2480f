/*
 * Guards the write or deletion of a single row by the version its reader saw. The version is
 * tested in the statement's own where clause, so no other write can slip in between test and
 * change. The affected row count then decides: one row is success, otherwise missed() looks for
 * the reason. Update and Delete join a transaction already open on the connection or else open and
 * commit their own.
 */
#include "RowVersion.h"

#include "DbTransaction.h"

#include <optional>

#include "SqlValue.h"

#include <QSqlQuery>

namespace {

// After a guarded write touched nothing: was the row changed, or is it gone?
RowVersion::Outcome missed(DataServices& dm, QSqlQuery& query, const QString& table, int id)
{
    if (!dm.run(query, QStringLiteral("select count(*) from %1 where F_ID = :RowId").arg(table),
            {{QStringLiteral("RowId"), id}}))
        return RowVersion::Outcome::Failed;
    // The version is left out of this test: a row that still has the id must have failed on
    // F_rowver, so it counts as changed.
    const bool exists = query.next() && SqlValue::toInt(query.value(0)) > 0;
    query.finish();
    return exists ? RowVersion::Outcome::Changed : RowVersion::Outcome::Gone;
}

} // namespace

RowRef RowRef::fromFields(const QVariant& id, const QVariant& version)
{
    return RowRef {SqlValue::toInt(id), SqlValue::toInt(version)};
}

namespace RowVersion {

Outcome Update(DataServices& dm, QSqlQuery& query, const QString& table, const RowRef& row,
    const QString& sets, SqlParams params)
{
    params.insert(QStringLiteral("RowId"), row.id);
    params.insert(QStringLiteral("RowSeen"), row.version);
    // With row.version 3 and a stored F_rowver of 4, the where clause matches nothing and the
    // newer data stays.
    const QString sql = QStringLiteral("update %1 set %2, %3 where F_ID = :RowId and F_rowver = :RowSeen")
                            .arg(table, sets, Advance);
    // A guarded write given on its own runs in a transaction of its own, which seals its trail.
    std::optional<DbTransaction> own;
    if (!AuditChain::inTransaction(dm.database()))
        own.emplace(dm.database());
    if ((own && !own->ok()) || !dm.run(query, sql, params))
        return Outcome::Failed;
    // Read before finish(), since an inactive query reports -1 instead of the count.
    const int n = query.numRowsAffected();
    query.finish();
    if (n != 1)
        return missed(dm, query, table, row.id);
    // Inside a caller's transaction Done means that the statement took effect; it lasts only once
    // the caller commits.
    return own && !own->commit() ? Outcome::Failed : Outcome::Done;
}

Outcome UpdateColumns(
    DataServices& dm, QSqlQuery& query, const QString& table, const RowRef& row, const SqlParams& columns)
{
    // columns must not be empty: Update would put a comma before the version's assignment with
    // nothing ahead of it, and the database would refuse the statement.
    QStringList sets;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        sets << QStringLiteral("%1 = :%1").arg(it.key());
    return Update(dm, query, table, row, sets.join(QStringLiteral(", ")), columns);
}

RecordSaveResult SaveResult(Outcome outcome, int id)
{
    switch (outcome) {
    case Outcome::Done:
        return RecordSaveResult::done(id);
    case Outcome::Changed:
        return RecordSaveResult::changedMeanwhile();
    case Outcome::Gone:
        return RecordSaveResult::goneMeanwhile();
    case Outcome::Failed:
        break;
    }
    return RecordSaveResult::writeFailed();
}

Outcome Delete(DataServices& dm, QSqlQuery& query, const QString& table, const RowRef& row)
{
    std::optional<DbTransaction> own;
    if (!AuditChain::inTransaction(dm.database()))
        own.emplace(dm.database());
    if ((own && !own->ok())
        || !dm.run(query,
            QStringLiteral("delete from %1 where F_ID = :RowId and F_rowver = :RowSeen").arg(table),
            {{QStringLiteral("RowId"), row.id}, {QStringLiteral("RowSeen"), row.version}}))
        return Outcome::Failed;
    const int n = query.numRowsAffected();
    query.finish();
    if (n != 1)
        return missed(dm, query, table, row.id);
    return own && !own->commit() ? Outcome::Failed : Outcome::Done;
}

} // namespace RowVersion
