/*
 * Lets paired phones count one stocktake over HTTPS: it serves the page's files, pairs a phone by
 * a token that works once, and answers its calls under the session token the phone got in return.
 * route checks rates, session and method, then picks the handler. Scans and frames are deferred:
 * their handlers keep the socket, and the answer is written to it later by writeWaiting or by the
 * decoder's callback. Clients, waiting scans and the database connection are shared by these
 * steps, so start must succeed before requests come and stop clears them all.
 */
#include "PhoneServer.h"

#include "BarcodeReader.h"
#include "DbConnection.h"
#include "FrameDecoder.h"
#include "PhonePage.h"
#include "PhoneToken.h"
#include "RecordSaveResult.h"
#include "Stocktake.h"
#include "StocktakeResults.h"

#include <QBuffer>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUuid>

namespace {

// Answers kept per phone for retried scans: far more than a phone sends in a day's count.
constexpr int KeptAnswers = 20000;
// Length of the list each client keeps for /api/recent.
constexpr int RecentScans = 20;

// Gives the fixed word sent in a scan's outcome field, while captionOf gives the text for people.
// A value without a case of its own comes out as "failed".
QString outcomeName(ScanOutcome o)
{
    switch (o) {
    case ScanOutcome::Match:
        return QStringLiteral("match");
    case ScanOutcome::WrongPlace:
        return QStringLiteral("wrongPlace");
    case ScanOutcome::WrongDept:
        return QStringLiteral("wrongDept");
    case ScanOutcome::WrongKeeper:
        return QStringLiteral("wrongKeeper");
    case ScanOutcome::AlreadyCounted:
        return QStringLiteral("already");
    case ScanOutcome::NotInStocktake:
        return QStringLiteral("notInStocktake");
    case ScanOutcome::Extra:
        return QStringLiteral("extra");
    case ScanOutcome::Refused:
        return QStringLiteral("refused");
    case ScanOutcome::Failed:
        break;
    }
    return QStringLiteral("failed");
}

// Only the outcomes worded here are listed; the others take their caption from StocktakeScan.
QString captionOf(ScanOutcome o)
{
    switch (o) {
    case ScanOutcome::AlreadyCounted:
        return QStringLiteral("已盘");
    case ScanOutcome::NotInStocktake:
        return QStringLiteral("不在本次盘点");
    case ScanOutcome::Extra:
        return QStringLiteral("未登记（盘盈）");
    case ScanOutcome::Refused:
        return QStringLiteral("不能盘点");
    case ScanOutcome::Failed:
        return QStringLiteral("未能记录");
    default:
        return StocktakeScan::OutcomeCaption(int(o));
    }
}

// A text field of a request: at most max characters, no control characters.
bool textField(const QJsonObject& o, const char* name, int max, QString* value, bool required = true)
{
    // A missing or null field is cleared and accepted only when it is optional, and an empty
    // string likewise. A value of another type, such as a number, is refused even for an optional
    // field. Callers use the value only after true.
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isUndefined() || v.isNull()) {
        value->clear();
        return !required;
    }
    if (!v.isString())
        return false;
    *value = v.toString();
    if (value->size() > max)
        return false;
    // Tabs and line breaks are control characters too, so an accepted value is a single line.
    for (const QChar c : *value)
        if (c.category() == QChar::Other_Control)
            return false;
    return !required || !value->isEmpty();
}

QByteArray json(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QJsonObject message(const QString& text)
{
    return {{QStringLiteral("message"), text}};
}

const QByteArray JsonType = "application/json; charset=utf-8";

} // namespace

bool PhoneServer::Bucket::take(double rate, int burst)
{
    // The first request finds a full bucket. Later ones add the tokens earned since the last call,
    // up to burst: at a rate of 5, a pause of 200 ms earns one. A refused request takes no token,
    // and the fraction already earned is kept.
    if (!since.isValid()) {
        tokens = burst;
        since.start();
    } else {
        tokens = qMin<double>(burst, tokens + since.restart() / 1000.0 * rate);
    }
    if (tokens < 1)
        return false;
    tokens -= 1;
    return true;
}

