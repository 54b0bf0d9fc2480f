/*
 * Runs a PhoneServer on a worker thread and keeps its last reported status for the thread that
 * owns this object. Calls into the server go through blocking queued invocations, so the caller
 * waits until each has finished. Status comes back the other way as a queued signal, which leaves
 * the server free to carry on. A failed start is torn down by the same stop() that ends a running
 * server.
 */
#include "PhoneService.h"

#include "AppPaths.h"

#include <QNetworkInterface>
#include <QThread>

PhoneService::PhoneService(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<PhoneStatus>();
}

PhoneService::~PhoneService()
{
    stop();
}

bool PhoneService::start(const PhoneServerOptions& options, QString* why)
{
    stop();
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("phone server"));
    m_thread->start();
    m_home = new QObject;
    m_home->moveToThread(m_thread);
    // The lambda may capture locals by reference because the blocking call returns only after it
    // has run. Called from the server's own thread, it would deadlock.
    bool ok = false;
    // The server is made on its thread, so its sockets, timers and connection belong there.
    QMetaObject::invokeMethod(
        m_home,
        [&] {
            m_server = new PhoneServer(options);
            connect(
                m_server, &PhoneServer::statusChanged, this,
                [this](const PhoneStatus& s) {
                    // A status queued before stop() can arrive after it; without this test it
                    // would bring back the old pairing address and phone list.
                    if (!m_server)
                        return;
                    m_status = s;
                    Q_EMIT changed();
                },
                Qt::QueuedConnection);
            ok = m_server->start(why, &m_port);
            if (!ok) {
                delete m_server;
                m_server = nullptr;
            }
        },
        Qt::BlockingQueuedConnection);
    if (!ok) {
        stop();
        return false;
    }
    m_certificate = options.identity.certificate;
    return true;
}

void PhoneService::stop()
{
    if (!m_thread)
        return;
    // The server and m_home are deleted on the thread they live on, while its event loop still
    // runs; quit() comes after that.
    QMetaObject::invokeMethod(
        m_home,
        [this] {
            delete m_server;
            m_server = nullptr;
            delete m_home;
            m_home = nullptr;
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_port = 0;
    m_status = PhoneStatus();
    Q_EMIT changed();
}

void PhoneService::endClient(int id)
{
    if (!m_server)
        return;
    PhoneServer* server = m_server;
    QMetaObject::invokeMethod(
        server, [server, id] { server->endClient(id); }, Qt::BlockingQueuedConnection);
}

QList<QHostAddress> PhoneService::LanAddresses()
{
    QList<QHostAddress> privateOnes;
    QList<QHostAddress> others;
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : nic.addressEntries()) {
            const QHostAddress a = e.ip();
            if (a.protocol() != QAbstractSocket::IPv4Protocol || a.isLoopback() || a.isLinkLocal())
                continue;
            const bool isPrivate = a.isInSubnet(QHostAddress(QStringLiteral("10.0.0.0")), 8)
                || a.isInSubnet(QHostAddress(QStringLiteral("172.16.0.0")), 12)
                || a.isInSubnet(QHostAddress(QStringLiteral("192.168.0.0")), 16);
            (isPrivate ? privateOnes : others) << a;
        }
    }
    return privateOnes + others;
}

QString PhoneService::CertificateFolder()
{
    return AppPaths::current().dataDir() + QStringLiteral("/phone");
}
