/*
 * Backs up, compacts and prunes the program's database, held in SQLite or PostgreSQL. Backup
 * writes the whole copy under a temporary name in the target folder, and only a complete copy is
 * renamed to the final name, so a failed run leaves an earlier backup of that name as it was. For
 * automatic backups, AutoBackupDue decides by the day and AutoBackupFile supplies the path to
 * write. The dated names tie these steps together: PruneBackups recognises and orders backups by
 * name alone.
 */
#include "DatabaseBackup.h"

#include "DataServices.h"
#include "DbConnection.h"
#include "HostServices.h"
#include "PgTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <sqlite3.h>
#include <unistd.h>

namespace DatabaseBackup {

namespace {

// A name beside the final file that no backup pattern matches; renamed when complete.
QString partName(const QString& file)
{
    // Eight random hex digits keep two runs apart, for example dp20240105.back.3fa94c07.part.
    // Staying in the same folder keeps the later rename within one file system, which rename()
    // needs.
    return file + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128).left(8)
        + QStringLiteral(".part");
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
    // The data must reach the disk before the name changes; otherwise a power cut could leave the
    // final name on an incomplete file. A failed sync skips the rename.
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
    // With --no-password pg_dump fails at once instead of waiting for a prompt nobody would see.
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

// Only the given day counts: in mode 3 a backup missed on the 1st is not due on the 2nd.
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

bool CopySqlite(const QString& from, const QString& to, QString* error)
{
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    // SQLite usually hands out a handle even when opening fails, and the message is read from it;
    // the fallback text serves when there is none.
    auto fail = [&](sqlite3* db, const char* fallback) {
        *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromLatin1(fallback);
        return false;
    };
    bool ok = true;
    if (sqlite3_open_v2(QFile::encodeName(from).constData(), &src, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK)
        ok = fail(src, "cannot open the source");
    if (ok) {
        sqlite3_busy_timeout(src, 10000);
        // A copy needs no journal: until it is renamed into place nobody reads it.
        if (sqlite3_open_v2(QFile::encodeName(to).constData(), &dst,
                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr)
                != SQLITE_OK
            || sqlite3_exec(
                   dst, "pragma journal_mode = off; pragma synchronous = off", nullptr, nullptr, nullptr)
                != SQLITE_OK)
            ok = fail(dst, "cannot create the copy");
    }
    if (ok) {
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
        if (!b) {
            ok = fail(dst, "cannot start the copy");
        } else {
            // All pages in one step: one read transaction, so the copy is one state of the file.
            int rc = SQLITE_OK;
            // A locked database is tried up to 100 times with 100 ms between tries, about 10
            // seconds of pauses on top of the busy timeout.
            for (int attempt = 0; attempt < 100; ++attempt) {
                rc = sqlite3_backup_step(b, -1);
                if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                    break;
                QThread::msleep(100);
            }
            // Finishing comes before the closes below, since SQLite refuses to close a connection
            // with an unfinished backup.
            sqlite3_backup_finish(b);
            // SQLITE_DONE is the only success here; SQLITE_OK would mean that pages remain.
            if (rc != SQLITE_DONE) {
                *error = QString::fromUtf8(sqlite3_errstr(rc));
                if (sqlite3_errcode(src) != SQLITE_OK && sqlite3_errcode(src) != SQLITE_DONE)
                    *error = QString::fromUtf8(sqlite3_errmsg(src));
                ok = false;
            }
        }
    }
    if (ok && sqlite3_close(dst) != SQLITE_OK)
        ok = fail(dst, "cannot finish the copy");
    else if (!ok)
        sqlite3_close(dst);
    sqlite3_close(src);
    // Any failure removes the target, even when the source could not be opened, so callers pass a
    // name that holds nothing worth keeping.
    if (!ok)
        QFile::remove(to);
    return ok;
}

bool Backup(const ConnectionSettings& s, const QString& baseDir, const QString& file, QString* error)
{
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
        // The query lives in this block so that it is gone before its connection is closed.
        QSqlQuery q(QSqlDatabase::database(conn, false));
        if (s.engine == Engine::SQLite) {
            // The integrity check answers with the single row "ok" or with rows describing
            // problems, the first of which becomes the error text.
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

// Keeps the newest backups by the date in the name, not the file time. With 5 matching files and
// keep 3, indexes 0 and 1 go and the loop stops at 2 + 3 = 5. A negative keep counts as 0 and
// removes all matching files.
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

bool EnsureFolder(const QString& folder, const QString& createFailText)
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return true;
    if (ShowMess(QStringLiteral("当前目录") + folder + QStringLiteral(" 不存在，是否创建！"), MessQuestion)
        != MessYes)
        return false;
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        ShowMess(createFailText, MessError);
        return false;
    }
    return true;
}

// An empty result means that nothing is to be written: the folder is unavailable or today's file
// already exists, which limits automatic backups to one a day.
QString AutoBackupFile(DataServices& dm, const QDate& today)
{
    const QString folder = dm.QueryString(QStringLiteral("select F_BakPath from SysInfo")).trimmed();
    if (!EnsureFolder(
            folder, QStringLiteral("目录") + folder + QStringLiteral(" 创建失败,请检测路径是否合法!")))
        return {};
    const QString file = BackupFileName(folder, today);
    return QFileInfo::exists(file) ? QString() : file;
}

} // namespace DatabaseBackup
