#include "DatabaseRestore.h"

#include "DatabaseBackup.h"
#include "DbConnection.h"
#include "DbTransaction.h"
#include "PgTools.h"
#include "SchemaManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <sqlite3.h>

namespace {

QString uniqueConnection()
{
    return QStringLiteral("qx_restore_") + QUuid::createUuid().toString(QUuid::Id128);
}

QString tooNew(int version)
{
    return QStringLiteral(
        "所选备份由更新版本的程序建立（第 %1 版数据库），本程序只能恢复第 %2 版及以前的备份。")
        .arg(version)
        .arg(SchemaManager::CurrentVersion);
}

QString notOurs()
{
    return QStringLiteral("所选文件不是本程序的数据库备份（其中没有资产资料表）。");
}

// Writes the database in file `from` into the database in file `to` through SQLite, as one
// transaction of `to`. rc gets SQLite's result code.
bool writeInto(const QString& from, const QString& to, int* rc, QString* why)
{
    sqlite3* dest = nullptr;
    sqlite3* src = nullptr;
    *rc = sqlite3_open_v2(QFile::encodeName(to).constData(), &dest, SQLITE_OPEN_READWRITE, nullptr);
    if (*rc == SQLITE_OK)
        *rc = sqlite3_open_v2(QFile::encodeName(from).constData(), &src, SQLITE_OPEN_READONLY, nullptr);
    if (*rc == SQLITE_OK) {
        sqlite3_busy_timeout(dest, 3000);
        sqlite3_backup* copy = sqlite3_backup_init(dest, "main", src, "main");
        if (copy) {
            *rc = sqlite3_backup_step(copy, -1);
            sqlite3_backup_finish(copy);
        } else {
            *rc = sqlite3_errcode(dest);
        }
    }
    const bool ok = *rc == SQLITE_DONE;
    if (!ok)
        *why = QString::fromUtf8(sqlite3_errmsg(*rc == SQLITE_CANTOPEN && !dest ? src : dest));
    sqlite3_close(src);
    sqlite3_close(dest);
    return ok;
}

// What a restore's summary row tells of a database; empty when it cannot be read (a restore is
// often the cure for a database that cannot).
QString countsText(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select (select count(*) from t_assets), (select count(*) from t_audit)"))
        || !q.next())
        return {};
    return QStringLiteral("资产 %1 张，操作审计 %2 行")
        .arg(q.value(0).toLongLong())
        .arg(q.value(1).toLongLong());
}

QString countsOf(const ConnectionSettings& settings, const QString& baseDir)
{
    const QString conn = uniqueConnection();
    QString why;
    QString counts;
    if (DbConnection::open(settings, baseDir, conn, DbConnection::Need::Existing, &why))
        counts = countsText(QSqlDatabase::database(conn, false));
    DbConnection::close(conn);
    return counts;
}

} // namespace

DatabaseRestore::DatabaseRestore(const ConnectionSettings& settings, const QString& baseDir)
    : m_settings(settings)
    , m_baseDir(baseDir)
{
}

DatabaseRestore::~DatabaseRestore()
{
    if (m_settings.engine == Engine::SQLite && !m_replaced)
        QFile::remove(stageFile());
}

QString DatabaseRestore::liveFile() const
{
    return m_settings.sqliteFile(m_baseDir);
}

QString DatabaseRestore::stageFile() const
{
    return liveFile() + QStringLiteral(".restoring");
}

QString DatabaseRestore::safetyFile() const
{
    return liveFile() + QStringLiteral(".before-restore");
}

QString DatabaseRestore::lockFile(const QString& live)
{
    return live + QStringLiteral(".restore-lock");
}

QStringList DatabaseRestore::RemoveLeftovers(const ConnectionSettings& settings, const QString& baseDir)
{
    if (settings.engine != Engine::SQLite)
        return {};
    const QString live = settings.sqliteFile(baseDir);
    QLockFile lock(lockFile(live));
    // A restore of another machine holding the lock for hours is not believed to be running.
    lock.setStaleLockTime(6 * 60 * 60 * 1000);
    if (!lock.tryLock(0))
        return {};
    QStringList removed;
    for (const QString& side : {QStringLiteral(".restoring"), QStringLiteral(".before-restore")}) {
        if (QFile::remove(live + side))
            removed << live + side;
    }
    return removed;
}

