/*
 * Opens and closes named connections to SQLite or PostgreSQL, and prepares the place for a new
 * database. open() drops any earlier connection of the same name, leaves the engine's own steps to
 * openNamed() and cleans up when they fail. createDatabase() works apart from that, for PostgreSQL
 * over a temporary connection to the server's postgres catalogue. Both PostgreSQL paths take their
 * host, login and encryption settings from configure().
 */
#include "DbConnection.h"

#include "SchemaManager.h"
#include "SqliteBusyWait.h"
#include "SqliteTextFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace DbConnection {

namespace {

// Only sets the parameters; the caller opens the connection. The catalogue is an argument of its
// own because createDatabase() must connect to a different one than the settings name.
bool configure(QSqlDatabase& db, const ConnectionSettings& s, const QString& baseDir,
    const QString& catalogue, QString* why)
{
    QString ssl;
    if (!PgSsl::connectOptions(s.sslMode, s.sslRootCertFile(baseDir), &ssl, why))
        return false;
    db.setHostName(s.host());
    db.setPort(s.port);
    db.setDatabaseName(catalogue);
    db.setUserName(s.user);
    db.setPassword(s.password);
    // The timeout is in seconds. The semicolon separates it from the encryption options that
    // follow.
    db.setConnectOptions(QStringLiteral("connect_timeout=5;") + ssl);
    return true;
}

// The driver's text of a failed connection, led by what to do when the encryption settings
// could not be met.
QString openFailure(const QSqlDatabase& db)
{
    const QString text = db.lastError().text();
    const QString explanation = PgSsl::explainFailure(text);
    return explanation.isEmpty() ? text : explanation + QLatin1Char('\n') + text;
}

} // namespace

bool isSafeCatalogueName(const QString& name)
{
    // One leading character plus up to 62 more gives at most 63, PostgreSQL's usual limit for a
    // name in bytes. "assets-2" passes, "-assets" does not.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_\\-]{0,62}$"));
    return re.match(name).hasMatch();
}

namespace {

// On failure the connection may stay registered, even open; open() removes it once the local
// handle here is gone. why must not be null.
bool openNamed(const ConnectionSettings& s, const QString& baseDir, const QString& connectionName, Need need,
    QString* why)
{
    const Dialect dialect(s.engine);
    QSqlDatabase db = QSqlDatabase::addDatabase(dialect.qtDriver(), connectionName);
    if (!db.isValid()) {
        *why = QStringLiteral("the %1 driver is not installed").arg(dialect.qtDriver());
        return false;
    }
    if (dialect.isSQLite()) {
        const QString file = s.sqliteFile(baseDir);
        // SQLite would create a missing file on opening, so its absence has to be noticed first.
        // With Need::Server that creation is allowed.
        if (need == Need::Existing && !QFileInfo(file).isFile()) {
            *why = QStringLiteral("database file %1 does not exist").arg(file);
            return false;
        }
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SqliteBusyWait::TimeoutMs));
        if (!db.open()) {
            *why = db.lastError().text();
            return false;
        }
        // Opening never reads the file; the first statement tells a database from anything else.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("select count(*) from sqlite_master"))) {
            *why = probe.lastError().text();
            return false;
        }
        // Ends the read that the count began before the connection is set up further.
        probe.finish();
        if (!SqliteTextFunctions::install(db, why))
            return false;
        SqliteBusyWait::install(db);
        probe.exec(QStringLiteral("pragma cache_size = -65536"));
        probe.exec(QStringLiteral("pragma temp_store = memory"));
    } else {
        if (!configure(db, s, baseDir, s.database.trimmed(), why))
            return false;
        if (!db.open()) {
            *why = openFailure(db);
            return false;
        }
    }
    // A negative version refuses the database only under Need::Existing; under Need::Server it
    // passes.
    if (need == Need::Existing && SchemaManager(db, dialect).version() < 0) {
        *why = QStringLiteral("the database holds no asset register");
        return false;
    }
    return true;
}

} // namespace

bool open(const ConnectionSettings& s, const QString& baseDir, const QString& connectionName, Need need,
    QString* error)
{
    // Qt keeps connections by name, so an earlier one is removed before the name is used again.
    close(connectionName);
    QString why;
    bool ok = false;
    if (s.database.trimmed().isEmpty())
        why = QStringLiteral("no database name");
    else
        ok = openNamed(s, baseDir, connectionName, need, &why);
    if (!ok) {
        if (error)
            *error = why;
        close(connectionName);
    }
    return ok;
}

void close(const QString& connectionName)
{
    // An unknown name is no error: open() calls this before the first connection, and after
    // failures that registered none, such as an empty database name.
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        // The false keeps Qt from opening a closed connection merely to look it up.
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

bool createDatabase(const ConnectionSettings& s, const QString& baseDir, QString* error)
{
    if (s.engine == Engine::SQLite) {
        const QString file = s.sqliteFile(baseDir);
        if (file.isEmpty()) {
            if (error)
                *error = QStringLiteral("no database name");
            return false;
        }
        // Succeeds as well when the folder is already there. The file itself is not made here.
        if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
            if (error)
                *error = QStringLiteral("cannot create the folder of %1").arg(file);
            return false;
        }
        return true;
    }
    const QString catalogue = s.database.trimmed();
    if (!isSafeCatalogueName(catalogue)) {
        if (error)
            *error = QStringLiteral("a database name may hold letters, digits, '_' and '-' only");
        return false;
    }
    // A random name keeps this short-lived connection from replacing one in use.
    const QString conn = QStringLiteral("qx_create_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
        QString why;
        if (!configure(db, s, baseDir, QStringLiteral("postgres"), &why)) {
            if (error)
                *error = why;
        } else if (!db.open()) {
            if (error)
                *error = openFailure(db);
        } else {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select count(*) from pg_database where datname = :n"));
            q.bindValue(QStringLiteral(":n"), catalogue);
            // A catalogue that already exists counts as success. When the lookup itself fails,
            // creation is still tried, and its error is the one reported.
            if (q.exec() && q.next() && q.value(0).toInt() > 0) {
                ok = true;
            } else {
                // The name was checked above; it is still quoted as an identifier.
                QString quoted = catalogue;
                quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
                QSqlQuery c(db);
                // PostgreSQL accepts an encoding that differs from the template's only with
                // template0. The name is put into the text because an identifier cannot be a bound
                // parameter.
                ok = c.exec(
                    QStringLiteral("create database \"%1\" encoding 'UTF8' template template0").arg(quoted));
                if (!ok && error)
                    *error = c.lastError().text();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

} // namespace DbConnection