// Connection names are shared by the whole process in Qt SQL, so a random part keeps the
// connections of two servers apart.
PhoneServer::PhoneServer(const PhoneServerOptions& options)
    : m_options(options)
    , m_connection(QStringLiteral("qx_phone_") + QUuid::createUuid().toString(QUuid::Id128).left(12))
{
    InstallPhonePage();
    // The scans that arrive while others are written wait for the next turn of the event loop
    // and are then written together, in one transaction: twenty phones then cost a few commits
    // a second instead of one each.
    m_write.setSingleShot(true);
    m_write.setInterval(0);
    connect(&m_write, &QTimer::timeout, this, &PhoneServer::writeWaiting);
    // Gathers changes for 150 ms and then builds the status from the state of that moment, so a
    // burst of scans gives one signal with the latest counts.
    m_announce.setSingleShot(true);
    m_announce.setInterval(150);
    connect(&m_announce, &QTimer::timeout, this, [this] {
        PhoneStatus s;
        if (!m_pairToken.isEmpty()) {
            const QString host = m_options.address.toString();
            // The token stands after the #, a part of the address that browsers do not send with
            // the request for the page.
            s.pairUrl = QStringLiteral("https://%1:%2/#p=%3")
                            .arg(host)
                            .arg(m_listener ? m_listener->serverPort() : 0)
                            .arg(QString::fromLatin1(m_pairToken));
        }
        for (const auto& c : m_clients)
            s.clients << PhoneClientInfo {c->id, c->address.toString(), c->device, c->since, c->scans};
        Q_EMIT statusChanged(s);
    });
}

PhoneServer::~PhoneServer()
{
    stop();
}

// Opens the database, checks the stocktake and the operator's right to count, and only then
// listens, so no phone can connect to a count that may not go on. A failure after the database is
// open goes through stop, which closes it again. The reason is left in why.
bool PhoneServer::start(QString* why, quint16* port)
{
    if (!m_options.open || !m_options.open(m_connection, why))
        return false;
    // The false means that the connection is only looked up here; m_options.open has opened it
    // already.
    m_dm.attach(QSqlDatabase::database(m_connection, false), m_options.dialect);
    m_dm.setUnattended(true);
    m_dm.setOperName(m_options.oper.OperName);
    const QString connection = m_connection;
    m_dm.setReconnect([this, connection](QString* reason) {
        // The handle is given up before the connection is closed, and a new one is fetched under
        // the same name afterwards. If opening fails, m_dm keeps the empty handle.
        m_dm.attach(QSqlDatabase(), m_options.dialect);
        DbConnection::close(connection);
        if (!m_options.open(connection, reason))
            return false;
        m_dm.attach(QSqlDatabase::database(connection, false), m_options.dialect);
        return true;
    });
    // From here on stop has a connection to close.
    m_open = true;
    StocktakeHeader h;
    if (!Stocktake::Load(m_dm, m_options.stocktakeId, &h)) {
        *why = Stocktake::GoneText();
        stop();
        return false;
    }
    if (h.state != StocktakeState::Open) {
        *why = h.state == StocktakeState::Finished ? Stocktake::FinishedText() : Stocktake::VoidedText();
        stop();
        return false;
    }
    if (!Stocktake::MayCount(m_dm, m_options.oper)
        || !Stocktake::WithinRestriction(m_dm, m_options.oper, m_options.stocktakeId)) {
        *why = Stocktake::NoCountRightText();
        stop();
        return false;
    }
    m_stocktakeName = h.name;
    m_places = StocktakeResults::PlaceNames(m_dm, m_options.stocktakeId);

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(m_options.identity.certificate);
    tls.setPrivateKey(m_options.identity.key);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    // Phones are not asked for a certificate of their own; the session token tells them apart.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_listener = new PhoneListener(tls, m_options.limits);
    if (!m_listener->listen(m_options.address, m_options.port)) {
        *why = QStringLiteral("无法在 %1:%2 上监听：%3")
                   .arg(m_options.address.toString())
                   .arg(m_options.port)
                   .arg(m_listener->errorString());
        delete m_listener;
        m_listener = nullptr;
        stop();
        return false;
    }
    // Bound only once it listens, as Qt's HTTP server expects. The port reported back is the one
    // really taken, which matters when m_options.port is 0 and the system chooses.
    bind(m_listener);
    *port = m_listener->serverPort();
    newPairToken();
    return true;
}

