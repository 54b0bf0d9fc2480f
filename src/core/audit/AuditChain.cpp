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
    bool told = false; // PostgreSQL: the session's settings hold oper, station and command
    bool bulk = false; // SQLite: this transaction set t_auditCtx's bulk mark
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

void appendField(QByteArray& out, const QVariant& v)
{
    if (v.isNull()) {
        out += "-;";
        return;
    }
    // The chain is walked over millions of rows: texts and whole numbers without a detour.
    QByteArray bytes;
    switch (v.typeId()) {
    case QMetaType::QString:
        bytes = static_cast<const QString*>(v.constData())->toUtf8();
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        bytes = QByteArray::number(v.toLongLong());
        break;
    default:
        bytes = v.toString().toUtf8();
    }
    out += QByteArray::number(bytes.size());
    out += ':';
    out += bytes;
}

} // namespace

namespace {

// A statement of the transaction's trail on SQLite's own handle, finalized on every way out: a
// save seals a handful of rows, and Qt's statements would cost more than the work.
class SealStatement
{
public:
    SealStatement(sqlite3* h, const char* sql)
        : m_h(h)
    {
        m_ok = sqlite3_prepare_v2(h, sql, -1, &m_stmt, nullptr) == SQLITE_OK;
    }
    ~SealStatement() { sqlite3_finalize(m_stmt); }
    SealStatement(const SealStatement&) = delete;
    SealStatement& operator=(const SealStatement&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }
    bool ok() const { return m_ok; }
    // Runs a statement that returns no rows, then readies it for the next values.
    bool run()
    {
        const int rc = sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
        return rc == SQLITE_DONE;
    }
    bool fail(QString* error) const
    {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(m_h));
        return false;
    }

private:
    sqlite3* m_h;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_ok = false;
};

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
        ? *static_cast<sqlite3* const*>(handle.constData())
        : nullptr;
}

void bindText(sqlite3_stmt* stmt, int index, const QByteArray& text)
{
    sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// A field of a row being sealed as the walk will read it back: text as text, a whole number
// as a number, NULL as NULL.
QVariant sealedValue(sqlite3_stmt* stmt, int c)
{
    switch (sqlite3_column_type(stmt, c)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, c)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, c));
    default:
        return QVariant(QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c)));
    }
}

} // namespace

void AuditChain::setOperator(const QSqlDatabase& db, const QString& oper)
{
    QMutexLocker lock(&registryLock());
    State& held = registry()[db.connectionName()];
    held.told = held.told && held.oper == oper;
    held.oper = oper;
}

void AuditChain::setStation(const QSqlDatabase& db, const QString& station)
{
    QMutexLocker lock(&registryLock());
    State& held = registry()[db.connectionName()];
    held.told = held.told && held.station == station;
    held.station = station;
}

QString AuditChain::setCommand(const QSqlDatabase& db, const QString& command)
{
    QMutexLocker lock(&registryLock());
    State& held = registry()[db.connectionName()];
    QString before = held.command;
    held.told = held.told && held.command == command;
    held.command = command;
    return before;
}

QString AuditChain::command(const QSqlDatabase& db)
{
    QMutexLocker lock(&registryLock());
    return registry().value(db.connectionName()).command;
}

AuditChain::Writer AuditChain::writer(const QSqlDatabase& db)
{
    QMutexLocker lock(&registryLock());
    const State held = registry().value(db.connectionName());
    return {held.oper, held.station, held.command};
}

void AuditChain::setWriter(const QSqlDatabase& db, const Writer& writer)
{
    setOperator(db, writer.oper);
    setStation(db, writer.station);
    setCommand(db, writer.command);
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
    // Qt names the type by the struct behind libpq's typedef.
    if (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0) {
        PGconn* h = *static_cast<PGconn* const*>(handle.constData());
        return h && PQtransactionStatus(h) != PQTRANS_IDLE;
    }
    return false;
}

void AuditChain::forget(const QSqlDatabase& db)
{
    QMutexLocker lock(&registryLock());
    State& held = registry()[db.connectionName()];
    held.trail = -1;
    held.told = false;
}

