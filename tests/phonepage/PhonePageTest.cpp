#include "AppPaths.h"
#include "DbConnection.h"
#include "DemoData.h"
#include "EventWait.h"
#include "FakeCamera.h"
#include "HeadlessChromium.h"
#include "LabelImages.h"
#include "OperState.h"
#include "PhoneCertificate.h"
#include "PhoneService.h"
#include "PhoneSetup.h"
#include "PhoneTestClient.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "Stocktake.h"
#include "TestDb.h"
#include "TfrmStocktakeCount.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

// The phone's page in a real browser: Debian's headless Chromium with a fake camera that films a
// printed asset label, paired with the program's own server over HTTPS with its certificate
// pinned by its key, counting into a stocktake of the demo register.
namespace {

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The key's hash Chromium is told to trust: SHA-256 of the certificate's SubjectPublicKeyInfo.
QString SpkiHash(const QSslCertificate& certificate)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(certificate.publicKey().toDer(), QCryptographicHash::Sha256).toBase64());
}

// A JavaScript string literal for text.
QString Js(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'"' || c == u'\\')
            out += QStringLiteral("\\") + c;
        else
            out += c;
    }
    return out + u'"';
}

} // namespace

class PhonePageTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        if (HeadlessChromium::Program().isEmpty())
            GTEST_SKIP()
                << "no Chromium at /usr/bin/chromium (or QX_CHROMIUM): the phone page's browser test "
                   "needs Debian's chromium package";
        DemoData::Options demo;
        demo.assets = 40;
        demo.attachments = false;
        QString error;
        ASSERT_TRUE(DemoData::fill(t.dm(), demo, &error)) << error.toStdString();
        admin.OperName = QStringLiteral("admin");
        const Stocktake::CreateResult r
            = Stocktake::Create(t.dm(), admin, u("年度盘点"), QDate::currentDate(), {});
        ASSERT_TRUE(r.created()) << r.message.toStdString();
        id = r.id;
        // Two assets with a place: the camera films the first one's label, the second is typed.
        QSqlQuery q(t.db());
        ASSERT_TRUE(q.exec(QStringLiteral("select i.F_code, i.F_Address, a.F_name, a.F_useDept, a.F_user "
                                          "from t_stocktakeItem i join t_assets a on a.F_code = i.F_code "
                                          "where i.F_stocktakeID = %1 and i.F_Address <> '' order by i.F_ID")
                               .arg(id)));
        QList<QStringList> label;
        while (q.next() && codes.size() < 3) {
            codes.append(q.value(0).toString());
            addresses.append(q.value(1).toString());
            if (label.isEmpty())
                label.append({q.value(0).toString(), q.value(2).toString(), q.value(3).toString(),
                    q.value(4).toString()});
        }
        ASSERT_EQ(codes.size(), 3);
        // Somewhere else the second asset could be met: another place of the stocktake.
        elsewhere = t.dm().QueryString("select min(F_Address) from t_stocktakeItem where F_stocktakeID = :i "
                                       "and F_Address <> '' and F_Address <> :a",
            {{"i", id}, {"a", addresses[1]}});
        ASSERT_FALSE(elsewhere.isEmpty());
        ASSERT_TRUE(PhoneCertificate::LoadOrCreate(work.filePath("cert"), {}, &identity, &error))
            << error.toStdString();
        video = work.filePath(QStringLiteral("label.y4m"));
        ASSERT_TRUE(FakeCamera::WriteY4m(
            video, LabelImages::FirstLabel(LabelImages::AssetLabels(label, 300), 300), &error))
            << error.toStdString();
    }
    void TearDown() override { service.stop(); }

    bool startServer(quint16 port = 0)
    {
        PhoneServerOptions o;
        o.stocktakeId = id;
        o.oper = admin;
        o.address = QHostAddress::LocalHost;
        o.port = port;
        o.identity = identity;
        o.dialect = t.dialect();
        const ConnectionSettings s = t.settings();
        const QString dir = t.dir();
        o.open = [s, dir](const QString& name, QString* why) {
            return DbConnection::open(s, dir, name, DbConnection::Need::Existing, why);
        };
        QString why;
        if (!service.start(o, &why)) {
            ADD_FAILURE() << why.toStdString();
            return false;
        }
        return RunEventsUntil([this] { return !service.pairUrl().isEmpty(); }, 5000);
    }
    bool startBrowser() { return startBrowserAt(service.pairUrl(), service.certificate()); }
    bool startBrowserAt(const QString& url, const QSslCertificate& certificate)
    {
        QString why;
        const bool ok = browser.start(url,
            {QStringLiteral("--use-fake-device-for-media-stream"),
                QStringLiteral("--use-fake-ui-for-media-stream"),
                QStringLiteral("--use-file-for-fake-video-capture=") + video,
                QStringLiteral("--ignore-certificate-errors-spki-list=") + SpkiHash(certificate)},
            &why);
        EXPECT_TRUE(ok) << why.toStdString();
        return ok && browser.emulatePhone(390, 844);
    }
    // The outcome the page shows large.
    QString caption()
    {
        return browser.evaluate("document.getElementById('outcomeCaption').textContent").toString();
    }
    bool captionBecomes(const QString& text, int ms = 20000)
    {
        return browser.waitUntil(
            QStringLiteral("document.getElementById('outcomeCaption').textContent === %1").arg(Js(text)), ms);
    }
    // Types into the page's code field as a keyboard scanner does: the characters, then Enter.
    void type(const QString& code)
    {
        browser.evaluate("document.getElementById('code').focus()");
        browser.call(QStringLiteral("Input.insertText"), {{QStringLiteral("text"), code}});
        for (const char* kind : {"keyDown", "keyUp"})
            browser.call(QStringLiteral("Input.dispatchKeyEvent"),
                {{QStringLiteral("type"), kind}, {QStringLiteral("key"), "Enter"},
                    {QStringLiteral("code"), "Enter"}, {QStringLiteral("windowsVirtualKeyCode"), 13},
                    {QStringLiteral("text"), "\r"}});
    }
    // How often the stocktake holds the code as counted, and with which outcome (0: not counted).
    int outcomeOf(const QString& code)
    {
        return t.dm().QueryInt(
            "select F_outcome from t_stocktakeItem where F_stocktakeID = :i and F_code = :c",
            {{"i", id}, {"c", code}});
    }
    int countedRows()
    {
        return t.dm().QueryInt(
            "select count(*) from t_stocktakeItem where F_stocktakeID = :i and F_outcome > 0", {{"i", id}});
    }
    void keepScreenshot(const QString& name)
    {
        RunEventsUntil([] { return false; }, 500); // the outcome's flash is over
        const QByteArray png = browser.screenshot();
        const QImage shot = QImage::fromData(png, "PNG");
        EXPECT_EQ(shot.width(), 390) << "the page is looked at in a phone's width";
        // QX_SCREENSHOT_DIR keeps the pictures for the manual.
        const QString dir = qEnvironmentVariable("QX_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QFile f(QDir(dir).filePath(name));
            if (f.open(QIODevice::WriteOnly))
                f.write(png);
        }
    }

    OperState admin;
    int id = 0;
    QStringList codes;
    QStringList addresses;
    QString elsewhere;
    QTemporaryDir work;
    QString video;
    PhoneIdentity identity;
    PhoneService service;
    HeadlessChromium browser;
    ScriptedHost host;
};

