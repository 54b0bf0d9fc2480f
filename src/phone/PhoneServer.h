#pragma once

#include "DataServices.h"
#include "FrameDecoder.h"
#include "OperState.h"
#include "PhoneCertificate.h"
#include "PhoneListener.h"
#include "StocktakeScan.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QHttpServerResponder;

// Opens a database connection under the Qt connection name given, on the calling thread, as the
// workstation's own is opened; false with the reason.
using PhoneDatabaseOpener = std::function<bool(const QString& connectionName, QString* why)>;

// What the phones' server is started with.
struct PhoneServerOptions
{
    int stocktakeId = 0;
    OperState oper; // the operator logged in at the workstation: the phones act as him
    QHostAddress address; // the one address listened on
    quint16 port = 0; // 0: any free port
    PhoneIdentity identity;
    PhoneDatabaseOpener open;
    Dialect dialect;
    PhoneLimits limits;
    QString frameDecoder; // the frame decoder's path; empty: quorvex-framedecode beside the program
};

// One paired phone as the desktop lists it.
struct PhoneClientInfo
{
    int id = 0;
    QString address;
    QString device;
    QDateTime since;
    int scans = 0;
};

// What the desktop shows of a running server.
struct PhoneStatus
{
    QString pairUrl; // https://ADDR:PORT/#p=TOKEN, for the QR code
    QList<PhoneClientInfo> clients;
};
Q_DECLARE_METATYPE(PhoneStatus)

// The phones' HTTPS server: serves the page from the program's resources and the JSON interface
// the page uses, on a connection of its own to the database, acting as the workstation's
// operator. It lives on a thread of its own (PhoneService starts it), so the scans of twenty
// phones neither wait for the window nor make it wait. A phone reaches nothing but this one
// stocktake's places and state and its own scans; every other path is 404.
class PhoneServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    explicit PhoneServer(const PhoneServerOptions& options);
    ~PhoneServer() override;

    // Opens the database connection and listens; false with the reason (on this object's
    // thread).
    bool start(QString* why, quint16* port);
    // Ends every session and the pairing token, stops listening and closes the connection.
    void stop();
    // Ends one phone's session: its token answers 403 from now on.
    void endClient(int id);

Q_SIGNALS:
    // The pairing token or the list of phones changed (sent at most a few times a second).
    void statusChanged(const PhoneStatus& status);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Bucket
    {
        double tokens = 0;
        QElapsedTimer since;
        bool take(double rate, int burst);
    };
    struct Client
    {
        int id = 0;
        QByteArray token;
        QHostAddress address;
        QString device;
        QDateTime since;
        int scans = 0;
        Bucket bucket;
        QHash<QString, QJsonObject> answers; // by the scan's id
        QList<QString> answerOrder; // oldest first, for dropping the oldest
        QList<QJsonObject> recent; // newest first
        QHash<QString, ScanRef> undos; // by the undo text handed out
    };
    struct Reply
    {
        int status = 200;
        QByteArray type;
        QByteArray body;
        bool deferred = false; // answered later, when the scans waiting are written
    };
    // A scan waiting to be written with the others that arrived meanwhile, and the connections
    // waiting for its answer (a retry may come on a new one while the first waits).
    struct Waiting
    {
        std::weak_ptr<Client> client;
        QString id;
        ScanInput input;
        QList<QPointer<QTcpSocket>> sockets;
    };

    Reply route(const QHttpServerRequest& request);
    Reply staticFile(const QString& path);
    Reply pair(const QJsonObject& body, const QHostAddress& from);
    Reply state();
    Reply scan(Client& client, const QJsonObject& body);
    Reply undo(Client& client, const QJsonObject& body);
    Reply frame(const QHttpServerRequest& request);
    Reply recent(const Client& client);
    Client* clientFor(const QHttpServerRequest& request);
    bool database(); // reopens a lost connection now and then; false while it is lost
    QJsonObject stocktakeObject();
    void remember(Client& client, const QString& id, const QJsonObject& answer);
    void newPairToken();
    void announce();
    void send(QTcpSocket* socket, const QHttpServerRequest& request, const Reply& reply);
    // Writes the scans waiting in one transaction and answers each.
    void writeWaiting();
    static QList<std::pair<QByteArray, QByteArray>> headersOf(const Reply& reply);
    // A whole 200 answer, for writing straight to a connection whose request was handled earlier.
    static QByteArray laterAnswer(const Reply& reply);

    PhoneServerOptions m_options;
    QString m_connection;
    DataServices m_dm;
    bool m_open = false;
    QElapsedTimer m_lastReconnect;
    PhoneListener* m_listener = nullptr;
    QByteArray m_pairToken;
    QList<std::shared_ptr<Client>> m_clients;
    int m_nextClient = 1;
    QHash<QString, Bucket> m_addressBuckets;
    QString m_stocktakeName;
    QStringList m_places;
    QTimer m_announce;
    QList<Waiting> m_waiting;
    QTimer m_write;
    QTcpSocket* m_socket = nullptr; // of the request being handled
    std::unique_ptr<FrameDecoder> m_decoder; // made with the first frame, on this thread
};