// May run more than once, since start calls it on failure and the destructor calls it again; each
// step copes with what is already gone. The listener goes first, so no request arrives while the
// rest is taken down. Scans still waiting are dropped unwritten and unanswered, and m_dm gives up
// its handle before the connection is closed.
void PhoneServer::stop()
{
    if (m_listener) {
        m_listener->close();
        // The connections still open end with the listener that made them.
        delete m_listener;
        m_listener = nullptr;
    }
    m_write.stop();
    m_decoder.reset(); // ends its child process
    m_waiting.clear();
    PhoneToken::Wipe(&m_pairToken);
    for (auto& c : m_clients)
        PhoneToken::Wipe(&c->token);
    m_clients.clear();
    if (m_open) {
        m_dm.attach(QSqlDatabase(), m_options.dialect);
        DbConnection::close(m_connection);
        m_open = false;
    }
}

// Takes the session away, so the phone's next call finds no client and gets 403. Its scans already
// in m_waiting stay there and are still written; writeWaiting then finds no client to note them
// for. An unknown id changes nothing.
void PhoneServer::endClient(int id)
{
    for (int i = 0; i < m_clients.size(); ++i) {
        if (m_clients[i]->id == id) {
            PhoneToken::Wipe(&m_clients[i]->token);
            m_clients.removeAt(i);
            announce();
            return;
        }
    }
}

// Replaces the token, so a code shown earlier stops working at once, and announces the address
// with the new one.
void PhoneServer::newPairToken()
{
    PhoneToken::Wipe(&m_pairToken);
    m_pairToken = PhoneToken::Make();
    announce();
}

void PhoneServer::announce()
{
    // A running timer is not restarted, so steady changes cannot put the signal off: changes at 0,
    // 100 and 140 ms all go out at 150 ms.
    if (!m_announce.isActive())
        m_announce.start();
}

bool PhoneServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Set only while route runs, for scan and frame to keep in a guarded pointer. For a deferred
    // reply nothing is sent here, because the answer follows on the same socket.
    m_socket = socket;
    const Reply reply = route(request);
    m_socket = nullptr;
    if (!reply.deferred)
        send(socket, request, reply);
    return true;
}

void PhoneServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    send(socket, request, {404, {}, {}});
}

// One list for both ways of answering, so immediate and later answers carry the same headers.
// Content-Length is needed because the connection stays open and the phone must know where the
// body ends.
QList<std::pair<QByteArray, QByteArray>> PhoneServer::headersOf(const Reply& reply)
{
    QList<std::pair<QByteArray, QByteArray>> h = {{"Content-Length", QByteArray::number(reply.body.size())}};
    if (!reply.type.isEmpty())
        h.emplaceBack("Content-Type", reply.type);
    h.emplaceBack("Cache-Control", "no-store");
    h.emplaceBack("X-Content-Type-Options", "nosniff");
    h.emplaceBack("Referrer-Policy", "no-referrer");
    h.emplaceBack("Content-Security-Policy",
        "default-src 'self'; img-src 'self' blob: data:; media-src 'self' blob:; "
        "frame-ancestors 'none'; base-uri 'none'; form-action 'self'");
    return h;
}

// Builds the whole response as bytes for a socket whose request has already been handled. The
// status line is fixed at 200 and reply.status is not read, so other statuses must go through
// send.
QByteArray PhoneServer::laterAnswer(const Reply& reply)
{
    QByteArray bytes = "HTTP/1.1 200 OK\r\n";
    for (const auto& [name, value] : headersOf(reply))
        bytes += name + ": " + value + "\r\n";
    return bytes + "\r\n" + reply.body;
}