TEST_P(PhonePageTest, TheCameraCountsALabelOnceAndTypedCodesAreCountedAtThePlaceChosen)
{
    ASSERT_TRUE(startServer());
    ASSERT_TRUE(startBrowser());

    // Paired: the stocktake's name shows and the spent token has left the address bar.
    ASSERT_TRUE(browser.waitUntil("!document.getElementById('main').hidden", 15000))
        << browser.log().toStdString();
    EXPECT_EQ(
        browser.evaluate("document.getElementById('stocktakeName').textContent").toString(), u("年度盘点"));
    EXPECT_FALSE(browser.evaluate("location.href").toString().contains(QStringLiteral("#p=")));

    // The fake camera films the label; this browser has no detector of its own, so the frames go
    // to the program, which reads them.
    ASSERT_TRUE(captionBecomes(u("相符"), 30000))
        << caption().toStdString() << "\n"
        << browser.evaluate("document.getElementById('cameraNote').textContent").toString().toStdString();
    EXPECT_EQ(outcomeOf(codes[0]), 1);
    EXPECT_EQ(browser.evaluate("document.getElementById('outcome').className").toString(),
        u("outcome match flash"));
    keepScreenshot(QStringLiteral("phone-page.png"));

    // The label stays in view: it is not sent again.
    RunEventsUntil([] { return false; }, 5000);
    EXPECT_EQ(browser.evaluate("document.querySelectorAll('#recent li').length").toInt(), 1);
    EXPECT_EQ(countedRows(), 1);

    // A code typed at a place chosen that is not the asset's own: 位置不符, counted at that place.
    browser.evaluate(QStringLiteral("(() => { const s = document.getElementById('place'); s.value = %1;"
                                    " s.dispatchEvent(new Event('change')); })()")
                         .arg(Js(elsewhere)));
    ASSERT_EQ(browser.evaluate("document.getElementById('place').value").toString(), elsewhere)
        << "the stocktake's places are offered";
    type(codes[1]);
    ASSERT_TRUE(captionBecomes(u("位置不符"))) << caption().toStdString();
    keepScreenshot(QStringLiteral("phone-page-wrong-place.png"));
    EXPECT_EQ(outcomeOf(codes[1]), 2);
    EXPECT_EQ(t.dm().QueryString(
                  "select F_countAddress from t_stocktakeItem where F_stocktakeID = :i and F_code = :c",
                  {{"i", id}, {"c", codes[1]}}),
        elsewhere);

    // Undo from the list takes the count back.
    browser.evaluate("document.querySelector('#recent li .undo').click()");
    ASSERT_TRUE(captionBecomes(u("已撤销")));
    EXPECT_EQ(outcomeOf(codes[1]), 0);

    // The workstation ends this phone: the next scan is refused with a clear message and kept.
    for (const PhoneClientInfo& c : service.clients())
        service.endClient(c.id);
    type(QStringLiteral("ZC-NEW-1"));
    ASSERT_TRUE(browser.waitUntil(QStringLiteral("document.getElementById('banner').textContent.includes(%1)")
                                      .arg(Js(u("重新扫码配对"))),
        10000));
    EXPECT_EQ(caption(), u("待发送"));
    keepScreenshot(QStringLiteral("phone-page-ended.png"));
    EXPECT_EQ(
        browser.evaluate(QStringLiteral("JSON.parse(localStorage.getItem('qx.pending.%1')).length").arg(id))
            .toInt(),
        1);
    EXPECT_EQ(countedRows(), 1);
}

