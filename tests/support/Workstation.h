#pragma once

#include "DataServices.h"
#include "DbConnection.h"
#include "TestDb.h"

#include <QUuid>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

// A connection of its own to the test's database, closed when it goes.
class Workstation
{
public:
    explicit Workstation(const TestDb& t)
        : m_name(QStringLiteral("qx_ws_") + QUuid::createUuid().toString(QUuid::Id128).left(12))
    {
        QString err;
        m_ok = DbConnection::open(t.settings(), t.dir(), m_name, DbConnection::Need::Existing, &err);
        m_error = err.toStdString();
        // Built even when opening failed, so ok() has to be checked before dm() is used.
        m_dm = DataServices(QSqlDatabase::database(m_name, false), t.dialect());
    }
    ~Workstation()
    {
        // Drops the handle held by the services before the connection under it is closed.
        m_dm.attach(QSqlDatabase(), m_dm.dialect());
        DbConnection::close(m_name);
    }
    bool ok() const { return m_ok; }
    const std::string& error() const { return m_error; }
    DataServices& dm() { return m_dm; }

private:
    QString m_name;
    bool m_ok = false;
    std::string m_error;
    DataServices m_dm;
};

// Runs work on a connection of its own in another thread (a connection belongs to the thread
// that opened it): the second workstation of a test whose one side must wait for the other's
// transaction.
class OtherWorkstation
{
public:
    OtherWorkstation(const TestDb& t, std::function<void(DataServices&)> work)
        : m_thread([&t, work = std::move(work), this] {
            Workstation ws(t);
            m_opened = ws.ok();
            if (ws.ok())
                work(ws.dm());
            m_done = true;
        })
    {
    }
    ~OtherWorkstation()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    void join() { m_thread.join(); }
    bool opened() const { return m_opened; }
    bool done() const { return m_done; }

private:
    std::atomic<bool> m_opened {false};
    std::atomic<bool> m_done {false};
    std::thread m_thread;
};