bool AuditChain::begin(const QSqlDatabase& db, QSqlError* dbError)
{
    QString* const error = nullptr;
    State s;
    {
        QMutexLocker lock(&registryLock());
        State& held = registry()[db.connectionName()];
        ++held.depth;
        held.token = QString::number(QRandomGenerator::system()->generate64(), 36);
        s = held;
    }
    QSqlQuery q(db);
    // The statement's own error, so that a caller tells a lock wait given up from a lost
    // connection as it does for any statement.
    auto failed = [&q, dbError] {
        if (dbError)
            *dbError = q.lastError();
        return false;
    };
    if (s.trail < 0) {
        // A database older than the trail (the setup tool's upgrade runs in such a transaction)
        // simply has none yet.
        const QString probe = isPostgres(db)
            ? QStringLiteral("select count(*) from pg_class where oid = to_regclass('t_auditctx')")
            : QStringLiteral("select count(*) from sqlite_master where type = 'table' "
                             "and lower(name) = 't_auditctx'");
        if (!q.exec(probe) || !q.next())
            return failed();
        s.trail = q.value(0).toInt() > 0 ? 1 : 0;
        QMutexLocker lock(&registryLock());
        registry()[db.connectionName()].trail = s.trail;
    }
    if (s.trail == 0)
        return true;
    if (isPostgres(db)) {
        // Every transaction of the program takes the chain's end first, before any row lock.
        // Taken at its first audited write instead, a save holding a share lock on its category
        // (CategoryTree::CheckStoredPath) would wait there for a rename that holds the end and
        // waits for that very share lock: a deadlock, which the server ends by failing one of
        // them. Writers are serialised from their first audited write on anyway. Who writes is
        // told to the session in the same statement, once and again only when it changes.
        const QString end = QStringLiteral(
            "(select count(*) from (select 1 from t_auditHead where F_ID = 1 for update) h)");
        if (s.told)
            return q.exec(QStringLiteral("select ") + end) || failed();
        if (!run(q,
                QStringLiteral("select set_config('qx.oper', ?, false), set_config('qx.station', ?, false), "
                               "set_config('qx.command', ?, false), %1")
                    .arg(end),
                {s.oper, s.station, s.command}, error))
            return failed();
        QMutexLocker lock(&registryLock());
        State& held = registry()[db.connectionName()];
        held.told = held.oper == s.oper && held.station == s.station && held.command == s.command;
        return true;
    }
    return run(q,
               QStringLiteral("update t_auditCtx set F_txn = ?, F_oper = ?, F_station = ?, F_command = ?, "
                              "F_bulk = 0"),
               {s.token, s.oper, s.station, s.command}, error)
        || failed();
}

AuditChain::Opening AuditChain::beginWithEnd(const QSqlDatabase& db, QSqlError* error)
{
    if (!isPostgres(db))
        return Opening::Elsewhere;
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return Opening::Elsewhere;
    PGconn* h = *static_cast<PGconn* const*>(handle.constData());
    // Only on an idle session: a transaction already open, or a statement whose rows are still
    // coming, is Qt's to deal with.
    if (!h || PQtransactionStatus(h) != PQTRANS_IDLE)
        return Opening::Elsewhere;
    {
        QMutexLocker lock(&registryLock());
        State& held = registry()[db.connectionName()];
        // Who writes goes in bound values, which a plain multi-statement query cannot carry:
        // only a session already told may take this way.
        if (held.trail != 1 || !held.told)
            return Opening::Elsewhere;
        ++held.depth;
        held.token = QString::number(QRandomGenerator::system()->generate64(), 36);
    }
    // The same end lock as begin() takes, before any other lock of the transaction; a round
    // trip each for BEGIN and the lock cost a save more than its audit rows.
    PGresult* res
        = PQexec(h, "BEGIN; select count(*) from (select 1 from t_auditHead where F_ID = 1 for update) h");
    if (PQresultStatus(res) == PGRES_TUPLES_OK && PQtransactionStatus(h) == PQTRANS_INTRANS) {
        PQclear(res);
        return Opening::Begun;
    }
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const QString code = state ? QString::fromLatin1(state) : QString();
    const bool lost = PQstatus(h) != CONNECTION_OK;
    if (error)
        *error = QSqlError(QStringLiteral("QPSQL: Unable to begin transaction"),
            QString::fromUtf8(PQerrorMessage(h)),
            lost ? QSqlError::ConnectionError : QSqlError::TransactionError, code);
    PQclear(res);
    if (!lost && PQtransactionStatus(h) != PQTRANS_IDLE)
        PQclear(PQexec(h, "ROLLBACK"));
    ended(db, false);
    return Opening::Refused;
}