TEST_P(PhonePageTest, ScansMadeWhileTheWorkstationIsAwayAreSentOnceWhenItReturns)
{
    // The camera films the empty desk: only the typed codes count here.
    QString error;
    ASSERT_TRUE(FakeCamera::WriteY4m(video, QImage(), &error)) << error.toStdString();
    ASSERT_TRUE(startServer());
    const quint16 port = service.port();
    ASSERT_TRUE(startBrowser());
    ASSERT_TRUE(browser.waitUntil("!document.getElementById('main').hidden", 15000))
        << browser.log().toStdString();

    // The counting window closes: what is typed now waits on the phone.
    service.stop();
    type(codes[1]);
    type(codes[1]); // typed twice by mistake: two scans, the second one is 已盘
    ASSERT_TRUE(browser.waitUntil(QStringLiteral("document.getElementById('banner').textContent.includes(%1)")
                                      .arg(Js(u("无法连接电脑"))),
        15000));
    keepScreenshot(QStringLiteral("phone-page-away.png"));
    EXPECT_EQ(
        browser.evaluate(QStringLiteral("JSON.parse(localStorage.getItem('qx.pending.%1')).length").arg(id))
            .toInt(),
        2);
    EXPECT_EQ(countedRows(), 0);

    // The window returns on the same port and the phone pairs again: the waiting scans go, each once.
    ASSERT_TRUE(startServer(port));
    browser.call(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), service.pairUrl()}});
    ASSERT_TRUE(captionBecomes(u("已盘"), 20000)) << caption().toStdString();
    EXPECT_EQ(outcomeOf(codes[1]), 1);
    EXPECT_EQ(countedRows(), 1);
    EXPECT_TRUE(
        browser.evaluate(QStringLiteral("localStorage.getItem('qx.pending.%1') === null").arg(id)).toBool());
    EXPECT_TRUE(browser.evaluate("document.getElementById('pending').hidden").toBool());
    EXPECT_TRUE(browser.evaluate("document.getElementById('banner').hidden").toBool());
}

