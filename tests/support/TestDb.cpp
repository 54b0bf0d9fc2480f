/*
 * Supplies each test with a database of its own and removes it afterwards. The schema is built
 * once per engine into a template, and a test gets a copy: a copied file for SQLite, a "create
 * database ... template" for PostgreSQL. Server databases are created and dropped over short-lived
 * connections to the maintenance database. Failures are not thrown but kept as an error text for
 * the test to check.
 */
#include "TestDb.h"

#include "DbConnection.h"
#include "SchemaManager.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

QString uniqueName(const QString& prefix)
{
    // Id128 writes the UUID as hex digits without braces or dashes, so with a prefix that starts
    // with a letter the name can stand unquoted in SQL.
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

// Runs a statement on the server's maintenance database.
bool pgAdmin(const QString& sql, QString* error)
{
    ConnectionSettings s = PgTestSettings();
    s.database = QStringLiteral("postgres");
    const QString conn = uniqueName(QStringLiteral("qx_admin_"));
    bool ok = DbConnection::open(s, QString(), conn, DbConnection::Need::Server, error);
    if (ok) {
        // The query lives only in this block: it has to be gone before the connection is closed
        // below, as Qt warns about connections removed while in use.
        QSqlQuery q(QSqlDatabase::database(conn, false));
        ok = q.exec(sql);
        if (!ok && error)
            *error = q.lastError().text();
    }
    DbConnection::close(conn);
    return ok;
}

// One database with the schema per test process, copied for each test: creating the schema
// and its seed rows every time would dominate the run.
QString sqliteTemplate, pgTemplate;

QString templateFor(Engine engine, QString* error)
{
    // Static, so the folder with the SQLite template lasts until the process ends.
    static QTemporaryDir templateDir;
    QString& cached = engine == Engine::SQLite ? sqliteTemplate : pgTemplate;
    // Only a finished template is remembered. After a failure the name stays empty and the next
    // call tries again.
    if (!cached.isEmpty())
        return cached;
    ConnectionSettings s;
    QString dir;
    if (engine == Engine::SQLite) {
        s.engine = Engine::SQLite;
        s.database = QStringLiteral("template.db");
        dir = templateDir.path();
    } else {
        s = PgTestSettings();
        s.database = uniqueName(QStringLiteral("qx_tpl_"));
        if (!pgAdmin(QStringLiteral("create database %1").arg(s.database), error))
            return {};
    }
    const QString conn = uniqueName(QStringLiteral("qx_tpl_"));
    bool ok = DbConnection::open(s, dir, conn, DbConnection::Need::Server, error);
    if (ok) {
        SchemaManager schema(QSqlDatabase::database(conn, false), Dialect(engine));
        ok = schema.upgrade(error);
    }
    // Closed before anyone copies it: PostgreSQL refuses to use a database as a template while
    // other sessions are connected to it.
    DbConnection::close(conn);
    if (!ok)
        return {};
    cached = engine == Engine::SQLite ? s.sqliteFile(dir) : s.database;
    return cached;
}

} // namespace

void DropTestTemplates()
{
    if (!pgTemplate.isEmpty())
        pgAdmin(QStringLiteral("drop database if exists %1 with (force)").arg(pgTemplate), nullptr);
    // With the name gone, a second call does nothing.
    pgTemplate.clear();
}

bool PgConfigured()
{
    return !qEnvironmentVariableIsEmpty("QUORVEX_TEST_PG");
}

std::string EngineName(Engine e)
{
    return e == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

ConnectionSettings PgTestSettings()
{
    ConnectionSettings s;
    s.engine = Engine::PostgreSQL;
    // "db1:5433" gives server db1 and port 5433; "db1" alone falls back to port 5432.
    const QStringList hp = qEnvironmentVariable("QUORVEX_TEST_PG").split(QLatin1Char(':'));
    s.server = hp.value(0);
    s.port = hp.value(1, QStringLiteral("5432")).toInt();
    s.user = qEnvironmentVariable("QUORVEX_TEST_PG_USER", QStringLiteral("sa"));
    s.password = qEnvironmentVariable("QUORVEX_TEST_PG_PASSWORD");
    s.database.clear();
    return s;
}

// Each early return leaves m_ok false and m_dm null, so ok() must be checked before dm() is used.
TestDb::TestDb(Engine engine, Content content)
{
    m_connection = uniqueName(QStringLiteral("qx_test_"));
    if (engine == Engine::SQLite) {
        m_settings.engine = Engine::SQLite;
        m_settings.database = QStringLiteral("Tervanix");
        if (content == Content::Schema) {
            const QString tpl = templateFor(engine, &m_error);
            // The copy goes to the very path that the settings resolve to, so the open at the end
            // finds the filled file.
            if (tpl.isEmpty() || !QFile::copy(tpl, m_settings.sqliteFile(dir()))) {
                m_error = QStringLiteral("template: ") + m_error;
                return;
            }
        }
    } else {
        if (!PgConfigured()) {
            m_error = QStringLiteral("no PostgreSQL server for the tests");
            return;
        }
        m_settings = PgTestSettings();
        m_settings.database = uniqueName(QStringLiteral("qx_t_"));
        QString sql = QStringLiteral("create database ") + m_settings.database;
        if (content == Content::Schema) {
            const QString tpl = templateFor(engine, &m_error);
            if (tpl.isEmpty())
                return;
            sql += QStringLiteral(" template ") + tpl;
        }
        if (!pgAdmin(sql, &m_error))
            return;
    }
    m_ok = DbConnection::open(m_settings, dir(), m_connection, DbConnection::Need::Server, &m_error);
    m_dm = std::make_unique<DataServices>(db(), dialect());
}

QSqlDatabase TestDb::db() const
{
    // False keeps Qt from opening a closed connection behind the test's back.
    return QSqlDatabase::database(m_connection, false);
}

void TestDb::closeConnection()
{
    // The services give up their handle first, so that the connection is no longer in use when it
    // is closed.
    m_dm->attach(QSqlDatabase(), dialect());
    DbConnection::close(m_connection);
}

TestDb::~TestDb()
{
    // Services, connection, database: each step lets go of the next. The SQLite file needs no
    // step, since it goes with the temporary folder.
    m_dm.reset();
    DbConnection::close(m_connection);
    if (m_settings.engine == Engine::PostgreSQL && !m_settings.database.isEmpty())
        pgAdmin(QStringLiteral("drop database if exists %1 with (force)").arg(m_settings.database), nullptr);
}
