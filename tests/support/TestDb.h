#pragma once

#include "ConnectionSettings.h"
#include "DataServices.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The database tests run on SQLite and on PostgreSQL; the PostgreSQL cases need a server named
// by QUORVEX_TEST_PG (host:port, with QUORVEX_TEST_PG_USER and QUORVEX_TEST_PG_PASSWORD) and are
// skipped without one.
bool PgConfigured();

// Test names and messages show the engine by name.
inline void PrintTo(Engine e, std::ostream* os)
{
    *os << (e == Engine::SQLite ? "SQLite" : "PostgreSQL");
}

// Base of the tests that run once per engine.
class EngineTest : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Engine::PostgreSQL && !PgConfigured())
            GTEST_SKIP() << "QUORVEX_TEST_PG names no PostgreSQL server";
    }
};

#define QX_INSTANTIATE_ENGINES(Suite)                                                                        \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),          \
        [](const auto& info) { return EngineName(info.param); })

// Suites about what only PostgreSQL has (extensions, plans) run on it alone.
#define QX_INSTANTIATE_POSTGRESQL(Suite)                                                                     \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(Engine::PostgreSQL),                          \
        [](const auto& info) { return EngineName(info.param); })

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

// A per-engine test with a fresh database holding the schema and the delivered rows.
class DbTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(t.ok()) << t.error().toStdString();
    }
    TestDb t {GetParam()};
};
