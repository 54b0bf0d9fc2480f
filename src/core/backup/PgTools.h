#pragma once

#include "ConnectionSettings.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// PostgreSQL's own dump and restore programs (pg_dump, pg_restore): finding a version that can
// talk to the server, and running them with the connection in their environment. The password
// goes to the child through PGPASSWORD, never through its arguments.
namespace PgTools {

struct Tool
{
    QString program; // full path
    int major = 0; // its PostgreSQL major version
};

// The newest installed copy of a tool (the versioned folders of the PostgreSQL packages first,
// then PATH). An empty program when none is installed.
Tool find(const QString& name);

// The major version of the server the settings reach (e.g. 15); 0 with error when it cannot be
// asked.
int serverMajor(const ConnectionSettings& s, const QString& baseDir, QString* error);

// The tool that can work with a server of serverMajor; empty program and an operator's message
// in error when none is installed or the newest one is older than the server.
Tool forServer(const QString& name, int serverMajor, QString* error);

// The environment that connects a tool to the settings' server (host, port, user, password,
// encryption), on top of this process's own.
QProcessEnvironment environment(const ConnectionSettings& s, const QString& baseDir);

// A connection string holding only the database name, quoted as libpq wants it, so that a
// name can never be read as options.
QString databaseArgument(const QString& database);

// Runs a tool to its end. False with its error output (or why it did not start) in error.
// output, when given, receives its standard output.
bool run(const Tool& tool, const QStringList& args, const QProcessEnvironment& env, QString* error,
    QByteArray* output = nullptr);

} // namespace PgTools
