#pragma once

#include <QSslConfiguration>
#include <QTcpServer>

class QSslSocket;

// How much a phone may send and how often. The defaults fit a person scanning labels; the
// benchmark raises the rates to drive the server as hard as it can.
struct PhoneLimits
{
    int headerBytes = 8 * 1024; // request line and headers together
    int requestBytes = 16 * 1024; // a body, except a frame's
    int frameBytes = 2 * 1024 * 1024; // the body of /api/frame
    double sessionRate = 20; // requests per second a paired phone may keep up
    int sessionBurst = 60;
    double addressRate = 5; // requests per second of one address without a session
    int addressBurst = 30;
    int maxConnections = 64;
    int handshakeSeconds = 10;
    int idleSeconds = 120;
    // A lost database is tried again at most this often (each phone sends its scans again).
    int reconnectMs = 3000;
    // A frame's decoding (in a process of its own) is given up after this long.
    int frameDecodeMs = 2000;
};

// The TLS listener in front of the phones' HTTP server: it finishes each handshake before the
// connection reaches the server, and it frames the requests as they arrive, so a request whose
// headers or body exceed the limits is answered (431, 413; 411 for a chunked body, which no
// phone page sends) and its connection closed before the rest of it is ever buffered.
class PhoneListener : public QTcpServer
{
    Q_OBJECT
public:
    PhoneListener(const QSslConfiguration& tls, const PhoneLimits& limits, QObject* parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void watch(QSslSocket* socket);

    QSslConfiguration m_tls;
    PhoneLimits m_limits;
    int m_open = 0;
};
