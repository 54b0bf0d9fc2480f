#include "DatabaseBackup.h"

#include "DataServices.h"
#include "DatabaseRestore.h"
#include "DbConnection.h"
#include "HostServices.h"
#include "PgTools.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <sqlite3.h>
#include <unistd.h>

namespace DatabaseBackup {

namespace {

// This machine in the names of unfinished backups: several machines may write into one folder.
QString hostTag()
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QSysInfo::machineHostName().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(8));
}

QString partName(const QString& file)
{
    return PartFileName(file, QCoreApplication::applicationPid());
}

bool syncFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return ::fsync(f.handle()) == 0;
}

// Puts a complete file in place under its final name, atomically replacing an older one.
bool publish(const QString& part, const QString& file, QString* error)
{
    if (!syncFile(part)
        || ::rename(QFile::encodeName(part).constData(), QFile::encodeName(file).constData()) != 0) {
        *error = QStringLiteral("cannot write %1: %2").arg(file, QString::fromLocal8Bit(strerror(errno)));
        QFile::remove(part);
        return false;
    }
    return true;
}

bool backupPostgres(const ConnectionSettings& s, const QString& baseDir, const QString& part, QString* error)
{
    const int major = PgTools::serverMajor(s, baseDir, error);
    if (major == 0)
        return false;
    const PgTools::Tool tool = PgTools::forServer(QStringLiteral("pg_dump"), major, error);
    if (tool.program.isEmpty())
        return false;
    const QStringList args {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
        QStringLiteral("--file=") + part, PgTools::databaseArgument(s.database)};
    return PgTools::run(tool, args, PgTools::environment(s, baseDir), error);
}

} // namespace

QString BackupFileName(const QString& folder, const QDate& date)
{
    return QDir(folder).filePath(
        QStringLiteral("dp") + date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".back"));
}

bool AutoBackupDue(int mode, const QDate& day)
{
    switch (mode) {
    case 1:
        return true;
    case 2:
        return day.dayOfWeek() == Qt::Monday;
    case 3:
        return day.day() == 1;
    default:
        return false;
    }
}

namespace {

// The bytes of the file, while the caller holds a read lock that keeps writers out. QFile lets
// the kernel copy them (copy_file_range) where it can.
bool copyBytes(const QString& from, const QString& to, QString* error)
{
    QFile in(from);
    if (!in.copy(to)) {
        *error = in.errorString();
        return false;
    }
    return true;
}

// The online backup API, page by page: for a database in WAL mode, whose file alone is not the
// database.
bool copyPages(sqlite3* src, const QString& to, QString* error)
{
    sqlite3* dst = nullptr;
    bool ok = true;
    // A copy needs no journal: until it is renamed into place nobody reads it.
    if (sqlite3_open_v2(QFile::encodeName(to).constData(), &dst,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr)
            != SQLITE_OK
        || sqlite3_exec(dst, "pragma journal_mode = off; pragma synchronous = off", nullptr, nullptr, nullptr)
            != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(dst));
        ok = false;
    }
    sqlite3_backup* b = ok ? sqlite3_backup_init(dst, "main", src, "main") : nullptr;
    if (ok && !b) {
        *error = QString::fromUtf8(sqlite3_errmsg(dst));
        ok = false;
    }
    if (b) {
        // All pages in one step: one read transaction, so the copy is one state of the file.
        int rc = SQLITE_OK;
        for (int attempt = 0; attempt < 100; ++attempt) {
            rc = sqlite3_backup_step(b, -1);
            if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                break;
            QThread::msleep(100);
        }
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE) {
            *error = QString::fromUtf8(sqlite3_errstr(rc));
            ok = false;
        }
    }
    if (sqlite3_close(dst) != SQLITE_OK && ok) {
        *error = QStringLiteral("cannot finish the copy");
        ok = false;
    }
    return ok;
}

} // namespace

bool CopySqlite(const QString& from, const QString& to, QString* error)
{
    sqlite3* src = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(from).constData(), &src, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK;
    sqlite3_busy_timeout(src, 10000);
    // A read transaction holds the shared lock: no writer changes the file until it ends, so the
    // file's bytes are one state of the database. Reading the schema also tells a database from
    // anything else.
    ok = ok
        && sqlite3_exec(src, "begin; select count(*) from sqlite_master", nullptr, nullptr, nullptr)
            == SQLITE_OK;
    if (!ok) {
        *error = src ? QString::fromUtf8(sqlite3_errmsg(src)) : QStringLiteral("cannot open %1").arg(from);
    } else {
        sqlite3_stmt* mode = nullptr;
        bool wal = false;
        if (sqlite3_prepare_v2(src, "pragma journal_mode", -1, &mode, nullptr) == SQLITE_OK
            && sqlite3_step(mode) == SQLITE_ROW)
            wal = qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal") == 0;
        sqlite3_finalize(mode);
        ok = wal ? copyPages(src, to, error) : copyBytes(from, to, error);
        sqlite3_exec(src, "commit", nullptr, nullptr, nullptr);
    }
    sqlite3_close(src);
    if (!ok)
        QFile::remove(to);
    return ok;
}

