#pragma once

#include "ConnectionSettings.h"
#include "DataServices.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <memory>
#include <vector>

// The engines the database tests run on: SQLite always, PostgreSQL when QUORVEX_TEST_PG names
// a server (host:port, with QUORVEX_TEST_PG_USER and QUORVEX_TEST_PG_PASSWORD).
std::vector<Engine> TestEngines();
std::string EngineName(Engine e);
// Drops the per-process template database; the test entry calls it at the end.
void DropTestTemplates();
// Connection settings of the test server (the catalogue left empty).
ConnectionSettings PgTestSettings();

// A fresh database for one test: a SQLite file in a temporary folder, or a new PostgreSQL
// catalogue that is dropped afterwards. With schema, it holds the tables and seed rows.
class TestDb
{
public:
    enum class Content { Empty, Schema };
    explicit TestDb(Engine engine, Content content = Content::Schema);
    ~TestDb();

    bool ok() const { return m_ok; }
    const QString& error() const { return m_error; }
    Engine engine() const { return m_settings.engine; }
    Dialect dialect() const { return Dialect(m_settings.engine); }
    QSqlDatabase db() const;
    DataServices& dm() { return *m_dm; }
    // Settings that reach this database, relative to dir() for SQLite.
    const ConnectionSettings& settings() const { return m_settings; }
    // A temporary folder standing for the program's folder.
    QString dir() const { return m_dir.path(); }
    // Closes the test's own connection (to test opening it elsewhere).
    void closeConnection();

private:
    bool m_ok = false;
    QString m_error;
    QTemporaryDir m_dir;
    ConnectionSettings m_settings;
    QString m_connection;
    std::unique_ptr<DataServices> m_dm;
};
