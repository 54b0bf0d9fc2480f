#pragma once

#include "Dialect.h"

#include <QStringList>

class SchemaModel;
struct SchemaTable;

// The triggers that write the audit trail, derived from the schema's description: on every
// audited table, after each update a row of t_audit per field that changed, after an insert or a
// delete one row with the record's values (a JSON object), with the writer's context,
// chained as AuditChain describes. Identities, row versions, folded keys and
// stored bytes are no fields of the trail; a secret column's change is recorded without values.
// Plain SQL on SQLite (the triggers read t_auditCtx), PL/pgSQL on PostgreSQL (they read the
// transaction's settings), so every client that writes the tables leaves its rows.
namespace AuditTriggers {

// The statements that (re)create the triggers of every audited table, dropping the old ones
// first; run by the setup tool's upgrade after the tables are complete.
QStringList createSql(const SchemaModel& model, const Dialect& d);
// The statements that drop the triggers of one table (before the table is rebuilt).
QStringList dropSql(const SchemaTable& t, const Dialect& d);
// The fields of a table the trail records.
QStringList fields(const SchemaTable& t);

} // namespace AuditTriggers