void PhoneServer::send(QTcpSocket* socket, const QHttpServerRequest& request, const Reply& reply)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
    for (const auto& [name, value] : headersOf(reply))
        responder.writeHeader(name, value);
    responder.writeBody(reply.body);
}

// Writes one batch of waiting scans and answers each of them. ScanBatch takes the batch as a
// whole, so when it fails each scan gets the same outcome and message. Inputs, results and batch
// run in the same order and are matched by index.
void PhoneServer::writeWaiting()
{
    // At most this many scans in one transaction; the rest wait for the next turn.
    constexpr int MostAtOnce = 200;
    // Cut from the queue first, and the timer is set again for what remains: 450 waiting scans go
    // as 200, 200 and 50 in three turns.
    QList<Waiting> batch = m_waiting.mid(0, MostAtOnce);
    m_waiting.remove(0, batch.size());
    if (!m_waiting.isEmpty())
        m_write.start();
    QList<ScanInput> inputs;
    for (const Waiting& w : batch)
        inputs << w.input;
    QList<ScanResult> results;
    if (!database()) {
        ScanResult r;
        r.outcome = ScanOutcome::Failed;
        r.message = DataServices::lostText(false);
        for (const Waiting& w : batch) {
            r.code = w.input.code.trimmed();
            results << r;
        }
    } else {
        const StocktakeScan::BatchResult b
            = StocktakeScan::ScanBatch(m_dm, m_options.oper, m_options.stocktakeId, inputs);
        if (b.ok) {
            results = b.results;
        } else {
            // Nothing was written: a failure (said as a lost connection when it was one), or a
            // refusal that holds for every scan (the stocktake closed, the right gone).
            ScanResult r;
            // The message text is what tells a failure from a refusal here, so ScanBatch has to
            // report failures with exactly RecordSaveFailText.
            const bool failure = b.message == RecordSaveFailText();
            r.outcome = failure ? ScanOutcome::Failed : ScanOutcome::Refused;
            r.message = failure && (m_dm.connectionLost() || m_dm.noticeLoss())
                ? DataServices::lostText(false)
                : b.message;
            for (const Waiting& w : batch) {
                r.code = w.input.code.trimmed();
                results << r;
            }
        }
    }
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    for (int i = 0; i < batch.size() && i < results.size(); ++i) {
        const Waiting& w = batch[i];
        const ScanResult& r = results[i];
        // Null when the session ended while the scan waited. The answer is still sent, but without
        // an undo text, and nothing is remembered.
        const std::shared_ptr<Client> client = w.client.lock();
        QString undoText;
        if (client && r.counted()) {
            // The phone gets a random text in place of the record's reference; undo looks it up in
            // this client's own table.
            undoText = QString::fromLatin1(PhoneToken::Make().left(22));
            client->undos.insert(undoText, r.ref);
            ++client->scans;
            announce();
        }
        // A scan that counted now carries this operator and the present time; otherwise the answer
        // names who counted the item earlier and when.
        const bool first = r.counted();
        const QJsonObject answer {{QStringLiteral("id"), w.id},
            {QStringLiteral("outcome"), outcomeName(r.outcome)},
            {QStringLiteral("caption"), captionOf(r.outcome)}, {QStringLiteral("message"), r.message},
            {QStringLiteral("code"), r.code}, {QStringLiteral("name"), r.name},
            {QStringLiteral("countedBy"), first ? m_options.oper.OperName : r.countedBy},
            {QStringLiteral("countedAt"), first ? now : r.countedAt}, {QStringLiteral("undo"), undoText}};
        // What wrote nothing is not kept: the page sends a failed or refused scan again later,
        // and then it must be tried again.
        if (client && r.outcome != ScanOutcome::Failed && r.outcome != ScanOutcome::Refused) {
            remember(*client, w.id, answer);
            // Newest first, with the oldest dropped from the end.
            client->recent.prepend(answer);
            while (client->recent.size() > RecentScans)
                client->recent.removeLast();
        }
        // Written straight to the connection: the request that asked was handled long ago.
        const QByteArray bytes = laterAnswer({200, JsonType, json(answer)});
        // A connection may have closed in the meantime, which leaves a null pointer or another
        // state. The phone can then send the same id again and get a remembered answer.
        for (const QPointer<QTcpSocket>& socket : w.sockets)
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                socket->write(bytes);
    }
}