void AuditChain::ended(const QSqlDatabase& db, bool committed)
{
    QMutexLocker lock(&registryLock());
    State& held = registry()[db.connectionName()];
    // A rollback takes back what the transaction told the session.
    if (!committed)
        held.told = false;
    if (held.depth > 0)
        --held.depth;
    held.token.clear();
    held.bulk = false;
}

bool AuditChain::setBulk(const QSqlDatabase& db, bool on, QString* error)
{
    QSqlQuery q(db);
    if (isPostgres(db))
        return run(q, QStringLiteral("select set_config('qx.bulk', ?, true)"),
            {on ? QStringLiteral("1") : QStringLiteral("0")}, error);
    if (on) {
        QMutexLocker lock(&registryLock());
        registry()[db.connectionName()].bulk = true;
    }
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
    if (isPostgres(db))
        return run(q, QStringLiteral("select qx_audit_add(?, ?, cast(? as integer), ?, ?, ?, ?)"),
            {table, text(key), mainId, action, field, text(oldValue), text(newValue)}, error);
    // SQLite's row waits for the seal with the triggers' rows of the transaction.
    return run(q,
        QStringLiteral("insert into t_audit (F_time, F_oper, F_station, F_command, F_txn, F_table, "
                       "F_key, F_mainID, F_action, F_field, F_old, F_new) "
                       "values (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'), ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?)"),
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
    // PostgreSQL's triggers seal their rows as they write them.
    if (s.trail != 1 || isPostgres(db))
        return true;
    sqlite3* h = sqliteHandle(db);
    if (!h) {
        if (error)
            *error = QStringLiteral("the audit trail cannot be sealed on this connection");
        return false;
    }
    // The transaction's rows with the chain's end; SQLite's writers run one at a time, so the
    // end stays this transaction's until it commits.
    SealStatement rows(h,
        "select a.F_ID, a.F_time, a.F_oper, a.F_station, a.F_command, a.F_table, a.F_key, "
        "a.F_mainID, a.F_action, a.F_field, a.F_old, a.F_new, "
        "(select F_seq from t_auditHead where F_ID = 1), "
        "(select F_hash from t_auditHead where F_ID = 1) from t_audit a "
        "where a.F_seq is null and a.F_txn = ?1 order by a.F_ID");
    SealStatement mark(h, "update t_audit set F_seq = ?1, F_hash = ?2, F_txn = null where F_ID = ?3");
    if (!rows.ok())
        return rows.fail(error);
    if (!mark.ok())
        return mark.fail(error);
    bindText(rows.get(), 1, s.token.toUtf8());
    qlonglong seq = -1;
    QByteArray hash;
    QVariant fields[12];
    int rc;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        if (seq < 0) {
            if (sqlite3_column_type(rows.get(), 12) == SQLITE_NULL) {
                if (error)
                    *error = QStringLiteral("t_auditHead has no row");
                return false;
            }
            seq = sqlite3_column_int64(rows.get(), 12);
            hash = sealedValue(rows.get(), 13).toString().toLatin1();
        }
        fields[0] = ++seq;
        for (int i = 1; i < 12; ++i)
            fields[i] = sealedValue(rows.get(), i);
        hash = rowHash(hash, fields, 12);
        sqlite3_bind_int64(mark.get(), 1, seq);
        bindText(mark.get(), 2, hash);
        sqlite3_bind_int64(mark.get(), 3, sqlite3_column_int64(rows.get(), 0));
        if (!mark.run())
            return mark.fail(error);
    }
    if (rc != SQLITE_DONE)
        return rows.fail(error);
    if (seq >= 0) {
        SealStatement head(h, "update t_auditHead set F_seq = ?1, F_hash = ?2 where F_ID = 1");
        if (!head.ok())
            return head.fail(error);
        sqlite3_bind_int64(head.get(), 1, seq);
        bindText(head.get(), 2, hash);
        if (!head.run())
            return head.fail(error);
    }
    // The bulk mark must not outlive its transaction: another client's writes after it would
    // leave no row. The token may: rows written under a token no later transaction holds stay
    // outside the chain, as another client's should.
    if (!s.bulk)
        return true;
    QSqlQuery q(db);
    return run(q, QStringLiteral("update t_auditCtx set F_bulk = 0"), {}, error);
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
    QByteArray content;
    content.reserve(320);
    content += previousHash;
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
