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

// The rows of fields (f: field, o: old text, n: new text, d: whether to record it) of one write.
QString fieldRows(const SchemaTable& t, Op op, const Dialect& d)
{
    const bool pg = d.isPostgres();
    QStringList rows;
    for (const QString& f : AuditTriggers::fields(t)) {
        const QString o
            = op == Op::Insert ? QStringLiteral("null") : valueText(t, QStringLiteral("old"), f, d);
        const QString n
            = op == Op::Delete ? QStringLiteral("null") : valueText(t, QStringLiteral("new"), f, d);
        QString record;
        if (op == Op::Update)
            record = pg ? QStringLiteral("old.%1::text is distinct from new.%1::text").arg(f)
                        : QStringLiteral("old.%1 is not new.%1 collate binary").arg(f);
        else
            record = QStringLiteral("coalesce(%1.%2 %3 '', '') <> ''")
                         .arg(op == Op::Insert ? QStringLiteral("new") : QStringLiteral("old"), f,
                             pg ? QStringLiteral("::text ||") : QStringLiteral("||"));
        if (pg)
            rows << QStringLiteral("('%1', %2, %3, %4)").arg(f, o, n, record);
        else
            rows << QStringLiteral("select '%1' as f, %2 as o, %3 as n, %4 as d").arg(f, o, n, record);
    }
    return pg ? QStringLiteral("(values %1) as v(f, o, n, d)").arg(rows.join(QLatin1String(", ")))
              : QLatin1Char('(') + rows.join(QLatin1String(" union all ")) + QStringLiteral(") as v");
}

const QString kColumns = QStringLiteral("F_time, F_oper, F_station, F_command, F_txn, F_table, F_key, "
                                        "F_mainID, F_action, F_field, F_old, F_new");

QString sqliteTrigger(const SchemaTable& t, Op op, const Dialect& d)
{
    const QString row = op == Op::Delete ? QStringLiteral("old") : QStringLiteral("new");
    const QString verb = op == Op::Insert ? QStringLiteral("insert")
        : op == Op::Update                ? QStringLiteral("update")
                                          : QStringLiteral("delete");
    return QStringLiteral(
        "create trigger qx_audit_%1_%2 after %3 on %2 "
        "when (select F_bulk from t_auditCtx) is not 1 begin "
        "insert into t_audit (%4) select strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'), "
        "x.F_oper, x.F_station, x.F_command, x.F_txn, '%2', cast(%5.%6 as text), %7, '%8', "
        "v.f, v.o, v.n from t_auditCtx x, %9 where v.d; end")
        .arg(verb.left(1), t.name, verb, kColumns, row, keyColumn(t), mainExpression(t, row), actionText(op),
            fieldRows(t, op, d));
}

QString postgresInsert(const SchemaTable& t, Op op, const Dialect& d)
{
    const QString row = op == Op::Delete ? QStringLiteral("old") : QStringLiteral("new");
    return QStringLiteral(
        "insert into t_audit (%1) select to_char(clock_timestamp(), 'YYYY-MM-DD HH24:MI:SS'), "
        "current_setting('qx.oper', true), current_setting('qx.station', true), "
        "current_setting('qx.command', true), current_setting('qx.txn', true), '%2', "
        "%3.%4::text, %5, '%6', v.f, v.o, v.n from %7 where v.d;")
        .arg(
            kColumns, t.name, row, keyColumn(t), mainExpression(t, row), actionText(op), fieldRows(t, op, d));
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
        return {QStringLiteral("drop trigger if exists qx_audit on %1").arg(t.name)};
    return {QStringLiteral("drop trigger if exists qx_audit_i_%1").arg(t.name),
        QStringLiteral("drop trigger if exists qx_audit_u_%1").arg(t.name),
        QStringLiteral("drop trigger if exists qx_audit_d_%1").arg(t.name)};
}

QStringList AuditTriggers::createSql(const SchemaModel& model, const Dialect& d)
{
    QStringList out;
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
            << QStringLiteral("create trigger qx_audit after insert or update or delete on %1 "
                              "for each row execute function %2()")
                   .arg(t.name, postgresFunction(t));
    }
    return out;
}