PhoneServer::Client* PhoneServer::clientFor(const QHttpServerRequest& request)
{
    const QByteArray auth = request.value("Authorization");
    if (!auth.startsWith("Bearer "))
        return nullptr;
    // Skips the seven characters of "Bearer ", the space included.
    const QByteArray token = auth.mid(7).trimmed();
    Client* found = nullptr;
    // Every session is compared, so the time taken tells nothing of which one matched.
    for (const auto& c : m_clients)
        if (PhoneToken::Same(c->token, token))
            found = c.get();
    return found;
}

// Checks run from cheap to costly: the path, then a token from a bucket, then the method, and only
// then the body. Requests without a session are charged to their address, those with one to the
// session, so paired phones behind one address do not use up each other's allowance.
PhoneServer::Reply PhoneServer::route(const QHttpServerRequest& request)
{
    const QString path = request.url().path();
    const bool get = request.method() == QHttpServerRequest::Method::Get;
    const bool post = request.method() == QHttpServerRequest::Method::Post;
    const QString from = request.remoteAddress().toString();
    if (!path.startsWith(QStringLiteral("/api/"))) {
        // Files draw on the same bucket as pairing but refill it four times as fast: 20 a second
        // with the default limits, while the burst stays at 30.
        if (!m_addressBuckets[from].take(m_options.limits.addressRate * 4, m_options.limits.addressBurst))
            return {429, {}, {}};
        return get ? staticFile(path) : Reply {404, {}, {}};
    }
    if (path == QStringLiteral("/api/pair")) {
        // Charged before method and body are looked at, so malformed attempts to pair count as
        // well.
        if (!m_addressBuckets[from].take(m_options.limits.addressRate, m_options.limits.addressBurst))
            return {429, {}, {}};
        if (!post)
            return {405, {}, {}};
        const QJsonDocument doc = QJsonDocument::fromJson(request.body());
        if (!doc.isObject())
            return {400, JsonType, json(message(QStringLiteral("请求的格式不对。")))};
        return pair(doc.object(), request.remoteAddress());
    }
    static const QStringList known = {QStringLiteral("/api/state"), QStringLiteral("/api/scan"),
        QStringLiteral("/api/undo"), QStringLiteral("/api/frame"), QStringLiteral("/api/recent")};
    if (!known.contains(path))
        return {404, {}, {}};
    Client* client = clientFor(request);
    if (!client) {
        // A wrong token costs its address as a request without a session does.
        if (!m_addressBuckets[from].take(m_options.limits.addressRate, m_options.limits.addressBurst))
            return {429, {}, {}};
        return {403, {}, {}};
    }
    if (!client->bucket.take(m_options.limits.sessionRate, m_options.limits.sessionBurst))
        return {429, {}, {}};
    const bool wantsGet = path == QStringLiteral("/api/state") || path == QStringLiteral("/api/recent");
    // state and recent only read and take GET; scan, undo and frame take POST.
    if (wantsGet ? !get : !post)
        return {405, {}, {}};
    if (path == QStringLiteral("/api/state"))
        return state();
    if (path == QStringLiteral("/api/recent"))
        return recent(*client);
    // Goes before the JSON parsing because its body is a picture.
    if (path == QStringLiteral("/api/frame"))
        return frame(request);
    const QJsonDocument doc = QJsonDocument::fromJson(request.body());
    if (!doc.isObject())
        return {400, JsonType, json(message(QStringLiteral("请求的格式不对。")))};
    return path == QStringLiteral("/api/scan") ? scan(*client, doc.object()) : undo(*client, doc.object());
}

