#pragma once

#include "Dialect.h"

#include <QList>
#include <QString>
#include <QStringList>

// The database's tables, columns and indexes as one description for every engine
// (db/schema.txt, compiled into the program).
struct SchemaColumn
{
    QString name;
    ColumnType type = ColumnType::Text;
    int length = 0; // text columns; 0 when unbounded
};

struct SchemaIndex
{
    QString table;
    QStringList columns;
    bool unique = false;
    // A trigram index for substring searches of one text column (PostgreSQL with pg_trgm only).
    bool trigram = false;
    // An index on Dialect::rangeOperand() of one text column, for prefix ranges; on SQLite the
    // column's plain index is that already, so it is PostgreSQL's only.
    bool range = false;
    // An index in the keyed lists' order of its columns: texts by Dialect::textOrder(), NULL
    // first, as the lists' statements order them, so that the first rows of a long list come
    // from the index instead of a sort of every row. PostgreSQL only: SQLite takes its first
    // rows in the pass that counts.
    bool listOrder = false;
    // Columns the index carries beside its keys (PostgreSQL's INCLUDE), so that a count and
    // sums over a list are read from the index alone. PostgreSQL only.
    QStringList included;
    QString name() const; // ix_<table>_<columns>[_trgm|_range|_order][_inc_<columns>], lower case
    // False for an index the engine has no such kind of (then it is simply not built).
    bool existsOn(const Dialect& d) const
    {
        return !(trigram || range || listOrder || !included.isEmpty()) || d.isPostgres();
    }
};

struct SchemaTable
{
    QString name;
    QList<SchemaColumn> columns;
    // The audit trail's view of the table ("audit" lines): whether its writes leave audit rows,
    // the column that names a row where the table has no identity, and the columns whose
    // values the trail does not keep.
    bool audited = true;
    QString auditKey;
    QStringList auditSecret;
    const SchemaColumn* column(const QString& name) const; // case-insensitive
};

class SchemaModel
{
public:
    // Parses the description; on a syntax error returns false with the line in error.
    bool parse(const QString& text, QString* error = nullptr);
    // The description compiled into the program.
    static const SchemaModel& builtin();

    const QList<SchemaTable>& tables() const { return m_tables; }
    const QList<SchemaIndex>& indexes() const { return m_indexes; }
    const SchemaTable* table(const QString& name) const; // case-insensitive

    QString createTableSql(const SchemaTable& t, const Dialect& d) const;
    QString addColumnSql(const SchemaTable& t, const SchemaColumn& c, const Dialect& d) const;
    // Empty for an index that does not exist on the engine.
    QString createIndexSql(const SchemaIndex& i, const Dialect& d) const;

private:
    SchemaTable* tableFor(const QString& name);

    QList<SchemaTable> m_tables;
    QList<SchemaIndex> m_indexes;
};
