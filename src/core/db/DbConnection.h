#pragma once

#include "ConnectionSettings.h"

#include <QSqlDatabase>
#include <QString>

// Opening the one database connection from the [DBconn] settings.
namespace DbConnection {

enum class Need {
    Existing, // the database must exist and hold this program's tables (the program)
    Server, // the server must be reachable; the database may be missing (the setup tool)
};

// Opens a connection under the given Qt connection name. With Need::Existing a missing SQLite
// file, a PostgreSQL catalogue that does not exist, an unreadable or foreign file all fail: the
// program never creates a database. error gets the driver's text; when the encryption settings
// could not be met, after a line that tells the operator what to do (PgSsl::explainFailure).
bool open(const ConnectionSettings& settings, const QString& baseDir, const QString& connectionName,
    Need need, QString* error);

// Closes and forgets a connection opened by open().
void close(const QString& connectionName);

// PostgreSQL: creates the catalogue when the server lacks it (connecting to its maintenance
// database). SQLite: creates the folder of the file. Returns false with the server's reason.
bool createDatabase(const ConnectionSettings& settings, const QString& baseDir, QString* error);

// A catalogue name the setup tool accepts for PostgreSQL: letters, digits, '_' and '-'.
bool isSafeCatalogueName(const QString& name);

} // namespace DbConnection
