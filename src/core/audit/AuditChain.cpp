#include "AuditChain.h"

#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <libpq-fe.h>
#include <sodium.h>
#include <sqlite3.h>

namespace {

struct State
{
    QString oper;
    QString station = AuditChain::defaultStation();
    QString command;
    QString token; // of the open transaction
    int depth = 0;
    int trail = -1; // whether the database has a trail: -1 not known yet
};

QMutex& registryLock()
{
    static QMutex lock;
    return lock;
}

QHash<QString, State>& registry()
{
    static QHash<QString, State> states;
    return states;
}

bool isPostgres(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

bool fail(const QSqlQuery& q, QString* error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

bool run(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* error)
{
    if (!q.prepare(sql))
        return fail(q, error);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    return q.exec() || fail(q, error);
}

// The server's clock where there is a server; an SQLite file's is the writing computer's.
QString nowExpression(const QSqlDatabase& db)
{
    return isPostgres(db) ? QStringLiteral("to_char(clock_timestamp(), 'YYYY-MM-DD HH24:MI:SS')")
                          : QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')");
}

void appendField(QByteArray& out, const QVariant& v)
{
    if (v.isNull()) {
        out += "-;";
        return;
    }
    const QByteArray bytes = v.toString().toUtf8();
    out += QByteArray::number(bytes.size());
    out += ':';
    out += bytes;
}

} // namespace

void AuditChain::setOperator(const QSqlDatabase& db, const QString& oper)
{
    QMutexLocker lock(&registryLock());
    registry()[db.connectionName()].oper = oper;
}

void AuditChain::setStation(const QSqlDatabase& db, const QString& station)
{
    QMutexLocker lock(&registryLock());
    registry()[db.connectionName()].station = station;
}

QString AuditChain::setCommand(const QSqlDatabase& db, const QString& command)
{
    QMutexLocker lock(&registryLock());
    QString& held = registry()[db.connectionName()].command;
    QString before = held;
    held = command;
    return before;
}

QString AuditChain::command(const QSqlDatabase& db)
{
    QMutexLocker lock(&registryLock());
    return registry().value(db.connectionName()).command;
}

QString AuditChain::defaultStation()
{
    static const QString name = QSysInfo::machineHostName();
    return name;
}

bool AuditChain::inTransaction(const QSqlDatabase& db)
{
    {
        QMutexLocker lock(&registryLock());
        if (registry().value(db.connectionName()).depth > 0)
            return true;
    }
    // A transaction begun past the guard (the demonstration data's, a test's): its writes are
    // its own to commit, and their trail stays unsealed.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid())
        return false;
    if (qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
        return h && sqlite3_get_autocommit(h) == 0;
    }
    if (qstrcmp(handle.typeName(), "PGconn*") == 0) {
        PGconn* h = *static_cast<PGconn* const*>(handle.constData());
        return h && PQtransactionStatus(h) != PQTRANS_IDLE;
    }
    return false;
}

void AuditChain::forget(const QSqlDatabase& db)
{
    QMutexLocker lock(&registryLock());
    registry()[db.connectionName()].trail = -1;
}

bool AuditChain::begin(const QSqlDatabase& db, QString* error)
{
    State s;
    {
        QMutexLocker lock(&registryLock());
        State& held = registry()[db.connectionName()];
        ++held.depth;
        held.token = QString::number(QRandomGenerator::system()->generate64(), 36);
        s = held;
    }
    QSqlQuery q(db);
    if (s.trail < 0) {
        // A database older than the trail (the setup tool's upgrade runs in such a transaction)
        // simply has none yet.
        const QString probe = isPostgres(db)
            ? QStringLiteral("select count(*) from pg_class where oid = to_regclass('t_auditctx')")
            : QStringLiteral("select count(*) from sqlite_master where type = 'table' "
                             "and lower(name) = 't_auditctx'");
        if (!q.exec(probe) || !q.next())
            return fail(q, error);
        s.trail = q.value(0).toInt() > 0 ? 1 : 0;
        QMutexLocker lock(&registryLock());
        registry()[db.connectionName()].trail = s.trail;
    }
    if (s.trail == 0)
        return true;
    if (isPostgres(db))
        return run(q,
            QStringLiteral("select set_config('qx.txn', ?, true), set_config('qx.oper', ?, true), "
                           "set_config('qx.station', ?, true), set_config('qx.command', ?, true), "
                           "set_config('qx.bulk', '0', true)"),
            {s.token, s.oper, s.station, s.command}, error);
    return run(q,
        QStringLiteral("update t_auditCtx set F_txn = ?, F_oper = ?, F_station = ?, F_command = ?, "
                       "F_bulk = 0"),
        {s.token, s.oper, s.station, s.command}, error);
}

void AuditChain::ended(const QSqlDatabase& db)
{
    QMutexLocker lock(&registryLock());
    State& held = registry()[db.connectionName()];
    if (held.depth > 0)
        --held.depth;
    held.token.clear();
}

bool AuditChain::setBulk(const QSqlDatabase& db, bool on, QString* error)
{
    QSqlQuery q(db);
    if (isPostgres(db))
        return run(q, QStringLiteral("select set_config('qx.bulk', ?, true)"),
            {on ? QStringLiteral("1") : QStringLiteral("0")}, error);
    return run(q, QStringLiteral("update t_auditCtx set F_bulk = ?"), {on ? 1 : 0}, error);
}

bool AuditChain::addRow(const QSqlDatabase& db, const QString& table, const QVariant& key,
    const QVariant& mainId, const QString& action, const QString& field, const QVariant& oldValue,
    const QVariant& newValue, QString* error)
{
    State s;
    {
        QMutexLocker lock(&registryLock());
        s = registry().value(db.connectionName());
    }
    if (s.depth == 0 || s.trail != 1) {
        if (error)
            *error = QStringLiteral("audit row outside a transaction of the program");
        return s.trail == 0; // nothing to write to in a database without a trail
    }
    QSqlQuery q(db);
    auto text = [](const QVariant& v) { return v.isNull() ? QVariant() : QVariant(v.toString()); };
    return run(q,
        QStringLiteral("insert into t_audit (F_time, F_oper, F_station, F_command, F_txn, F_table, "
                       "F_key, F_mainID, F_action, F_field, F_old, F_new) "
                       "values (%1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(nowExpression(db)),
        {s.oper, s.station, s.command, s.token, table, text(key), mainId, action, field, text(oldValue),
            text(newValue)},
        error);
}

bool AuditChain::seal(const QSqlDatabase& db, QString* error)
{
    State s;
    {
        QMutexLocker lock(&registryLock());
        s = registry().value(db.connectionName());
    }
    if (s.trail != 1)
        return true;
    const bool pg = isPostgres(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    struct Pending
    {
        qlonglong id;
        QVariant fields[12];
    };
    QList<Pending> rows;
    if (!run(q,
            QStringLiteral("select F_ID, F_time, F_oper, F_station, F_command, F_table, F_key, F_mainID, "
                           "F_action, F_field, F_old, F_new from t_audit where F_txn = ? order by F_ID"),
            {s.token}, error))
        return false;
    while (q.next()) {
        Pending p;
        p.id = q.value(0).toLongLong();
        for (int i = 1; i < 12; ++i)
            p.fields[i] = q.value(i);
        rows.append(p);
    }
    q.finish();
    if (!rows.isEmpty()) {
        // The chain's end: on PostgreSQL its row lock makes concurrent writers seal one after
        // the other (SQLite's writers already run one at a time).
        if (!run(q,
                QStringLiteral("select F_seq, F_hash from t_auditHead where F_ID = 1")
                    + (pg ? QStringLiteral(" for update") : QString()),
                {}, error))
            return false;
        if (!q.next()) {
            if (error)
                *error = QStringLiteral("t_auditHead has no row");
            return false;
        }
        qlonglong seq = q.value(0).toLongLong();
        QByteArray hash = q.value(1).toString().toLatin1();
        q.finish();
        QStringList ids, seqs, hashes;
        QSqlQuery u(db);
        if (!pg
            && !u.prepare(QStringLiteral("update t_audit set F_seq = ?, F_hash = ?, F_txn = null "
                                         "where F_ID = ?")))
            return fail(u, error);
        for (Pending& p : rows) {
            p.fields[0] = ++seq;
            hash = rowHash(hash, p.fields, 12);
            if (pg) {
                ids << QString::number(p.id);
                seqs << QString::number(seq);
                hashes << QString::fromLatin1(hash);
                continue;
            }
            u.bindValue(0, seq);
            u.bindValue(1, QString::fromLatin1(hash));
            u.bindValue(2, p.id);
            if (!u.exec())
                return fail(u, error);
        }
        if (pg) {
            auto array = [](const QStringList& l) {
                return QLatin1Char('{') + l.join(QLatin1Char(',')) + QLatin1Char('}');
            };
            if (!run(u,
                    QStringLiteral("update t_audit a set F_seq = v.s, F_hash = v.h, F_txn = null "
                                   "from unnest(cast(? as bigint[]), cast(? as integer[]), "
                                   "cast(? as text[])) as v(i, s, h) where a.F_ID = v.i"),
                    {array(ids), array(seqs), array(hashes)}, error))
                return false;
        }
        if (!run(u, QStringLiteral("update t_auditHead set F_seq = ?, F_hash = ? where F_ID = 1"),
                {seq, QString::fromLatin1(hash)}, error))
            return false;
    }
    if (pg)
        return true;
    // Writes after this transaction that do not come through one of the program's (another
    // client's) find no token and stay unsealed.
    return run(q,
        QStringLiteral("update t_auditCtx set F_txn = '', F_oper = null, F_station = null, "
                       "F_command = null, F_bulk = 0"),
        {}, error);
}

QStringList AuditChain::hashedColumns()
{
    return {QStringLiteral("F_seq"), QStringLiteral("F_time"), QStringLiteral("F_oper"),
        QStringLiteral("F_station"), QStringLiteral("F_command"), QStringLiteral("F_table"),
        QStringLiteral("F_key"), QStringLiteral("F_mainID"), QStringLiteral("F_action"),
        QStringLiteral("F_field"), QStringLiteral("F_old"), QStringLiteral("F_new")};
}

QByteArray AuditChain::rowHash(const QByteArray& previousHash, const QVariant* fields, int count)
{
    return digest(rowContent(previousHash, fields, count));
}

QByteArray AuditChain::rowContent(const QByteArray& previousHash, const QVariant* fields, int count)
{
    QByteArray content = previousHash;
    content += '|';
    for (int i = 0; i < count; ++i)
        appendField(content, fields[i]);
    return content;
}

QByteArray AuditChain::digest(const QByteArray& content)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(content.constData()),
        static_cast<unsigned long long>(content.size()));
    return QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex();
}

QByteArray AuditChain::genesisHash()
{
    return QByteArray(64, '0');
}

QString AuditChain::insertAction()
{
    return QStringLiteral("新增");
}

QString AuditChain::updateAction()
{
    return QStringLiteral("修改");
}

QString AuditChain::deleteAction()
{
    return QStringLiteral("删除");
}

QString AuditChain::summaryAction()
{
    return QStringLiteral("批量");
}