bool DatabaseRestore::check(const QString& backupFile, QString* error)
{
    m_checked = false;
    m_backup = backupFile;
    if (!QFileInfo(backupFile).isFile()) {
        *error = QStringLiteral("找不到文件：") + backupFile;
        return false;
    }
    if (m_settings.engine == Engine::SQLite && !m_lock) {
        auto lock = std::make_unique<QLockFile>(lockFile(liveFile()));
        lock->setStaleLockTime(6 * 60 * 60 * 1000);
        if (!lock->tryLock(0)) {
            *error = QStringLiteral("另一个数据恢复正在进行，请稍后再试。");
            return false;
        }
        m_lock = std::move(lock);
    }
    m_checked = m_settings.engine == Engine::SQLite ? checkSqlite(backupFile, error)
                                                    : checkPostgres(backupFile, error);
    return m_checked;
}

bool DatabaseRestore::replace(QString* error, bool* inUse)
{
    if (inUse)
        *inUse = false;
    if (!m_checked) {
        *error = QStringLiteral("the backup file was not checked");
        return false;
    }
    return m_settings.engine == Engine::SQLite ? replaceSqlite(error, inUse) : replacePostgres(error, inUse);
}

void DatabaseRestore::finish()
{
    if (m_settings.engine == Engine::SQLite && m_replaced)
        QFile::remove(safetyFile());
}

bool DatabaseRestore::putBack(QString* error)
{
    if (m_settings.engine != Engine::SQLite || !m_replaced)
        return true;
    int rc = SQLITE_OK;
    QString why;
    if (!writeInto(safetyFile(), liveFile(), &rc, &why)) {
        *error = QStringLiteral("the previous database is kept as %1 (%2)").arg(safetyFile(), why);
        return false;
    }
    QFile::remove(safetyFile());
    m_replaced = false;
    return true;
}

bool DatabaseRestore::writeSummary(const ConnectionSettings& target, QString* error)
{
    const QString conn = uniqueConnection();
    QString why;
    bool ok = DbConnection::open(target, m_baseDir, conn, DbConnection::Need::Existing, &why);
    if (ok) {
        QSqlDatabase db = QSqlDatabase::database(conn, false);
        AuditChain::setWriter(db, m_writer);
        const QString restored = countsText(db);
        DbTransaction tx(db);
        if (!tx.ok())
            why = tx.beginError().text();
        ok = tx.ok()
            && AuditChain::addRow(db, QStringLiteral("t_audit"), {}, {}, AuditChain::summaryAction(),
                QStringLiteral("数据恢复"),
                m_before.isEmpty() ? QStringLiteral("恢复前的数据库无法读取")
                                   : QStringLiteral("恢复前：") + m_before,
                QStringLiteral("备份文件 %1：%2").arg(QFileInfo(m_backup).fileName(), restored), &why);
        if (ok && !tx.commit()) {
            why = tx.commitError().text();
            ok = false;
        }
    }
    DbConnection::close(conn);
    if (!ok)
        *error = why;
    return ok;
}

// --- SQLite --------------------------------------------------------------------------------------

bool DatabaseRestore::checkSqlite(const QString& backupFile, QString* error)
{
    // The checks run on a copy beside the live file: what passes them is exactly what is put in
    // place, and the backup file itself is never written (an upgrade changes the copy only).
    const QString stage = stageFile();
    QFile::remove(stage);
    QString why;
    if (!DatabaseBackup::CopySqlite(backupFile, stage, &why)) {
        *error = QStringLiteral("所选文件不是 SQLite 数据库或已损坏（%1）。").arg(why);
        return false;
    }
    ConnectionSettings staged = m_settings;
    staged.database = QFileInfo(stage).absoluteFilePath();
    const QString conn = uniqueConnection();
    bool ok = DbConnection::open(staged, m_baseDir, conn, DbConnection::Need::Server, &why);
    if (!ok) {
        *error = QStringLiteral("所选文件不是 SQLite 数据库或已损坏（%1）。").arg(why);
    } else {
        QSqlDatabase db = QSqlDatabase::database(conn, false);
        QSqlQuery q(db);
        // The whole check looks every row up in each index of its table, in an order unrelated
        // to where the pages lie: with the file mapped whole and a page cache that can hold it,
        // each page is read once instead of once per lookup that misses a small cache.
        const qint64 bytes = QFileInfo(stage).size();
        q.exec(QStringLiteral("pragma mmap_size = %1").arg(bytes));
        q.exec(QStringLiteral("pragma cache_size = -%1").arg(qMax<qint64>(65536, bytes / 1024 + 1024)));
        QStringList findings;
        if (q.exec(QStringLiteral("pragma integrity_check"))) {
            while (q.next())
                findings << q.value(0).toString();
        } else {
            findings << q.lastError().text();
        }
        q.finish();
        SchemaManager schema(db, Dialect(Engine::SQLite));
        m_version = findings == QStringList {QStringLiteral("ok")} ? schema.version() : -1;
        if (findings != QStringList {QStringLiteral("ok")}) {
            *error = QStringLiteral("所选备份文件已损坏：") + findings.mid(0, 3).join(QLatin1Char('\n'));
            ok = false;
        } else if (m_version < 0) {
            *error = notOurs();
            ok = false;
        } else if (m_version > SchemaManager::CurrentVersion) {
            *error = tooNew(m_version);
            ok = false;
        } else if (m_version < SchemaManager::CurrentVersion && !schema.upgrade(&why)) {
            *error = QStringLiteral("所选备份无法升级到本程序的数据库版本：") + why;
            ok = false;
        }
    }
    DbConnection::close(conn);
    if (!ok)
        QFile::remove(stage);
    return ok;
}

