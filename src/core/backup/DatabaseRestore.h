#pragma once

#include "AuditChain.h"
#include "ConnectionSettings.h"

#include <QLockFile>
#include <QSqlDatabase>
#include <QString>

#include <memory>

// Replaces the live database with a backup file, so that afterwards it is either the old
// database or the new one, never a mix.
//
// check() looks at the file first and touches nothing live: on SQLite it copies the file beside
// the live database and checks that copy (a SQLite database, this program's tables, a version we
// can upgrade, integrity); on PostgreSQL it reads the archive's table of contents. replace() then
// swaps: SQLite writes the checked copy into the live file in one transaction of it (keeping a
// copy of the old database as a safety copy until finish()), so that other workstations'
// connections read the restored database with their next statement; PostgreSQL ends the other sessions of the
// database and runs pg_restore in one transaction, which the server rolls back whole if anything fails or the
// program dies. The caller closes its own connection before replace() and opens it again afterwards.
class DatabaseRestore
{
public:
    DatabaseRestore(const ConnectionSettings& settings, const QString& baseDir);
    ~DatabaseRestore();

    DatabaseRestore(const DatabaseRestore&) = delete;
    DatabaseRestore& operator=(const DatabaseRestore&) = delete;

    // False with the reason, for the operator, when the file is not a backup this program can
    // restore. The live database is untouched either way.
    bool check(const QString& backupFile, QString* error);
    // Replaces the live database with the checked backup. False with the reason; the live
    // database is then the old one. inUse is set when other users kept it from happening.
    bool replace(QString* error, bool* inUse = nullptr);
    // Who restores (the writer of the program's own connection). The restored database's audit
    // trail ends in one row written as this writer: the backup file's name and the counts of the
    // database before and of the backup. On SQLite the row is in the file that replaces the live
    // one, so there is no restore without it; on PostgreSQL it follows pg_restore's transaction,
    // and replace() fails, telling that the backup was restored, when it cannot be written.
    void setWriter(const AuditChain::Writer& writer) { m_writer = writer; }
    // The program has reconnected: the safety copy of the old SQLite file goes.
    void finish();
    // The program could not reconnect: the old SQLite file is put back.
    bool putBack(QString* error);

    // PostgreSQL: the stamp a restore leaves on the database (a setting of the database, which
    // sessions opened afterwards see), so that a workstation whose session the restore ended
    // can tell the operator so. Empty before the first restore and on SQLite.
    static QString RestoreStamp(const QSqlDatabase& db);
    // What a restore of the SQLite database killed half-way left beside it (the checked copy and
    // the safety copy of the old database; the live file itself is whole either way, its journal
    // puts it right) is removed, unless a restore is running. Run at the start of the program and
    // before a backup. Returns the removed files.
    static QStringList RemoveLeftovers(const ConnectionSettings& settings, const QString& baseDir);

    // The schema version found in the checked file.
    int backupVersion() const { return m_version; }

private:
    bool checkSqlite(const QString& backupFile, QString* error);
    bool checkPostgres(const QString& backupFile, QString* error);
    bool replaceSqlite(QString* error, bool* inUse);
    bool replacePostgres(QString* error, bool* inUse);
    bool upgradeSqliteStage(QString* error);
    bool writeSummary(const ConnectionSettings& target, QString* error);
    QString liveFile() const;
    QString stageFile() const;
    QString safetyFile() const;
    static QString lockFile(const QString& live);

    ConnectionSettings m_settings;
    QString m_baseDir;
    QString m_backup;
    bool m_checked = false;
    bool m_replaced = false;
    int m_version = -1;
    AuditChain::Writer m_writer;
    QString m_before; // the counts of the database replaced, empty when it could not be read
    // Held from the check to the end of the restore: while it is, the files beside the live one
    // are in use and no clean-up touches them.
    std::unique_ptr<QLockFile> m_lock;
};
