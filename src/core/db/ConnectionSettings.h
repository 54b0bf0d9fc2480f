#pragma once

#include "Dialect.h"
#include "PgSsl.h"

#include <QString>

class IniFile;

// The [DBconn] section of Config.ini: which engine, where the database is and how to log in.
struct ConnectionSettings
{
    Engine engine = Engine::SQLite;
    QString server = QStringLiteral("(Local)");
    int port = 5432;
    // Kept exactly as read, blanks included; only the emptiness test trims it.
    QString database = QStringLiteral("Tervanix");
    QString user = QStringLiteral("sa");
    QString password; // plain text
    // PostgreSQL only: how the connection is encrypted, and the root certificate the verifying
    // modes check the server's certificate against (empty: libpq's own default file).
    SslMode sslMode = SslMode::Prefer;
    QString sslRootCert;
    // StatementTimeout: seconds the program's connection lets a statement run (or wait for
    // another workstation's lock) before giving it up with a message; 0 waits without end.
    int statementTimeout = 30;

    // Reads the section. Returns false (and keeps the defaults for what it could not read)
    // when the file exists but cannot be read, or a value is not understood.
    static bool read(const IniFile& ini, ConnectionSettings* out, QString* error = nullptr);
    // Writes the section, the password scrambled. Returns false when the file cannot be written,
    // and writes nothing when the root certificate path is one read() would refuse.
    bool write(IniFile& ini) const;

    // The SQLite database file: Database relative to baseDir, ".db" added when it has no
    // extension.
    QString sqliteFile(const QString& baseDir) const;
    // The root certificate file, a relative path taken from baseDir; empty when none is set.
    QString sslRootCertFile(const QString& baseDir) const;
    // The host to connect to: "(Local)", "." and empty mean this machine.
    QString host() const;
};
