#include "AuditTriggers.h"

#include "AuditChain.h"
#include "SchemaModel.h"

namespace {

enum class Op { Insert, Update, Delete };

QString keyColumn(const SchemaTable& t)
{
    for (const SchemaColumn& c : t.columns)
        if (c.type == ColumnType::Identity)
            return c.name;
    if (!t.auditKey.isEmpty())
        return t.auditKey;
    return t.columns.isEmpty() ? QString() : t.columns.first().name;
}

// The asset a row belongs to: its F_mainID; an asset card is its own, also before its F_mainID
// is filled in.
QString mainExpression(const SchemaTable& t, const QString& row)
{
    const SchemaColumn* main = t.column(QStringLiteral("F_mainID"));
    if (!main)
        return QStringLiteral("null");
    if (t.name.compare(QLatin1String("t_assets"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("coalesce(%1.F_mainID, %1.F_ID)").arg(row);
    return row + QStringLiteral(".F_mainID");
}

QString actionText(Op op)
{
    switch (op) {
    case Op::Insert:
        return AuditChain::insertAction();
    case Op::Update:
        return AuditChain::updateAction();
    case Op::Delete:
        return AuditChain::deleteAction();
    }
    return {};
}

// One value as the trail keeps it: its text, or a mark for a secret column's value.
QString valueText(const SchemaTable& t, const QString& row, const QString& column, const Dialect& d)
{
    if (t.auditSecret.contains(column, Qt::CaseInsensitive))
        return QStringLiteral("case when %1.%2 is null then null else '******' end").arg(row, column);
    return d.isPostgres() ? QStringLiteral("%1.%2::text").arg(row, column)
                          : QStringLiteral("cast(%1.%2 as text)").arg(row, column);
}

// The values of a new or deleted row as one JSON object (schema names, NULLs left out).
QString recordValues(const SchemaTable& t, const QString& row, const Dialect& d)
{
    QStringList pairs;
    for (const QString& f : AuditTriggers::fields(t))
        pairs << QStringLiteral("'%1', %2").arg(f, valueText(t, row, f, d));
    const QString joined = pairs.join(QLatin1String(", "));
    // SQLite's merge patch drops the members that are null.
    return d.isPostgres() ? QStringLiteral("jsonb_strip_nulls(jsonb_build_object(%1))::text").arg(joined)
                          : QStringLiteral("json_patch('{}', json_object(%1))").arg(joined);
}

// The rows of fields (f: field, o: old text, n: new text, d: whether to record it) of one write:
// per field that changed for an update; one row holding the whole record for an insert or a
// delete, which would otherwise take a row per field of every new record. A field is recorded
// when its text changed (case included), on both engines.
//
// SQLite compiles a table's triggers into every statement written on the table, each time it is
// prepared: a row per field as a union of selects made preparing an update of an asset cost
// fifty times the statement itself. So its fields go into one JSON object of [old, new] pairs
// (a secret column adds whether its value changed, as its texts are masks), taken apart by
// json_each.
QString fieldRows(const SchemaTable& t, Op op, const Dialect& d)
{
    const bool pg = d.isPostgres();
    if (op != Op::Update) {
        const QString values
            = recordValues(t, op == Op::Insert ? QStringLiteral("new") : QStringLiteral("old"), d);
        const QString o = op == Op::Delete ? values : QStringLiteral("null");
        const QString n = op == Op::Insert ? values : QStringLiteral("null");
        return pg ? QStringLiteral("(values (null::text, %1, %2, true, 1)) as v(f, o, n, d, k)").arg(o, n)
                  : QStringLiteral("(select null as f, %1 as o, %2 as n, 1 as d) as v").arg(o, n);
    }
    QStringList rows;
    int k = 0;
    for (const QString& f : AuditTriggers::fields(t)) {
        const QString o = valueText(t, QStringLiteral("old"), f, d);
        const QString n = valueText(t, QStringLiteral("new"), f, d);
        const bool secret = t.auditSecret.contains(f, Qt::CaseInsensitive);
        if (pg) {
            const QString record = QStringLiteral("old.%1::text is distinct from new.%1::text").arg(f);
            rows << QStringLiteral("('%1', %2, %3, %4, %5)").arg(f, o, n, record).arg(++k);
        } else if (secret) {
            rows << QStringLiteral("'%1', json_array(%2, %3, old.%1 is not new.%1 collate binary)")
                        .arg(f, o, n);
        } else {
            rows << QStringLiteral("'%1', json_array(%2, %3)").arg(f, o, n);
        }
    }
    if (pg)
        return QStringLiteral("(values %1) as v(f, o, n, d, k)").arg(rows.join(QLatin1String(", ")));
    return QStringLiteral("json_each(json_object(%1)) as v").arg(rows.join(QLatin1String(", ")));
}

// The columns f, o, n and d of fieldRows' rows, as the trigger reads them.
struct FieldColumns
{
    QString f, o, n, d;
};

FieldColumns fieldColumns(Op op, const Dialect& d)
{
    if (op == Op::Update && !d.isPostgres())
        return {QStringLiteral("v.key"), QStringLiteral("v.value ->> 0"), QStringLiteral("v.value ->> 1"),
            QStringLiteral("(v.value ->> 0 is not v.value ->> 1 or coalesce(v.value ->> 2, 0))")};
    return {QStringLiteral("v.f"), QStringLiteral("v.o"), QStringLiteral("v.n"), QStringLiteral("v.d")};
}

const QString kColumns = QStringLiteral("F_time, F_oper, F_station, F_command, F_txn, F_table, F_key, "
                                        "F_mainID, F_action, F_field, F_old, F_new");

QString sqliteTrigger(const SchemaTable& t, Op op, const Dialect& d)
{
    const QString row = op == Op::Delete ? QStringLiteral("old") : QStringLiteral("new");
    const FieldColumns c = fieldColumns(op, d);
    const QString verb = op == Op::Insert ? QStringLiteral("insert")
        : op == Op::Update                ? QStringLiteral("update")
                                          : QStringLiteral("delete");
    return QStringLiteral(
        "create trigger qx_audit_%1_%2 after %3 on %2 "
        "when (select F_bulk from t_auditCtx) is not 1 begin "
        "insert into t_audit (%4) select strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'), "
        "x.F_oper, x.F_station, x.F_command, x.F_txn, '%2', cast(%5.%6 as text), %7, '%8', "
        "%9, %10, %11 from t_auditCtx x, %12 where %13; end")
        .arg(verb.left(1), t.name, verb, kColumns, row, keyColumn(t), mainExpression(t, row), actionText(op))
        .arg(c.f, c.o, c.n, fieldRows(t, op, d), c.d);
}

// PostgreSQL's rows are sealed as they are written, under the lock of the chain's end that the
// statement took first (qx_audit_lock): writers of all sessions then add to the chain one after
// the other, and a transaction rolled back takes its rows and the end it moved with it. A write's
// fields go to qx_audit_rows together, which chains them and adds them in one statement.
QString postgresInsert(const SchemaTable& t, Op op, const Dialect& d)
{
    const QString row = op == Op::Delete ? QStringLiteral("old") : QStringLiteral("new");
    return QStringLiteral("perform qx_audit_rows('%1', %2.%3::text, %4, '%5', array_agg(v.f order by v.k), "
                          "array_agg(v.o order by v.k), array_agg(v.n order by v.k)) from %6 where v.d "
                          "having count(*) > 0;")
        .arg(t.name, row, keyColumn(t), mainExpression(t, row), actionText(op), fieldRows(t, op, d));
}

// The functions every table's trigger shares. The hash is AuditChain::rowHash's: the previous
// hash, '|', then each field as its length in UTF-8 bytes, ':' and its text, or "-;" for NULL.
QStringList postgresShared()
{
    return {QStringLiteral(
                "create or replace function qx_audit_field(v text) returns text language sql immutable "
                "as $qx$ select case when v is null then '-;' "
                "else octet_length(convert_to(v, 'UTF8'))::text || ':' || v end $qx$"),
        QStringLiteral("create or replace function qx_audit_lock() returns trigger language plpgsql as $qx$ "
                       "begin perform 1 from t_auditHead where F_ID = 1 for update; return null; end $qx$"),
        QStringLiteral(
            "create or replace function qx_audit_add(p_table text, p_key text, p_main integer, p_action "
            "text, "
            "p_field text, p_old text, p_new text) returns void language plpgsql as $qx$ "
            "declare s bigint; h text; "
            "t text := to_char(clock_timestamp(), 'YYYY-MM-DD HH24:MI:SS'); "
            "o text := current_setting('qx.oper', true); w text := current_setting('qx.station', true); "
            "c text := current_setting('qx.command', true); "
            "begin "
            "select F_seq, F_hash into s, h from t_auditHead where F_ID = 1 for update; "
            "if s is null then raise exception 'the audit trail has no chain end (t_auditHead)'; end if; "
            "s := s + 1; "
            "h := encode(sha256(convert_to(h || '|' || qx_audit_field(s::text) || qx_audit_field(t) "
            "|| qx_audit_field(o) || qx_audit_field(w) || qx_audit_field(c) || qx_audit_field(p_table) "
            "|| qx_audit_field(p_key) || qx_audit_field(p_main::text) || qx_audit_field(p_action) "
            "|| qx_audit_field(p_field) || qx_audit_field(p_old) || qx_audit_field(p_new), 'UTF8')), 'hex'); "
            "insert into t_audit (F_seq, F_time, F_oper, F_station, F_command, F_table, F_key, F_mainID, "
            "F_action, F_field, F_old, F_new, F_hash) values (s, t, o, w, c, p_table, p_key, p_main, "
            "p_action, p_field, p_old, p_new, h); "
            "update t_auditHead set F_seq = s, F_hash = h where F_ID = 1; "
            "end $qx$"),
        // The rows of one write: the chain's end read and moved once, the rows added by one
        // statement.
        QStringLiteral(
            "create or replace function qx_audit_rows(p_table text, p_key text, p_main integer, "
            "p_action text, p_fields text[], p_old text[], p_new text[]) returns void language plpgsql as "
            "$qx$ "
            "declare s bigint; h text; hashes text[] := '{}'; n integer := cardinality(p_fields); "
            "t text := to_char(clock_timestamp(), 'YYYY-MM-DD HH24:MI:SS'); "
            "o text := current_setting('qx.oper', true); w text := current_setting('qx.station', true); "
            "c text := current_setting('qx.command', true); "
            "begin "
            "select F_seq, F_hash into s, h from t_auditHead where F_ID = 1 for update; "
            "if s is null then raise exception 'the audit trail has no chain end (t_auditHead)'; end if; "
            "for i in 1 .. n loop "
            "h := encode(sha256(convert_to(h || '|' || qx_audit_field((s + i)::text) || qx_audit_field(t) "
            "|| qx_audit_field(o) || qx_audit_field(w) || qx_audit_field(c) || qx_audit_field(p_table) "
            "|| qx_audit_field(p_key) || qx_audit_field(p_main::text) || qx_audit_field(p_action) "
            "|| qx_audit_field(p_fields[i]) || qx_audit_field(p_old[i]) || qx_audit_field(p_new[i]), "
            "'UTF8')), "
            "'hex'); "
            "hashes[i] := h; "
            "end loop; "
            "insert into t_audit (F_seq, F_time, F_oper, F_station, F_command, F_table, F_key, F_mainID, "
            "F_action, F_field, F_old, F_new, F_hash) select s + g.x, t, o, w, c, p_table, p_key, p_main, "
            "p_action, p_fields[g.x], p_old[g.x], p_new[g.x], hashes[g.x] from generate_series(1, n) g(x); "
            "update t_auditHead set F_seq = s + n, F_hash = h where F_ID = 1; "
            "end $qx$")};
}

QString postgresFunction(const SchemaTable& t)
{
    return QStringLiteral("qx_audit_") + t.name.toLower();
}

} // namespace

QStringList AuditTriggers::fields(const SchemaTable& t)
{
    QStringList out;
    for (const SchemaColumn& c : t.columns)
        if (c.type != ColumnType::Identity && c.type != ColumnType::Version && c.type != ColumnType::Key
            && c.type != ColumnType::Blob)
            out << c.name;
    return out;
}

QStringList AuditTriggers::dropSql(const SchemaTable& t, const Dialect& d)
{
    if (d.isPostgres())
        return {QStringLiteral("drop trigger if exists qx_audit on %1").arg(t.name),
            QStringLiteral("drop trigger if exists qx_audit_lock on %1").arg(t.name)};
    return {QStringLiteral("drop trigger if exists qx_audit_i_%1").arg(t.name),
        QStringLiteral("drop trigger if exists qx_audit_u_%1").arg(t.name),
        QStringLiteral("drop trigger if exists qx_audit_d_%1").arg(t.name)};
}

QStringList AuditTriggers::createSql(const SchemaModel& model, const Dialect& d)
{
    QStringList out;
    if (d.isPostgres())
        out << postgresShared();
    for (const SchemaTable& t : model.tables()) {
        out << dropSql(t, d);
        if (!t.audited || fields(t).isEmpty())
            continue;
        if (!d.isPostgres()) {
            out << sqliteTrigger(t, Op::Insert, d) << sqliteTrigger(t, Op::Update, d)
                << sqliteTrigger(t, Op::Delete, d);
            continue;
        }
        out << QStringLiteral("create or replace function %1() returns trigger language plpgsql as $qx$ "
                              "begin if current_setting('qx.bulk', true) = '1' then return null; end if; "
                              "if tg_op = 'INSERT' then %2 elsif tg_op = 'UPDATE' then %3 else %4 end if; "
                              "return null; end $qx$")
                   .arg(postgresFunction(t), postgresInsert(t, Op::Insert, d),
                       postgresInsert(t, Op::Update, d), postgresInsert(t, Op::Delete, d))
            << QStringLiteral("create trigger qx_audit_lock before insert or update or delete on %1 "
                              "for each statement execute function qx_audit_lock()")
                   .arg(t.name)
            << QStringLiteral("create trigger qx_audit after insert or update or delete on %1 "
                              "for each row execute function %2()")
                   .arg(t.name, postgresFunction(t));
    }
    return out;
}
