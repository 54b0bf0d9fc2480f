/*
 * Accepts TLS connections and measures each request while it arrives, ahead of the HTTP server
 * that will read it. incomingConnection counts the connection, lets watch attach its checks,
 * starts the handshake and passes the socket on once it is encrypted. watch follows head and body
 * through a Framing shared by all arrivals on that connection, and judgeHead decides from the
 * finished head whether the body may come. A request over a limit gets a bare refusal, after which
 * the connection closes.
 */
#include "PhoneListener.h"

#include <QPointer>
#include <QSslSocket>
#include <QTimer>

#include <memory>

namespace {

// Where a connection stands in its stream of requests.
struct Framing
{
    QByteArray head; // the headers of the request being read
    qint64 bodyLeft = 0; // bytes of its body still to come
    bool inBody = false;
    bool closed = false;
};

// The body limit of a request, by its path.
qint64 bodyLimit(const QByteArray& requestLine, const PhoneLimits& limits)
{
    // For "POST /api/frame?x=1 HTTP/1.1" the second part up to the question mark is /api/frame. A
    // line without a path falls under the ordinary body limit.
    const QList<QByteArray> parts = requestLine.split(' ');
    const QByteArray path = parts.size() > 1 ? parts[1].split('?').first() : QByteArray();
    return path == "/api/frame" ? limits.frameBytes : limits.requestBytes;
}

// The status a request's headers earn before its body is read; 0 when it may go on. *length
// gets its body's length.
int judgeHead(const QByteArray& head, const PhoneLimits& limits, qint64* length)
{
    *length = 0;
    const QList<QByteArray> lines = head.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "transfer-encoding")
            return 411;
        if (name == "content-length") {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            if (!ok || n < 0)
                return 400;
            *length = n;
        }
    }
    return *length > bodyLimit(lines.value(0).trimmed(), limits) ? 413 : 0;
}

QByteArray refusal(int status)
{
    const char* text = status == 413 ? "Payload Too Large"
        : status == 431              ? "Request Header Fields Too Large"
        : status == 411              ? "Length Required"
                                     : "Bad Request";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + text
        + "\r\nContent-Length: 0\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n";
}

} // namespace

PhoneListener::PhoneListener(const QSslConfiguration& tls, const PhoneLimits& limits, QObject* parent)
    : QTcpServer(parent)
    , m_tls(tls)
    , m_limits(limits)
{
}

void PhoneListener::incomingConnection(qintptr descriptor)
{
    auto* socket = new QSslSocket(this);
    // The socket takes over the descriptor before the connection limit is looked at, so abort has
    // something to close when the limit is reached.
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (m_open >= m_limits.maxConnections) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++m_open;
    // Counted down when the socket is destroyed, so a connection is subtracted once however it
    // ends. Sockets turned away above were not counted and never get here.
    connect(socket, &QObject::destroyed, this, [this] { --m_open; });
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    socket->setSslConfiguration(m_tls);
    watch(socket);
    // A connection that never finishes its handshake is dropped.
    QPointer<QSslSocket> guard(socket);
    QTimer::singleShot(m_limits.handshakeSeconds * 1000, socket, [guard] {
        if (guard && !guard->isEncrypted())
            guard->abort();
    });
    connect(socket, &QSslSocket::encrypted, this, [this, socket] { addPendingConnection(socket); });
    connect(socket, &QSslSocket::sslErrors, socket, [socket] { socket->abort(); });
    socket->startServerEncryption();
}

void PhoneListener::watch(QSslSocket* socket)
{
    auto framing = std::make_shared<Framing>();
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(m_limits.idleSeconds * 1000);
    // Each arrival restarts this timer. disconnectFromHost still sends what is waiting to be
    // written before it closes.
    connect(idle, &QTimer::timeout, socket, [socket] { socket->disconnectFromHost(); });
    idle->start();
    const PhoneLimits limits = m_limits;
    // Connected before the HTTP server takes the socket, so this runs first on every arrival
    // and sees the bytes (peeked, not taken) before the server reads them.
    connect(socket, &QIODevice::readyRead, socket, [socket, framing, idle, limits] {
        if (framing->closed) {
            socket->readAll();
            return;
        }
        idle->start();
        const QByteArray chunk = socket->peek(socket->bytesAvailable());
        qsizetype at = 0;
        int status = 0;
        while (at < chunk.size() && status == 0) {
            if (framing->inBody) {
                // A chunk may hold the end of one body and the start of the next request; only
                // this body's share is skipped and the loop goes on with the rest.
                const qint64 take = qMin<qint64>(framing->bodyLeft, chunk.size() - at);
                framing->bodyLeft -= take;
                at += take;
                if (framing->bodyLeft == 0)
                    framing->inBody = false;
                continue;
            }
            const qsizetype before = framing->head.size();
            // Never grows beyond headerBytes + 4. The end is searched in the joined head, so a
            // blank line split over two arrivals is found.
            framing->head += chunk.mid(at, limits.headerBytes + 4 - before);
            const qsizetype end = framing->head.indexOf("\r\n\r\n");
            if (end < 0) {
                if (framing->head.size() > limits.headerBytes)
                    status = 431;
                at = chunk.size();
                continue;
            }
            // The closing blank line counts towards the limit: with 8192 allowed, an end at 8190
            // makes 8194 and is refused.
            if (end + 4 > limits.headerBytes) {
                status = 431;
                continue;
            }
            // Moves on only by what this chunk gave: with 10 bytes held before and the end at 50,
            // that is 44.
            at += end + 4 - before;
            qint64 length = 0;
            status = judgeHead(framing->head.left(end), limits, &length);
            framing->head.clear();
            framing->bodyLeft = length;
            framing->inBody = length > 0;
        }
        if (status != 0) {
            framing->closed = true;
            // Emptied before the refusal is written, so the HTTP server finds nothing to read of
            // this request.
            socket->readAll();
            socket->write(refusal(status));
            socket->disconnectFromHost();
        }
    });
}