bool Backup(const ConnectionSettings& s, const QString& baseDir, const QString& file, QString* error)
{
    RemoveLeftoverParts(QFileInfo(file).absolutePath());
    DatabaseRestore::RemoveLeftovers(s, baseDir);
    const QString part = partName(file);
    bool ok = false;
    if (s.engine == Engine::SQLite)
        ok = CopySqlite(s.sqliteFile(baseDir), part, error);
    else
        ok = backupPostgres(s, baseDir, part, error);
    if (!ok) {
        QFile::remove(part);
        return false;
    }
    return publish(part, file, error);
}

bool Compact(const ConnectionSettings& s, const QString& baseDir, QString* error)
{
    const QString conn = QStringLiteral("qx_compact_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = DbConnection::open(s, baseDir, conn, DbConnection::Need::Existing, error);
    if (ok) {
        QSqlQuery q(QSqlDatabase::database(conn, false));
        if (s.engine == Engine::SQLite) {
            ok = q.exec(QStringLiteral("vacuum")) && q.exec(QStringLiteral("pragma integrity_check"))
                && q.next();
            if (ok && q.value(0).toString() != QLatin1String("ok")) {
                *error = q.value(0).toString();
                ok = false;
            } else if (!ok) {
                *error = q.lastError().text();
            }
        } else {
            ok = q.exec(QStringLiteral("vacuum analyze"));
            if (!ok)
                *error = q.lastError().text();
        }
    }
    DbConnection::close(conn);
    return ok;
}

QString PartFileName(const QString& file, qint64 processId)
{
    return file + QLatin1Char('.') + hostTag() + QLatin1Char('-') + QString::number(processId)
        + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".part");
}

QStringList RemoveLeftoverParts(const QString& folder)
{
    // dpYYYYMMDD.back.<machine>-<process>-<random>.part, or an older version's .<random>.part.
    static const QRegularExpression pattern(
        QStringLiteral("^dp\\d{8}\\.back\\.(?:([0-9a-f]{8})-(\\d+)-)?[0-9a-f]{8}\\.part$"));
    const QString here = hostTag();
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    QStringList removed;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch())
            continue;
        const QString path = dir.filePath(name);
        bool leftover = false;
        if (m.captured(1) == here) {
            const qint64 pid = m.captured(2).toLongLong();
            // Signal 0 asks only whether the process is there; ESRCH: it is not.
            leftover
                = pid != QCoreApplication::applicationPid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
        } else {
            leftover = QFileInfo(path).lastModified() < dayAgo;
        }
        if (leftover && QFile::remove(path))
            removed << path;
    }
    return removed;
}

QStringList PruneBackups(const QString& folder, int keep)
{
    static const QRegularExpression pattern(QStringLiteral("^dp\\d{8}\\.back$"));
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        if (pattern.match(name).hasMatch())
            names << name;
    QStringList removed;
    // yyyyMMdd sorts by date.
    for (qsizetype i = 0; i + qMax(keep, 0) < names.size(); ++i) {
        const QString path = QDir(folder).filePath(names[i]);
        if (QFile::remove(path))
            removed << path;
    }
    return removed;
}

const QString& NoFolderText()
{
    static const QString t = QStringLiteral("没有指定备份目录，请先输入或选择备份目录！");
    return t;
}

bool EnsureFolder(const QString& folder, const QString& createFailText)
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return true;
    // An empty folder is no folder to create: asking would name none and then fail.
    if (folder.trimmed().isEmpty()) {
        ShowMess(NoFolderText(), MessWarning);
        return false;
    }
    if (ShowMess(QStringLiteral("当前目录") + folder + QStringLiteral(" 不存在，是否创建！"), MessQuestion)
        != MessYes)
        return false;
    if (!QDir().mkpath(folder)) {
        ShowMess(createFailText, MessError);
        return false;
    }
    return true;
}

QString AutoBackupFile(DataServices& dm, const QDate& today)
{
    const QString folder = dm.QueryString(QStringLiteral("select F_BakPath from SysInfo")).trimmed();
    // A workstation may have the schedule on while this database has no folder yet: nothing to do.
    if (folder.isEmpty())
        return {};
    if (!EnsureFolder(
            folder, QStringLiteral("目录") + folder + QStringLiteral(" 创建失败,请检测路径是否合法!")))
        return {};
    const QString file = BackupFileName(folder, today);
    return QFileInfo::exists(file) ? QString() : file;
}

} // namespace DatabaseBackup
