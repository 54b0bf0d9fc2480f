#include "RecordInsert.h"

#include "DbTransaction.h"
#include "SqlValue.h"

#include <optional>

int InsertRecord(DataServices& dm, QSqlQuery& query, const QString& table, const SqlParams& columns)
{
    const QStringList names = columns.keys();
    QString sql = QStringLiteral("insert into %1 (%2) values (:%3)")
                      .arg(table, names.join(QStringLiteral(", ")), names.join(QStringLiteral(", :")));
    // PostgreSQL hands the identity back with the insert; SQLite's driver knows the last row id.
    const bool pg = dm.dialect().isPostgres();
    if (pg)
        sql += QStringLiteral(" returning F_ID");
    // An insert given on its own runs in a transaction of its own, which seals its trail.
    std::optional<DbTransaction> own;
    if (!AuditChain::inTransaction(dm.database()))
        own.emplace(dm.database());
    if ((own && !own->ok()) || !dm.run(query, sql, columns))
        return 0;
    const int id
        = pg ? (query.next() ? SqlValue::toInt(query.value(0)) : 0) : SqlValue::toInt(query.lastInsertId());
    query.finish();
    return own && !own->commit() ? 0 : id;
}