PhoneServer::Reply PhoneServer::staticFile(const QString& path)
{
    // Allows a slash, one plain name and at most one extension, so /app.js becomes :/phone/app.js,
    // while /a/b and /../x match nothing and the path stays inside that folder.
    static const QRegularExpression plainName(QStringLiteral("^/[A-Za-z0-9_-]+(\\.[A-Za-z0-9]+)?$"));
    const QString name = path == QStringLiteral("/") ? QStringLiteral("/index.html") : path;
    if (!plainName.match(name).hasMatch())
        return {404, {}, {}};
    QFile f(QStringLiteral(":/phone") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {404, {}, {}};
    static const QHash<QString, QByteArray> types = {
        {QStringLiteral("html"), "text/html; charset=utf-8"},
        {QStringLiteral("js"), "text/javascript; charset=utf-8"},
        {QStringLiteral("css"), "text/css; charset=utf-8"},
        {QStringLiteral("json"), "application/json; charset=utf-8"},
        {QStringLiteral("webmanifest"), "application/manifest+json"},
        {QStringLiteral("png"), "image/png"},
        {QStringLiteral("svg"), "image/svg+xml"},
        {QStringLiteral("ico"), "image/x-icon"},
        {QStringLiteral("mp3"), "audio/mpeg"},
        {QStringLiteral("wav"), "audio/wav"},
    };
    // A name without a dot comes back whole, is not in the table and is served as
    // application/octet-stream.
    const QString ext = name.section(QLatin1Char('.'), -1);
    return {200, types.value(ext, "application/octet-stream"), f.readAll()};
}

// Tells whether the database can be used and tries to bring back a lost connection, though not at
// each call. With reconnectMs at 3000, a try at 0 that fails makes a call at 1200 ms return false
// at once, and a call at 3100 ms tries again.
bool PhoneServer::database()
{
    if (!m_dm.connectionLost())
        return true;
    if (m_lastReconnect.isValid() && m_lastReconnect.elapsed() < m_options.limits.reconnectMs)
        return false;
    m_lastReconnect.start();
    QString why;
    return m_dm.reconnect(&why);
}

QJsonObject PhoneServer::stocktakeObject()
{
    return {{QStringLiteral("id"), m_options.stocktakeId}, {QStringLiteral("name"), m_stocktakeName}};
}

// Trades the token from the address shown for a session of the phone's own. A malformed field and
// a wrong token get the same 403, and an empty m_pairToken matches nothing.
PhoneServer::Reply PhoneServer::pair(const QJsonObject& body, const QHostAddress& from)
{
    QString token;
    QString device;
    if (!textField(body, "pair", 200, &token) || !textField(body, "device", 200, &device, false))
        return {403, {}, {}};
    if (m_pairToken.isEmpty() || !PhoneToken::Same(m_pairToken, token.toLatin1()))
        return {403, {}, {}};
    auto c = std::make_shared<Client>();
    c->id = m_nextClient++;
    c->token = PhoneToken::Make();
    c->address = from;
    // Squeezes runs of spaces and keeps 40 characters, since this name is passed on in the status.
    c->device = device.simplified().left(40);
    c->since = QDateTime::currentDateTime();
    m_clients << c;
    // The code shown has been used: the next phone needs the next one.
    newPairToken();
    QJsonArray placeList;
    for (const QString& p : m_places)
        placeList << p;
    return {200, JsonType,
        json({{QStringLiteral("session"), QString::fromLatin1(c->token)},
            {QStringLiteral("stocktake"), stocktakeObject()},
            {QStringLiteral("operator"), m_options.oper.OperName}, {QStringLiteral("places"), placeList}})};
}

// Reads the count's progress afresh from the database. Problems are answered with 200 and a
// message, most of them with an empty state. A query may also fail because the connection broke
// during it, so connectionLost is asked before the message blames the right or the stocktake.
PhoneServer::Reply PhoneServer::state()
{
    if (!database())
        return {200, JsonType, json(message(DataServices::lostText(false)))};
    // The right is the operator's now, not when the phone paired: taken away, the phone reads
    // nothing more either.
    if (!Stocktake::MayCount(m_dm, m_options.oper))
        return {200, JsonType,
            json({{QStringLiteral("stocktake"), stocktakeObject()}, {QStringLiteral("state"), QString()},
                {QStringLiteral("message"),
                    m_dm.connectionLost() ? DataServices::lostText(false) : Stocktake::NoCountRightText()}})};
    StocktakeHeader h;
    if (!Stocktake::Load(m_dm, m_options.stocktakeId, &h))
        return {200, JsonType,
            json({{QStringLiteral("stocktake"), stocktakeObject()}, {QStringLiteral("state"), QString()},
                {QStringLiteral("message"),
                    m_dm.connectionLost() ? DataServices::lostText(false) : Stocktake::GoneText()}})};
    const StocktakeResults::Totals t = StocktakeResults::Read(m_dm, m_options.stocktakeId);
    // Kept in the member as well, so a phone that pairs later gets the places as last read.
    m_places = StocktakeResults::PlaceNames(m_dm, m_options.stocktakeId);
    QJsonArray placeList;
    for (const QString& p : m_places)
        placeList << p;
    QJsonObject o {{QStringLiteral("stocktake"), stocktakeObject()},
        {QStringLiteral("state"), StocktakeState::Caption(h.state)},
        {QStringLiteral("counted"), t.all.counted}, {QStringLiteral("expected"), t.all.expected},
        {QStringLiteral("places"), placeList}};
    return {200, JsonType, json(o)};
}

void PhoneServer::remember(Client& client, const QString& id, const QJsonObject& answer)
{
    // answers and answerOrder must hold the same ids, each once; scan sees to that by looking an
    // id up before it is remembered again. With 20000 kept, the next one pushes out the oldest,
    // and a repeat of that id would count as a new scan.
    client.answers.insert(id, answer);
    client.answerOrder << id;
    while (client.answerOrder.size() > KeptAnswers)
        client.answers.remove(client.answerOrder.takeFirst());
}

// Answers a repeated id from memory, a place label at once, and puts anything else in the queue
// for writeWaiting. The id is required because repeats are recognised by it; code and place may be
// empty.
PhoneServer::Reply PhoneServer::scan(Client& client, const QJsonObject& body)
{
    QString id;
    QString code;
    QString place;
    if (!textField(body, "id", 100, &id) || !textField(body, "code", 4000, &code, false)
        || !textField(body, "place", 200, &place, false))
        return {400, JsonType, json(message(QStringLiteral("请求的格式不对。")))};
    // A phone that missed the answer sends the scan again and gets the same one, undo text
    // included, without a second write.
    const auto seen = client.answers.constFind(id);
    if (seen != client.answers.constEnd())
        return {200, JsonType, json(*seen)};
    QString labelPlace;
    if (StocktakeScan::ParsePlaceLabel(code, &labelPlace)) {
        const QJsonObject answer {{QStringLiteral("id"), id},
            {QStringLiteral("outcome"), QStringLiteral("place")}, {QStringLiteral("place"), labelPlace}};
        // A place label writes nothing to the database, but it is remembered so that a repeat gets
        // the same answer.
        remember(client, id, answer);
        return {200, JsonType, json(answer)};
    }
    // The same scan sent again while the first is still waiting is answered with it.
    for (Waiting& w : m_waiting) {
        // The client is compared too, since ids are told apart only within one phone. Both sockets
        // then get the one answer.
        if (w.id == id && w.client.lock().get() == &client) {
            w.sockets << QPointer<QTcpSocket>(m_socket);
            return {200, {}, {}, true};
        }
    }
    Waiting w;
    // Only a reference came in, so the shared pointer is looked up here. The queue holds it
    // weakly, and a waiting scan does not keep an ended session alive.
    for (const auto& c : m_clients)
        if (c.get() == &client)
            w.client = c;
    w.id = id;
    w.input.code = code;
    w.input.address = place;
    w.sockets << QPointer<QTcpSocket>(m_socket);
    m_waiting << w;
    if (!m_write.isActive())
        m_write.start();
    return {200, {}, {}, true};
}

// Takes back one scan by the text that came with its answer. The lookup is in this client's table
// only, so a phone can undo what its own session counted and nothing else.
PhoneServer::Reply PhoneServer::undo(Client& client, const QJsonObject& body)
{
    QString text;
    if (!textField(body, "undo", 100, &text))
        return {400, JsonType, json(message(QStringLiteral("请求的格式不对。")))};
    const auto found = client.undos.constFind(text);
    if (found == client.undos.constEnd())
        return {200, JsonType,
            json({{QStringLiteral("ok"), false},
                {QStringLiteral("message"), QStringLiteral("这次扫描不能撤销。")}})};
    if (!database())
        return {200, JsonType,
            json(
                {{QStringLiteral("ok"), false}, {QStringLiteral("message"), DataServices::lostText(false)}})};
    // An empty text means success. On failure the entry stays in undos, so the phone may try
    // again.
    const QString why = StocktakeScan::Undo(m_dm, m_options.oper, m_options.stocktakeId, *found);
    if (!why.isEmpty())
        return {200, JsonType, json({{QStringLiteral("ok"), false}, {QStringLiteral("message"), why}})};
    client.undos.remove(text);
    client.scans = qMax(0, client.scans - 1);
    // Clears the undo text in the recent list too, so a page that loads the list afterwards is not
    // given a text that no longer works.
    for (QJsonObject& r : client.recent)
        if (r.value(QStringLiteral("undo")).toString() == text)
            r.insert(QStringLiteral("undo"), QString());
    announce();
    return {200, JsonType, json({{QStringLiteral("ok"), true}})};
}

PhoneServer::Reply PhoneServer::frame(const QHttpServerRequest& request)
{
    // Parameters after a semicolon are cut off and case is ignored, so "Image/JPEG; q=1" counts as
    // image/jpeg.
    const QByteArray type = request.value("Content-Type").split(';').first().trimmed().toLower();
    QByteArray format;
    if (type == "image/jpeg")
        format = "jpeg";
    else if (type == "image/png")
        format = "png";
    else
        return {415, {}, {}};
    QByteArray data = request.body();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    const Reply none {200, JsonType, json({{QStringLiteral("codes"), QJsonArray()}})};
    // Judged by the size in the picture's header, before the picture is handed on for decoding.
    // The product is taken in 64 bits: 50000 by 50000 is 2.5 billion, more than an int holds.
    if (!size.isValid() || qint64(size.width()) * size.height() > BarcodeReader::MaxFramePixels)
        return none;
    // Decoded in a child process, and answered when it is done: the decoder library can abort on
    // a picture, and a frame takes tens of milliseconds the other phones' scans do not wait for.
    // A frame that finds the decoder busy with two already gets no codes at once; the page sends
    // the next one a moment later.
    if (!m_decoder)
        m_decoder = std::make_unique<FrameDecoder>(m_options.frameDecoder, m_options.limits.frameDecodeMs);
    const QPointer<QTcpSocket> socket = m_socket;
    // The callback holds the socket weakly and nothing of the server. It may already run inside
    // this call when the helper cannot be started; the reply is deferred all the same, so the
    // frame gets one answer.
    const bool queued = m_decoder->decode(data, [socket](const QStringList& found) {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
        QJsonArray codes;
        for (const QString& c : found)
            codes << c;
        socket->write(laterAnswer({200, JsonType, json({{QStringLiteral("codes"), codes}})}));
    });
    // The callback will not run for a frame that was turned away, so it has to be answered here.
    if (!queued)
        return none;
    return {200, {}, {}, true};
}

// Newest first, as writeWaiting puts them in; the list is empty until the session's first kept
// scan.
PhoneServer::Reply PhoneServer::recent(const Client& client)
{
    QJsonArray scans;
    for (const QJsonObject& r : client.recent)
        scans << r;
    return {200, JsonType, json({{QStringLiteral("scans"), scans}})};
}
