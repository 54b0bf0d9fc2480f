#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QSslSocket>

#include <memory>

// A phone as the tests and the benchmark see it: one keep-alive TLS connection to the server
// that trusts nothing but the server's own certificate (pinned as the only CA), and a plain
// HTTP/1.1 exchange on it, so a test can also send what no browser would. Blocking: the server
// runs on a thread of its own.
class PhoneTestClient
{
public:
    struct Response
    {
        int status = 0; // 0: no answer (connection closed or timed out)
        QByteArray head;
        QByteArray body;
        QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
        QByteArray header(const QByteArray& name) const
        {
            for (const QByteArray& line : head.split('\n')) {
                const int colon = line.indexOf(':');
                if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                    return line.mid(colon + 1).trimmed();
            }
            return {};
        }
    };

    PhoneTestClient(
        quint16 port, const QSslCertificate& pinned, const QString& host = QStringLiteral("127.0.0.1"))
        : m_port(port)
        , m_pinned(pinned)
        , m_host(host)
    {
    }

    // Connects (again); false when the handshake fails, which it does for any other certificate.
    bool connect()
    {
        m_socket = std::make_unique<QSslSocket>();
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.setCaCertificates({m_pinned});
        c.setPeerVerifyMode(QSslSocket::VerifyPeer);
        m_socket->setSslConfiguration(c);
        m_socket->connectToHostEncrypted(m_host, m_port);
        return m_socket->waitForEncrypted(10000);
    }
    QSslSocket* socket() { return m_socket.get(); }

    Response send(const QByteArray& method, const QByteArray& path, const QByteArray& body = {},
        const QByteArray& token = {}, const QByteArray& type = "application/json")
    {
        QByteArray r = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        if (!token.isEmpty())
            r += "Authorization: Bearer " + token + "\r\n";
        if (!body.isEmpty() || method == "POST")
            r += "Content-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
        return raw(r + "\r\n" + body);
    }
    Response post(const QByteArray& path, const QJsonObject& o, const QByteArray& token = {})
    {
        return send("POST", path, QJsonDocument(o).toJson(QJsonDocument::Compact), token);
    }

    // Sends bytes as they are and reads one answer.
    Response raw(const QByteArray& bytes)
    {
        Response out;
        if ((!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) && !connect())
            return out;
        m_socket->write(bytes);
        // A refused request is answered and its connection closed while it is still being sent.
        if (!m_socket->waitForBytesWritten(10000) && m_socket->state() != QAbstractSocket::ConnectedState
            && m_socket->bytesAvailable() == 0)
            return out;
        QByteArray in;
        QElapsedTimer clock;
        clock.start();
        qsizetype headEnd = -1;
        qint64 length = 0;
        while (clock.elapsed() < 10000) {
            in += m_socket->readAll();
            if (headEnd < 0 && (headEnd = in.indexOf("\r\n\r\n")) >= 0) {
                out.head = in.left(headEnd);
                out.status = out.head.mid(9, 3).toInt();
                length = out.header("Content-Length").toLongLong();
            }
            if (headEnd >= 0 && in.size() >= headEnd + 4 + length) {
                out.body = in.mid(headEnd + 4, length);
                return out;
            }
            if (m_socket->state() != QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0)
                break;
            m_socket->waitForReadyRead(200);
        }
        out.status = headEnd >= 0 ? out.status : 0;
        return out;
    }

private:
    quint16 m_port;
    QSslCertificate m_pinned;
    QString m_host;
    std::unique_ptr<QSslSocket> m_socket;
};