bool DatabaseRestore::replaceSqlite(QString* error, bool* inUse)
{
    const QString live = liveFile();
    const QString stage = stageFile();
    const QString safety = safetyFile();
    auto busy = [&](const QString& why) {
        if (inUse)
            *inUse = true;
        *error = why;
        return false;
    };
    // The summary goes into the checked copy, so the file that replaces the live one carries it.
    m_before = countsOf(m_settings, m_baseDir);
    ConnectionSettings staged = m_settings;
    staged.database = QFileInfo(stage).absoluteFilePath();
    QString why;
    if (!writeSummary(staged, &why)) {
        *error = QStringLiteral("cannot write the restore into the audit trail: ") + why;
        return false;
    }
    // The previous database as one state of it, before anything is written.
    QFile::remove(safety);
    if (!DatabaseBackup::CopySqlite(live, safety, &why)) {
        *error = QStringLiteral("cannot keep the previous database as %1: %2").arg(safety, why);
        return false;
    }
    // The checked pages are written into the live file through SQLite itself, not renamed over
    // it: a connection another workstation holds on the file then reads the restored database
    // with its next statement, where after a rename it would go on reading and writing the old
    // file unseen. The write is one transaction of the live file, so a program killed half-way
    // leaves a journal from which the next opening puts the old database back whole.
    int rc = SQLITE_OK;
    if (!writeInto(stage, live, &rc, &why)) {
        QFile::remove(safety);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            return busy(why);
        *error = QStringLiteral("cannot replace %1: %2").arg(live, why);
        return false;
    }
    QFile::remove(stage);
    m_replaced = true;
    return true;
}

// --- PostgreSQL ----------------------------------------------------------------------------------

bool DatabaseRestore::checkPostgres(const QString& backupFile, QString* error)
{
    const int major = PgTools::serverMajor(m_settings, m_baseDir, error);
    if (major == 0)
        return false;
    const PgTools::Tool tool = PgTools::forServer(QStringLiteral("pg_restore"), major, error);
    if (tool.program.isEmpty())
        return false;
    const QProcessEnvironment env = PgTools::environment(m_settings, m_baseDir);
    QByteArray toc;
    QString why;
    if (!PgTools::run(tool, {QStringLiteral("--list"), backupFile}, env, &why, &toc)) {
        *error = QStringLiteral("所选文件不是本程序的备份文件（%1）。").arg(why);
        return false;
    }
    static const QRegularExpression tableLine(QStringLiteral("^\\d+; \\d+ \\d+ TABLE \\S+ (\\S+) "));
    QSet<QString> tables;
    for (const QByteArray& line : toc.split('\n')) {
        const QRegularExpressionMatch m = tableLine.match(QString::fromUtf8(line));
        if (m.hasMatch())
            tables.insert(m.captured(1).toLower());
    }
    if (!tables.contains(QStringLiteral("t_assets")) || !tables.contains(QStringLiteral("operlist"))) {
        *error = notOurs();
        return false;
    }
    m_version = 0;
    if (tables.contains(QStringLiteral("qx_schema"))) {
        QByteArray rows;
        if (!PgTools::run(tool,
                {QStringLiteral("--data-only"), QStringLiteral("--table=qx_schema"),
                    QStringLiteral("--file=-"), backupFile},
                env, &why, &rows)) {
            *error = QStringLiteral("所选备份文件已损坏（%1）。").arg(why);
            return false;
        }
        bool inCopy = false;
        for (const QByteArray& line : rows.split('\n')) {
            if (line.startsWith("COPY "))
                inCopy = true;
            else if (line == "\\.")
                inCopy = false;
            else if (inCopy)
                m_version = qMax(m_version, line.trimmed().toInt());
        }
    }
    if (m_version > SchemaManager::CurrentVersion) {
        *error = tooNew(m_version);
        return false;
    }
    // Reading the whole archive once finds a truncated or damaged file before the database is
    // touched; the restore itself would only find it half-way (and roll back).
    if (!PgTools::run(tool, {QStringLiteral("--file=") + QProcess::nullDevice(), backupFile}, env, &why)) {
        *error = QStringLiteral("所选备份文件已损坏（%1）。").arg(why);
        return false;
    }
    return true;
}