TEST_P(PhonePageTest, TheDesktopAPhoneWithACameraAndAnotherPhoneCountOneStocktakeEachScanOnce)
{
    // The counting window starts the phones' server itself, as the operator's 手机盘点 does,
    // with the certificate in this test's own data folder.
    ScopedOperState login(QStringLiteral("admin"));
    const AppPaths before = AppPaths::current();
    AppPaths::setCurrent(AppPaths::resolve(work.filePath(QStringLiteral("data"))));
    PhoneSetup& setup = PhoneSetup::current();
    setup.settings = t.settings();
    setup.baseDir = t.dir();
    setup.port = 0;
    setup.ready = true;
    TfrmStocktakeCount form(t.dm(), id);
    form.show();
    ASSERT_TRUE(form.startPhones(QHostAddress::LocalHost)) << host.texts().join('\n').toStdString();
    PhoneService& phones = *form.phones();
    ASSERT_TRUE(RunEventsUntil([&] { return !phones.pairUrl().isEmpty(); }, 5000));
    const QString first = phones.pairUrl();

    // The browser's camera counts the label it films.
    ASSERT_TRUE(startBrowserAt(first, phones.certificate()));
    ASSERT_TRUE(captionBecomes(u("相符"), 30000)) << caption().toStdString() << browser.log().toStdString();

    // A second phone pairs with the next code and scans the same asset: told who was first.
    ASSERT_TRUE(RunEventsUntil([&] { return phones.pairUrl() != first; }, 5000));
    PhoneTestClient other(phones.port(), phones.certificate());
    const auto paired = other.post("/api/pair",
        {{"pair", phones.pairUrl().section(QStringLiteral("#p="), 1)}, {"device", u("另一部手机")}});
    ASSERT_EQ(paired.status, 200) << paired.body.toStdString();
    const QByteArray session = paired.json().value("session").toString().toLatin1();
    const auto again
        = other.post("/api/scan", {{"id", u("b-1")}, {"code", codes[0]}, {"place", QString()}}, session);
    EXPECT_EQ(again.json().value("outcome").toString(), u("already")) << again.body.toStdString();
    EXPECT_EQ(again.json().value("countedBy").toString(), u("admin"));

    // The desktop counts the second asset; the camera phone then types it and is told so too.
    form.edtScan->setText(codes[1]);
    form.scanEntered();
    EXPECT_EQ(form.lblResult->text(), u("相符"));
    type(codes[1]);
    ASSERT_TRUE(captionBecomes(u("已盘"))) << caption().toStdString();

    // The other phone counts the third asset at a place it names; sent twice (a lost answer),
    // it is counted once.
    for (int i = 0; i < 2; ++i) {
        const auto r
            = other.post("/api/scan", {{"id", u("b-2")}, {"code", codes[2]}, {"place", elsewhere}}, session);
        EXPECT_EQ(
            r.json().value("outcome").toString(), addresses[2] == elsewhere ? u("match") : u("wrongPlace"))
            << r.body.toStdString();
    }

    // Every scan once, with its outcome and place; the window lists both phones.
    EXPECT_EQ(countedRows(), 3);
    EXPECT_EQ(outcomeOf(codes[0]), 1);
    EXPECT_EQ(outcomeOf(codes[1]), 1);
    EXPECT_EQ(outcomeOf(codes[2]), addresses[2] == elsewhere ? 1 : 2);
    EXPECT_EQ(t.dm().QueryString(
                  "select F_countAddress from t_stocktakeItem where F_stocktakeID = :i and F_code = :c",
                  {{"i", id}, {"c", codes[2]}}),
        elsewhere);
    EXPECT_EQ(browser.evaluate("document.querySelectorAll('#recent li').length").toInt(), 2);
    // Each phone's counts as the window lists them: one each (a retry and an 已盘 count nothing).
    const auto counts = [&] {
        QList<int> n;
        for (const PhoneClientInfo& c : phones.clients())
            n.append(c.scans);
        return n;
    };
    EXPECT_TRUE(RunEventsUntil([&] { return counts() == QList<int> {1, 1}; }, 5000)) << counts().size();
    form.stopPhones();
    setup.ready = false;
    AppPaths::setCurrent(before);
}

