#pragma once

#include "ConnectionSettings.h"

#include <QDate>
#include <QString>
#include <QStringList>

class DataServices;

// Backup copies of the database and its compaction, on either engine. A SQLite database is
// copied under a read lock while others keep reading; a PostgreSQL
// database is written by pg_dump in its custom format on this machine. Either way the file
// appears under its name only when it is complete.
namespace DatabaseBackup {

// folder + "/dp" + yyyyMMdd + ".back".
QString BackupFileName(const QString& folder, const QDate& date);

// Whether the automatic backup of a schedule runs on a day: 0 never, 1 every time, 2 on
// Mondays, 3 on the first of the month. Unknown modes never run.
bool AutoBackupDue(int mode, const QDate& day);

// Writes a complete backup of the database the settings reach to file (replacing one that is
// there). Nothing is left under any name when it fails; error says why. What a backup or a
// restore killed earlier left behind goes first (RemoveLeftoverParts, DatabaseRestore::
// RemoveLeftovers).
bool Backup(const ConnectionSettings& s, const QString& baseDir, const QString& file, QString* error);

// SQLite: VACUUM, then the integrity check must pass. PostgreSQL: VACUUM ANALYZE. On a
// connection of its own, so the program's open lists do not stand in the way.
bool Compact(const ConnectionSettings& s, const QString& baseDir, QString* error);

// The name a backup is written under until it is complete, by the process processId of this
// machine: beside file, matching no backup pattern, and naming the machine and the process so a
// later backup can tell a killed one's leftover from one still being written.
QString PartFileName(const QString& file, qint64 processId);

// Removes the unfinished backup files (".part") of the folder that no backup is writing any more:
// those of a program of this machine that has ended (its process id is in the name), and those
// of another machine, or of an older version, once untouched for a day. Returns the removed files.
QStringList RemoveLeftoverParts(const QString& folder);

// Keeps the newest `keep` backup files of the folder (by the date in their names) and removes
// the others; files of other names are never touched. Returns the removed files.
QStringList PruneBackups(const QString& folder, int keep);

// The file the automatic backup writes today: in the folder of SysInfo.F_BakPath, asking before
// it creates a missing folder. Empty when nothing is to be written (the folder is not there, or
// today's file is, since at most one automatic backup is made a day).
QString AutoBackupFile(DataServices& dm, const QDate& today);

// Copies the SQLite database in file `from` into a new file `to` inside one read transaction, so
// the copy is one state of the database while others keep working (their writes wait for it).
// `to` must not exist. On failure error gets the reason and `to` is removed.
bool CopySqlite(const QString& from, const QString& to, QString* error);

// "没有指定备份目录，请先输入或选择备份目录！"
const QString& NoFolderText();
// Makes sure the backup folder exists: asks "当前目录…不存在，是否创建！" and creates it with its
// parents; createFailText is shown when that fails. An empty folder is not asked about: the
// operator is told that none is given (NoFolderText(), a warning). False when the folder is not there.
bool EnsureFolder(const QString& folder, const QString& createFailText);

} // namespace DatabaseBackup
