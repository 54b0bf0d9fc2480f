#pragma once

#include "PhoneServer.h"

#include <QObject>

class QThread;

// The desktop's handle on the phones' server: starts it on a thread of its own, keeps what it
// last reported (the pairing address for the QR code, the phones), ends a phone, and stops it.
// Everything here runs on the GUI thread; the server's work never does.
class PhoneService : public QObject
{
    Q_OBJECT
public:
    explicit PhoneService(QObject* parent = nullptr);
    ~PhoneService() override;

    // Starts listening as options say; false with the reason (nothing left running).
    bool start(const PhoneServerOptions& options, QString* why);
    // Ends every session and the pairing token and stops the server. Safe when not running.
    void stop();
    bool running() const { return m_server != nullptr; }

    quint16 port() const { return m_port; }
    const QSslCertificate& certificate() const { return m_certificate; }
    // https://ADDR:PORT/#p=TOKEN, changing after each pairing; empty when not running.
    const QString& pairUrl() const { return m_status.pairUrl; }
    const QList<PhoneClientInfo>& clients() const { return m_status.clients; }
    void endClient(int id);

    // The machine's IPv4 addresses a phone on the local network could reach (not loopback),
    // private ranges first.
    static QList<QHostAddress> LanAddresses();
    // The folder of the installation's certificate: "phone" in the operator's data folder.
    static QString CertificateFolder();

Q_SIGNALS:
    void changed();

private:
    QThread* m_thread = nullptr;
    QObject* m_home = nullptr; // lives on the thread: runs the calls made there
    PhoneServer* m_server = nullptr;
    quint16 m_port = 0;
    QSslCertificate m_certificate;
    PhoneStatus m_status;
};