TEST_P(PhonePageTest, AScanTheDatabaseCouldNotTakeIsSaidAndSentAgainOnce)
{
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "only a server's connection can be lost under the program";
    QString error;
    ASSERT_TRUE(FakeCamera::WriteY4m(video, QImage(), &error)) << error.toStdString();
    ASSERT_TRUE(startServer());
    ASSERT_TRUE(startBrowser());
    ASSERT_TRUE(browser.waitUntil("!document.getElementById('main').hidden", 15000))
        << browser.log().toStdString();

    // The database server ends the program's connections, as a restart would.
    QSqlQuery q(t.db());
    ASSERT_TRUE(q.exec("select pg_terminate_backend(pid) from pg_stat_activity "
                       "where datname = current_database() and pid <> pg_backend_pid()"));
    type(codes[0]);
    // The phone says why and keeps the scan; once the program has its connection back the scan
    // goes again by itself and is counted once.
    ASSERT_TRUE(captionBecomes(u("未能记录"), 10000)) << caption().toStdString();
    EXPECT_EQ(browser.evaluate("document.getElementById('outcomeMessage').textContent").toString(),
        DataServices::lostText(false));
    EXPECT_TRUE(browser.evaluate("document.getElementById('banner').textContent")
                    .toString()
                    .contains(u("稍后自动补发")));
    EXPECT_FALSE(browser.evaluate("document.getElementById('pending').hidden").toBool());
    ASSERT_TRUE(captionBecomes(u("相符"), 20000)) << caption().toStdString();
    EXPECT_EQ(countedRows(), 1);
    EXPECT_EQ(outcomeOf(codes[0]), 1);
    EXPECT_TRUE(browser.evaluate("document.getElementById('pending').hidden").toBool());
    EXPECT_TRUE(browser.evaluate("document.getElementById('banner').hidden").toBool());
    EXPECT_EQ(browser.evaluate("document.querySelectorAll('#recent li').length").toInt(), 1);
}

TEST_P(PhonePageTest, ABrowserWithItsOwnDetectorReadsTheCameraItselfAndSendsNoFrames)
{
    // Debian's Chromium has no barcode detector on Linux; a phone's browser has. One is given to
    // the page before it loads, standing for the phone's: it reads the label's code in every
    // frame of the video it is handed.
    QString error;
    ASSERT_TRUE(FakeCamera::WriteY4m(video, QImage(), &error)) << error.toStdString();
    ASSERT_TRUE(startServer());
    ASSERT_TRUE(startBrowserAt(QStringLiteral("about:blank"), service.certificate()));
    const QString detector = QStringLiteral(
        "window.BarcodeDetector = class {"
        "  static async getSupportedFormats() { return ['qr_code', 'code_128', 'ean_13', 'aztec']; }"
        "  constructor(options) { window.detectorFormats = options.formats; window.detections = 0; }"
        "  async detect(video) { window.detections++;"
        "    return video.videoWidth ? [{ rawValue: %1, format: 'qr_code' }] : []; }"
        "};")
                                 .arg(Js(codes[0]));
    browser.call(QStringLiteral("Page.enable"));
    ASSERT_FALSE(browser.call(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"), {{"source", detector}})
                     .contains(QStringLiteral("error")));
    browser.call(QStringLiteral("Page.navigate"), {{"url", service.pairUrl()}});
    ASSERT_TRUE(captionBecomes(u("相符"), 20000))
        << caption().toStdString() << " "
        << browser.evaluate("document.getElementById('cameraNote').textContent").toString().toStdString();
    EXPECT_EQ(browser.evaluate("document.getElementById('cameraNote').textContent").toString(),
        u("正在识别（手机识别）"));
    EXPECT_EQ(browser.evaluate("window.detectorFormats.join(' ')").toString(), u("qr_code code_128 ean_13"))
        << "the formats our labels print that the browser knows";
    // The code stays in view for seconds: read again and again, counted once, no frame sent.
    ASSERT_TRUE(browser.waitUntil("window.detections > 20", 10000));
    EXPECT_EQ(browser.evaluate("document.querySelectorAll('#recent li').length").toInt(), 1);
    EXPECT_EQ(countedRows(), 1);
    EXPECT_FALSE(
        browser.evaluate("performance.getEntriesByType('resource').some(e => e.name.includes('/api/frame'))")
            .toBool());
}

QX_INSTANTIATE_ENGINES(PhonePageTest);