QString DatabaseRestore::RestoreStamp(const QSqlDatabase& db)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return {};
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select current_setting('quorvex.restored_at', true)")) || !q.next())
        return {};
    return q.value(0).toString();
}

bool DatabaseRestore::replacePostgres(QString* error, bool* inUse)
{
    const QString conn = uniqueConnection();
    bool ok = DbConnection::open(m_settings, m_baseDir, conn, DbConnection::Need::Server, error);
    if (ok) {
        m_before = countsText(QSqlDatabase::database(conn, false));
        // The other workstations' sessions would hold the tables pg_restore drops.
        QSqlQuery q(QSqlDatabase::database(conn, false));
        ok = q.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                   "where datname = current_database() and pid <> pg_backend_pid()"));
        if (!ok)
            *error = q.lastError().text();
    }
    DbConnection::close(conn);
    if (!ok)
        return false;
    QString why;
    const int major = PgTools::serverMajor(m_settings, m_baseDir, &why);
    const PgTools::Tool tool = PgTools::forServer(QStringLiteral("pg_restore"), major, &why);
    if (tool.program.isEmpty()) {
        *error = why;
        return false;
    }
    QProcessEnvironment env = PgTools::environment(m_settings, m_baseDir);
    // A session that comes back and holds a table makes the restore give up (and roll back)
    // instead of waiting for it without end.
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c lock_timeout=60000"));
    const QStringList args {QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"),
        QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
        QStringLiteral("--no-privileges"), QStringLiteral("--no-password"),
        QStringLiteral("--dbname=") + PgTools::databaseArgument(m_settings.database), m_backup};
    if (!PgTools::run(tool, args, env, &why)) {
        if (inUse)
            *inUse = why.contains(QLatin1String("lock timeout"));
        *error = why;
        return false;
    }
    // The sessions this restore ended learn from the stamp that a restore ended them. Only the
    // database's owner may set it; without it they are told of a lost connection alone.
    if (DbConnection::open(m_settings, m_baseDir, conn, DbConnection::Need::Server, &why)) {
        QSqlQuery stamp(QSqlDatabase::database(conn, false));
        // The stamp is the program's own text (a time); the name comes from the server.
        stamp.exec(
            QStringLiteral("do $$ begin execute format('alter database %I set quorvex.restored_at = %L', "
                           "current_database(), '%1'); end $$")
                .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)));
        stamp.finish();
    }
    DbConnection::close(conn);
    if (m_version < SchemaManager::CurrentVersion) {
        ok = DbConnection::open(m_settings, m_baseDir, conn, DbConnection::Need::Server, &why);
        if (ok)
            ok = SchemaManager(QSqlDatabase::database(conn, false), Dialect(Engine::PostgreSQL))
                     .upgrade(&why);
        DbConnection::close(conn);
        if (!ok) {
            *error = QStringLiteral("备份已恢复，但未能升级到本程序的数据库版本，请运行数据库配置工具升级：")
                + why;
            return false;
        }
    }
    m_replaced = true;
    if (!writeSummary(m_settings, &why)) {
        *error = QStringLiteral("备份已恢复，但未能在操作审计中记下这次恢复：") + why;
        return false;
    }
    return true;
}
