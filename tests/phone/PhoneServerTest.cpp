/*
 * Runs the phone service on loopback and drives it as phones would, checking the replies and,
 * separately, what was counted in the database. The fixture stores four assets, creates a
 * stocktake of one department and makes a certificate. After that start() waits for a pairing
 * address, pair() trades its code for a session token, and scan() posts with that token, so tests
 * call them in this order. The last test works on the certificate files alone and needs neither
 * database nor service.
 */
#include "AssetCodeKey.h"
#include "BarcodeReader.h"
#include "DbConnection.h"
#include "EventWait.h"
#include "OperState.h"
#include "PhoneCertificate.h"
#include "PhoneService.h"
#include "PhoneTestClient.h"
#include "ScriptedHost.h"
#include "Stocktake.h"
#include "StocktakeScan.h"
#include "TestDb.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QJsonArray>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

// The phones' HTTPS interface over loopback, with the server's certificate pinned: pairing,
// each outcome of a scan, retries, tokens, limits, and the faults a phone meets.
namespace {

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A PNG of a QR code holding text, as a phone's camera would see it on a label.
QByteArray QrFrame(const std::string& text)
{
    // The image size is taken from the matrix, plus 20 white pixels on each side as the quiet zone
    // a reader needs. A matrix of 300 by 300 gives an image of 340 by 340, and its point (0, 0)
    // lands at (20, 20).
    const ZXing::BitMatrix m = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).encode(text, 300, 300);
    QImage image(m.width() + 40, m.height() + 40, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
            if (m.get(x, y))
                image.setPixel(x + 20, y + 20, qRgb(0, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The code is whatever follows the marker in the address; without the marker the result is empty.
QByteArray pairToken(const QString& url)
{
    return url.section(QStringLiteral("#p="), 1).toLatin1();
}

} // namespace

class PhoneServerTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before the database is used.
        if (IsSkipped())
            return;
        // Three assets belong to 财务部, which the stocktake covers, and B-1 to another department.
        // A-3 stands apart in 车库, so scanning it at 一号楼101 gives a wrong place.
        const char* assets[][3] = {{"A-1", "财务部", "一号楼101"}, {"A-2", "财务部", "一号楼101"},
            {"A-3", "财务部", "车库"}, {"B-1", "技术部", "二号楼201"}};
        for (const auto& a : assets)
            ASSERT_TRUE(t.dm().ExecSql(
                "insert into t_assets (F_code, F_codeKey, F_name, F_type, F_useDept, F_Address, F_user, "
                "F_useState, F_OriginValue, F_delFlag) values (:c, :k, :n, '', :d, :a, '', '在用', 100, 0)",
                {{"c", u(a[0])}, {"k", AssetCodeKey(u(a[0]))}, {"n", u(a[0]) + u("名")}, {"d", u(a[1])},
                    {"a", u(a[2])}}));
        // The insert names no F_ID, so the main id can only be copied once the rows exist.
        ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_mainID = F_ID"));
        admin.OperName = "admin";
        // Only the department list is filled; the other three selections stay empty.
        const Stocktake::CreateResult r = Stocktake::Create(
            t.dm(), admin, u("年度盘点"), QDate(2024, 12, 31), {{u("财务部")}, {}, {}, {}});
        ASSERT_TRUE(r.created()) << r.message.toStdString();
        id = r.id;
        QString why;
        ASSERT_TRUE(PhoneCertificate::LoadOrCreate(certDir.path(), {}, &identity, &why)) << why.toStdString();
    }
    // Also runs after a test that has stopped the service itself or never started it, so stop()
    // must bear being called again.
    void TearDown() override { service.stop(); }

    // False means that the service refused, with the reason in why, or that no pairing address
    // appeared in time. Tests change admin beforehand to start it as another operator.
    bool start(const PhoneLimits& limits = {}, const QString& frameDecoder = {})
    {
        PhoneServerOptions o;
        o.frameDecoder = frameDecoder;
        o.stocktakeId = id;
        o.oper = admin;
        o.address = QHostAddress::LocalHost;
        o.identity = identity;
        o.dialect = t.dialect();
        o.limits = limits;
        // Settings and folder are copied into the callback, so it holds no reference to locals
        // when it is called after start() has returned. The service opens its own connections
        // through it instead of sharing the fixture's.
        const ConnectionSettings s = t.settings();
        const QString dir = t.dir();
        o.open = [s, dir](const QString& name, QString* why) {
            return DbConnection::open(s, dir, name, DbConnection::Need::Existing, why);
        };
        if (!service.start(o, &why))
            return false;
        // A successful start is not enough: the pairing address arrives through the event loop,
        // and pair() needs it.
        return RunEventsUntil([this] { return !service.pairUrl().isEmpty(); });
    }
    // Pairs a phone; its session token (empty when refused).
    QByteArray pair(PhoneTestClient& phone, const QString& device = u("测试手机"))
    {
        const QByteArray token = pairToken(service.pairUrl());
        const QString before = service.pairUrl();
        const auto r = phone.post("/api/pair", {{"pair", QString::fromLatin1(token)}, {"device", device}});
        if (r.status != 200)
            return {};
        // The used code is replaced through the event loop. Without this wait the next pair()
        // could read the spent code and be refused.
        RunEventsUntil([&] { return service.pairUrl() != before; });
        return r.json().value("session").toString().toLatin1();
    }
    QJsonObject scan(PhoneTestClient& phone, const QByteArray& session, const QString& scanId,
        const QString& code, const QString& place = {})
    {
        const auto r = phone.post("/api/scan", {{"id", scanId}, {"code", code}, {"place", place}}, session);
        // A scan that is refused or fails is still answered 200; what became of it is in the JSON
        // outcome. Only requests that are themselves at fault get another status, and tests of
        // those post directly.
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        return r.json();
    }
    // Reads the stocktake's rows through the fixture's connection, so it checks what was stored
    // and not what the phones were told.
    int counted()
    {
        return t.dm().QueryInt(
            "select count(*) from t_stocktakeItem where F_stocktakeID = :i and F_outcome > 0", {{"i", id}});
    }
    // Each call makes a separate client. Port and certificate are read now, so the service must
    // already be running.
    PhoneTestClient phone() { return PhoneTestClient(service.port(), identity.certificate); }

    OperState admin;
    int id = 0;
    QTemporaryDir certDir;
    PhoneIdentity identity;
    PhoneService service;
    QString why; // why the server did not start
    ScriptedHost host;
};

TEST_P(PhoneServerTest, APairingCodeWorksOnceAndEachScanIsAnsweredWithItsOutcome)
{
    ASSERT_TRUE(start()) << why.toStdString();
    PhoneTestClient a = phone();
    // Kept before pair(), after which the service shows a new code.
    const QByteArray used = pairToken(service.pairUrl());
    const QByteArray session = pair(a);
    ASSERT_FALSE(session.isEmpty());
    EXPECT_NE(pairToken(service.pairUrl()), used);
    // The code shown before has been used: a second phone holding it is refused.
    PhoneTestClient late = phone();
    const auto again = late.post("/api/pair", {{"pair", QString::fromLatin1(used)}, {"device", "x"}});
    EXPECT_EQ(again.status, 403);
    EXPECT_TRUE(again.body.isEmpty());

    struct Case
    {
        const char* code;
        const char* place;
        const char* outcome;
        const char* caption;
    };
    // The order matters: the third case finds A-1 already counted by the first. B-1 is registered
    // but outside the stocktake, and X-9 is not registered at all.
    const Case cases[] = {
        {"A-1", "一号楼101", "match", "相符"},
        {"A-3", "一号楼101", "wrongPlace", "位置不符"},
        {"A-1", "一号楼101", "already", "已盘"},
        {"B-1", "", "notInStocktake", "不在本次盘点"},
        {"X-9", "一号楼101", "extra", "未登记（盘盈）"},
        {"", "", "refused", "不能盘点"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new id for each case makes the second A-1 a scan of its own; a repeated id would be
        // taken for a retry and get the first answer back.
        const QJsonObject r = scan(a, session, QStringLiteral("s%1").arg(++n), u(c.code), u(c.place));
        EXPECT_EQ(r.value("outcome").toString(), u(c.outcome)) << c.code;
        EXPECT_EQ(r.value("caption").toString(), u(c.caption)) << c.code;
        EXPECT_FALSE(r.value("message").toString().isEmpty()) << c.code;
    }
    // A-1 and A-3: an asset in the wrong place counts, while the repeated, foreign, unknown and
    // empty codes add nothing here.
    EXPECT_EQ(counted(), 2);
    // A location label names the place and counts nothing.
    const QJsonObject label = scan(a, session, "p1", StocktakeScan::PlaceLabelText(u("车库")));
    EXPECT_EQ(label.value("outcome").toString(), "place");
    EXPECT_EQ(label.value("place").toString(), u("车库"));

    // The undo of a scan works once, for the phone that made it.
    const QString undo = scan(a, session, "u1", "A-2").value("undo").toString();
    ASSERT_FALSE(undo.isEmpty());
    EXPECT_EQ(counted(), 3);
    PhoneTestClient b = phone();
    const QByteArray other = pair(b);
    // The second phone's session is valid, but the undo is not its own. The count goes from 3 back
    // to 2 once, by the first phone's request.
    EXPECT_FALSE(b.post("/api/undo", {{"undo", undo}}, other).json().value("ok").toBool());
    EXPECT_TRUE(a.post("/api/undo", {{"undo", undo}}, session).json().value("ok").toBool());
    EXPECT_FALSE(a.post("/api/undo", {{"undo", undo}}, session).json().value("ok").toBool());
    EXPECT_EQ(counted(), 2);

    const auto recent = a.send("GET", "/api/recent", {}, session).json().value("scans").toArray();
    ASSERT_GE(recent.size(), 5);
    // The newest scan comes first and stays listed although it has been undone.
    EXPECT_EQ(recent.first().toObject().value("id").toString(), "u1");
    // The desktop lists both phones with their scans.
    ASSERT_TRUE(RunEventsUntil([this] { return service.clients().size() == 2; }));
    EXPECT_EQ(service.clients().first().device, u("测试手机"));
    EXPECT_EQ(service.clients().first().address, "127.0.0.1");
}

TEST_P(PhoneServerTest, ARetriedScanIsAnsweredAsBeforeAndCountedOnceAndTheSecondPhoneHearsWhoWasFirst)
{
    ASSERT_TRUE(start()) << why.toStdString();
    PhoneTestClient a = phone();
    PhoneTestClient b = phone();
    const QByteArray sa = pair(a, u("甲"));
    const QByteArray sb = pair(b, u("乙"));
    const QJsonObject first = scan(a, sa, "same-id", "A-1", u("一号楼101"));
    EXPECT_EQ(first.value("outcome").toString(), "match");
    // The answer was lost on the way: the page sends the scan again, on a new connection.
    PhoneTestClient retry = phone();
    // The whole object is compared, so the retry must repeat every field, the undo included. It is
    // recognised by session and scan id, not by connection.
    EXPECT_EQ(scan(retry, sa, "same-id", "A-1", u("一号楼101")), first);
    EXPECT_EQ(counted(), 1);
    const QJsonObject second = scan(b, sb, "other-id", "A-1", u("一号楼101"));
    EXPECT_EQ(second.value("outcome").toString(), "already");
    // Both phones count in the workstation operator's name, so this is admin and not the device
    // name 甲.
    EXPECT_EQ(second.value("countedBy").toString(), "admin");
    EXPECT_FALSE(second.value("countedAt").toString().isEmpty());
    EXPECT_EQ(counted(), 1);
}

TEST_P(PhoneServerTest, AWrongEndedOrMissingTokenGets403AndNothingElseIsReachable)
{
    ASSERT_TRUE(start()) << why.toStdString();
    PhoneTestClient a = phone();
    const QByteArray session = pair(a);
    ASSERT_FALSE(session.isEmpty());
    QByteArray wrong = session;
    // Changes one character and keeps the length; choosing between A and B makes sure that it
    // really differs.
    wrong[5] = wrong[5] == 'A' ? 'B' : 'A';
    for (const QByteArray& token : {QByteArray(), wrong, QByteArray("Bearer"), session + "x"}) {
        const auto r = a.post("/api/scan", {{"id", "t"}, {"code", "A-1"}}, token);
        EXPECT_EQ(r.status, 403) << token.toStdString();
        // No token, a wrong one, a bare word and one with a character too many all get the same
        // empty answer.
        EXPECT_TRUE(r.body.isEmpty());
    }
    EXPECT_EQ(a.send("GET", "/api/state", {}, wrong).status, 403);
    EXPECT_EQ(counted(), 0);
    // Asked with a valid session, so 404 means that there is no such path, not that the phone
    // lacks a right.
    for (const char* path : {"/api/other", "/admin", "/../phone/app.js", "/%2e%2e/etc/passwd", "/api"})
        EXPECT_EQ(a.send("GET", path, {}, session).status, 404) << path;

    // The client list is filled through the event loop; first() needs it to hold an entry.
    ASSERT_TRUE(RunEventsUntil([this] { return service.clients().size() == 1; }));
    service.endClient(service.clients().first().id);
    EXPECT_EQ(a.post("/api/scan", {{"id", "t2"}, {"code", "A-1"}}, session).status, 403);
    EXPECT_EQ(counted(), 0);

    // It listens on the address chosen only: another address of this machine is not answered.
    const quint16 port = service.port();
    QTcpSocket elsewhere;
    elsewhere.connectToHost(QStringLiteral("127.0.0.2"), port);
    EXPECT_FALSE(elsewhere.waitForConnected(2000));

    // Stopping ends the server: nothing answers on its port any more.
    service.stop();
    PhoneTestClient gone(port, identity.certificate);
    EXPECT_FALSE(gone.connect());
}

TEST_P(PhoneServerTest, OversizedAndMalformedRequestsAreRefusedAndWriteNothing)
{
    ASSERT_TRUE(start()) << why.toStdString();
    PhoneTestClient a = phone();
    const QByteArray session = pair(a);
    ASSERT_FALSE(session.isEmpty());
    // Apart from its 17408 bytes of padding this is a valid scan, so only the size can be the
    // reason for 413.
    const QByteArray big = "{\"id\":\"b\",\"code\":\"A-1\",\"pad\":\"" + QByteArray(17 * 1024, 'x') + "\"}";
    EXPECT_EQ(a.send("POST", "/api/scan", big, session).status, 413);
    // The cases that break a size or framing rule each use a client of their own, so none depends
    // on what a refusal leaves of the connection.
    PhoneTestClient b = phone();
    EXPECT_EQ(b.raw("GET /api/state HTTP/1.1\r\nHost: x\r\nX-Pad: " + QByteArray(9 * 1024, 'y') + "\r\n\r\n")
                  .status,
        431);
    PhoneTestClient c = phone();
    // A chunked body does not announce its length, so it is answered 411 instead of being read to
    // find out.
    EXPECT_EQ(c.raw("POST /api/scan HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: "
                    "chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n")
                  .status,
        411);
    PhoneTestClient d = phone();
    // 2097153 bytes, one more than 2 MiB.
    EXPECT_EQ(
        d.send("POST", "/api/frame", QByteArray(2 * 1024 * 1024 + 1, 'z'), session, "image/png").status, 413);
    PhoneTestClient e = phone();
    // In turn: no JSON, an array instead of an object, an id that is a number, no id, and an id
    // containing a null character. Each is answered with a message the phone can show.
    for (const QByteArray& body :
        {QByteArray("{not json"), QByteArray("[1,2]"), QByteArray("{\"id\":5,\"code\":\"A-1\"}"),
            QByteArray("{\"code\":\"A-1\"}"), QByteArray("{\"id\":\"a\\u0000b\",\"code\":\"A-1\"}")}) {
        const auto r = e.send("POST", "/api/scan", body, session);
        EXPECT_EQ(r.status, 400) << body.toStdString();
        EXPECT_FALSE(r.json().value("message").toString().isEmpty());
    }
    // A frame within the limit that is no picture finds no code.
    const auto f = e.send("POST", "/api/frame", QByteArray(1024, 'z'), session, "image/jpeg");
    EXPECT_EQ(f.status, 200);
    EXPECT_EQ(f.json().value("codes").toArray().size(), 0);
    // The declared type is checked too: text is refused with 415, while an image type with
    // unreadable content is a normal answer without codes.
    EXPECT_EQ(e.send("POST", "/api/frame", "abc", session, "text/plain").status, 415);
    EXPECT_EQ(counted(), 0);
    // The server still serves.
    EXPECT_EQ(scan(e, session, "ok", "A-1").value("outcome").toString(), "match");
}

TEST_P(PhoneServerTest, AFrameIsDecodedInAChildWhoseCrashHangOrAbsenceCostsOnlyThatFramesCodes)
{
    PhoneLimits limits;
    // Bounds the wait for the child, so the hanging case ends quickly in an empty answer.
    limits.frameDecodeMs = 500;
    const QByteArray frame = QrFrame("A-1");
    struct Case
    {
        const char* fault;
        bool missing;
        QStringList codes;
    } cases[] = {{"", false, {"A-1"}}, {"abort", false, {}}, {"hang", false, {}}, {"", true, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + (c.missing ? "missing" : ""));
        // The child is started with the first frame and inherits the variable then.
        qputenv(BarcodeReader::FaultVariable, c.fault);
        // An empty path leaves the choice of decoder to the service; the missing case names a file
        // that does not exist.
        ASSERT_TRUE(start(limits, c.missing ? certDir.filePath("no-such-decoder") : QString()))
            << why.toStdString();
        PhoneTestClient a = phone();
        const QByteArray session = pair(a);
        for (int round = 0; round < 2; ++round) { // the second frame meets a restarted child
            const auto r = a.send("POST", "/api/frame", frame, session, "image/png");
            EXPECT_EQ(r.status, 200);
            QStringList codes;
            for (const QJsonValue& v : r.json().value("codes").toArray())
                codes << v.toString();
            EXPECT_EQ(codes, c.codes) << round;
        }
        const int before = counted();
        // Only the first case finds A-1 uncounted; the later ones get already, and the count stays
        // 1. The first and last case both send the id next, but the last has a new session on a
        // restarted service, so it does not get the first one's match back.
        EXPECT_EQ(scan(a, session, QString::fromLatin1(c.fault) + "next", "A-1").value("outcome").toString(),
            before ? "already" : "match");
        EXPECT_EQ(counted(), 1);
        service.stop();
    }
    // The environment belongs to the whole process, so the variable would otherwise outlast this
    // test.
    qunsetenv(BarcodeReader::FaultVariable);
}

TEST_P(PhoneServerTest, APhoneSendingTooFastIsAnswered429)
{
    PhoneLimits limits;
    limits.sessionBurst = 5;
    // So low that the allowance does not come back while the test runs.
    limits.sessionRate = 0.01;
    ASSERT_TRUE(start(limits)) << why.toStdString();
    PhoneTestClient a = phone();
    const QByteArray session = pair(a);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a.send("GET", "/api/state", {}, session).status, 200) << i;
    // The sixth request of the session. Reading the state and scanning draw on the same allowance
    // of 5, and the pairing before them took nothing from it.
    const auto r = a.send("POST", "/api/scan", "{\"id\":\"r\",\"code\":\"A-1\"}", session);
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(counted(), 0);
}

TEST_P(PhoneServerTest, TheStateAndThePageAreServedWithStrictHeaders)
{
    ASSERT_TRUE(start()) << why.toStdString();
    PhoneTestClient a = phone();
    const QByteArray used = pairToken(service.pairUrl());
    // Posted directly instead of through pair(), which returns only the session and drops the
    // other fields checked here.
    const auto paired = a.post("/api/pair", {{"pair", QString::fromLatin1(used)}, {"device", "x"}}).json();
    EXPECT_EQ(paired.value("stocktake").toObject().value("name").toString(), u("年度盘点"));
    EXPECT_EQ(paired.value("operator").toString(), "admin");
    const QByteArray session = paired.value("session").toString().toLatin1();
    scan(a, session, "1", "A-1");
    const auto r = a.send("GET", "/api/state", {}, session);
    const QJsonObject s = r.json();
    EXPECT_EQ(s.value("state").toString(), u("进行中"));
    EXPECT_EQ(s.value("counted").toInt(), 1);
    // A-1, A-2 and A-3, the assets of 财务部; B-1 is not expected.
    EXPECT_EQ(s.value("expected").toInt(), 3);
    QStringList places;
    for (const auto& p : s.value("places").toArray())
        places << p.toString();
    EXPECT_TRUE(places.contains(u("车库"))) << places.join(',').toStdString();
    // Sent without a session: a phone has to load the page before it can pair.
    const auto page = a.send("GET", "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.header("Content-Type").startsWith("text/html"));
    EXPECT_TRUE(page.header("Content-Security-Policy").startsWith("default-src 'self'"));
    EXPECT_EQ(page.header("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(page.header("Cache-Control"), "no-store");
}

TEST_P(PhoneServerTest, AStocktakeFinishedElsewhereRefusesTheScanWithItsReason)
{
    ASSERT_TRUE(start()) << why.toStdString();
    PhoneTestClient a = phone();
    const QByteArray session = pair(a);
    StocktakeHeader h;
    ASSERT_TRUE(Stocktake::Load(t.dm(), id, &h));
    // Finished through the fixture's own connection with the version just loaded, so the running
    // service is not told and has to find out from the database. An empty text means success.
    ASSERT_EQ(Stocktake::Finish(t.dm(), admin, {h.id, h.version}), QString());
    const QJsonObject r = scan(a, session, "late", "A-1");
    EXPECT_EQ(r.value("outcome").toString(), "refused");
    EXPECT_EQ(r.value("message").toString(), Stocktake::FinishedText());
    EXPECT_EQ(counted(), 0);
    // The session outlives the stocktake and can still read its state.
    EXPECT_EQ(a.send("GET", "/api/state", {}, session).json().value("state").toString(), u("已完成"));
}

TEST_P(PhoneServerTest, ALostDatabaseFailsTheScanWhichCountsOnceWhenSentAgain)
{
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "only a server's connection can be lost under the program";
    PhoneLimits limits;
    // No pause between attempts to reconnect, so the second scan below is not held off.
    limits.reconnectMs = 0;
    ASSERT_TRUE(start(limits)) << why.toStdString();
    PhoneTestClient a = phone();
    const QByteArray session = pair(a);
    // The server ends every other session of this database, as a restart would.
    QSqlQuery q(t.db());
    // The session running the query is spared, because the test goes on reading through the
    // fixture.
    ASSERT_TRUE(q.exec("select pg_terminate_backend(pid) from pg_stat_activity "
                       "where datname = current_database() and pid <> pg_backend_pid()"));
    // The scan meets the loss and says so; the page keeps it and sends it again.
    QJsonObject r = scan(a, session, "kept", "A-1");
    // Failed differs from refused: nothing was decided about the asset, so there is no undo and
    // the same scan may be sent again.
    EXPECT_EQ(r.value("outcome").toString(), "failed");
    EXPECT_EQ(r.value("message").toString(), DataServices::lostText(false));
    EXPECT_EQ(r.value("undo").toString(), QString());
    EXPECT_EQ(counted(), 0);
    // The same id as before. A failure must not be remembered as the answer to it, or the retry
    // would only get the failure back; the match is remembered, as the third sending shows.
    r = scan(a, session, "kept", "A-1");
    EXPECT_EQ(r.value("outcome").toString(), "match") << r.value("message").toString().toStdString();
    EXPECT_EQ(scan(a, session, "kept", "A-1"), r);
    EXPECT_EQ(counted(), 1);
}

TEST_P(PhoneServerTest, ThePhonesHoldTheWorkstationOperatorsRightAndDepartmentsAndNoMore)
{
    // A clerk with the counting right, restricted to 技术部: the stocktake of 财务部 is not his.
    OperState clerk;
    clerk.OperName = "clerk";
    // With the flag at 1 the operator is held to OperDept; setting it to 0 further down lifts the
    // restriction.
    clerk.DeptFlag = 1;
    clerk.OperDept = u("技术部");
    ASSERT_TRUE(t.dm().ExecSql("insert into OperList (F_Name, F_PassWord, F_Flag) values ('clerk', '', 0)"));
    ASSERT_TRUE(t.dm().ExecSql("insert into OperLimit (F_OperName, F_lmtName) "
                               "select 'clerk', F_name from Limits where F_code = '601'"));
    const OperState workstation = admin;
    // start() takes its operator from admin, so this is how the service comes to run as the clerk.
    admin = clerk;
    EXPECT_FALSE(start()) << "a stocktake outside his departments";
    EXPECT_EQ(why, Stocktake::NoCountRightText());
    EXPECT_FALSE(service.running());

    // Within his departments he counts from the phone until the right is taken from him.
    clerk.DeptFlag = 0;
    admin = clerk;
    ASSERT_TRUE(start()) << why.toStdString();
    PhoneTestClient a = phone();
    const QByteArray session = pair(a);
    EXPECT_EQ(scan(a, session, "1", "A-1").value("outcome").toString(), "match");
    // Taken away while the service runs and the phone is paired. The next scan is refused, so the
    // right has to be looked up again after the start; the count already made stays.
    ASSERT_TRUE(t.dm().ExecSql("delete from OperLimit where F_OperName = 'clerk'"));
    const QJsonObject r = scan(a, session, "2", "A-2");
    EXPECT_EQ(r.value("outcome").toString(), "refused");
    EXPECT_EQ(r.value("message").toString(), Stocktake::NoCountRightText());
    EXPECT_EQ(counted(), 1);
    admin = workstation;
}

TEST(PhoneCertificateTest, IsMadeOnceWithAKeyOnlyItsOwnerReadsAndIsPinnedByTheClient)
{
    QTemporaryDir dir;
    PhoneIdentity first;
    PhoneIdentity second;
    QString why;
    ASSERT_TRUE(
        PhoneCertificate::LoadOrCreate(dir.path() + "/phone", {QHostAddress("192.168.1.20")}, &first, &why));
    // The second call names no address and still gets the first certificate: the list matters only
    // when a pair is made.
    ASSERT_TRUE(PhoneCertificate::LoadOrCreate(dir.path() + "/phone", {}, &second, &why));
    EXPECT_EQ(first.certificate, second.certificate);
    const QFileDevice::Permissions p = QFile::permissions(dir.path() + "/phone/key.pem");
    // Removes the bits of the owner and the current user; anything left would open the key to
    // others.
    EXPECT_EQ(p
            & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadOwner
                | QFileDevice::WriteOwner),
        QFileDevice::Permissions());
    const QStringList alt = first.certificate.subjectAlternativeNames().values(QSsl::IpAddressEntry);
    EXPECT_TRUE(alt.contains("192.168.1.20")) << alt.join(',').toStdString();
    const QString words = PhoneCertificate::FingerprintText(first.certificate);
    EXPECT_EQ(words.split('\n').size(), 4);
    // Without line breaks, spaces and capitals the four lines must be exactly the 64 hex digits of
    // the SHA-256 digest.
    EXPECT_EQ(words.simplified().remove(' ').toLower().toLatin1(),
        first.certificate.digest(QCryptographicHash::Sha256).toHex());
    // A damaged key is replaced by a new pair rather than used.
    QFile key(dir.path() + "/phone/key.pem");
    // WriteOnly empties the file first, and the close below makes sure that the new bytes are on
    // disk before they are loaded.
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write("not a key");
    key.close();
    PhoneIdentity third;
    ASSERT_TRUE(PhoneCertificate::LoadOrCreate(dir.path() + "/phone", {}, &third, &why));
    // A certificate holds the public half of its key, so a new key needs a new certificate.
    EXPECT_NE(third.certificate, first.certificate);
}

// Supplies the engines for the TEST_P tests; the certificate test is a plain TEST and runs once.
QX_INSTANTIATE_ENGINES(PhoneServerTest);
