/*
 * Drives the counting window, its phone service and the apply window against a fresh database per
 * engine, then checks labels, grids and stored rows. The fixture stores three assets and one
 * stocktake; a test opens a form on that stocktake's id and feeds it codes as a scanner would. A
 * second connection plays another workstation, so the form meets changes it did not make itself.
 * Questions are answered from the scripted host, so an answer has to be queued before the click
 * that asks.
 */
#include "TfrmStocktakeCount.h"
#include "AppPaths.h"
#include "AssetCodeKey.h"
#include "CodeListCombo.h"
#include "OperState.h"
#include "PhoneCertificate.h"
#include "PhoneService.h"
#include "PhoneSetup.h"
#include "PhoneTestClient.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "Stocktake.h"
#include "StocktakeScan.h"
#include "TestDb.h"
#include "TfrmStocktakeApply.h"
#include "Workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// The counting window as a scanner drives it: a code typed and Enter, into the one scan of core.
class TfrmStocktakeCountTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function alone; without this check the
        // inserts would still run for a PostgreSQL case that has no server.
        if (IsSkipped())
            return;
        // Plain SQL does not derive the key column, so AssetCodeKey fills it here. The address 车库
        // is the booked place that the scans below are compared with.
        for (const char* code : {"A-1", "A-2", "A-3"})
            ASSERT_TRUE(
                t.dm().ExecSql("insert into t_assets (F_code, F_codeKey, F_name, F_useDept, F_Address) "
                               "values (:c, :k, 'x', :d, :a)",
                    {{"c", code}, {"k", AssetCodeKey(code)}, {"d", QString::fromUtf8("财务部")},
                        {"a", QString::fromUtf8("车库")}}));
        id = Stocktake::Create(t.dm(), CurOper(), "count", QDate(2024, 12, 31), {}).id;
        ASSERT_GT(id, 0);
    }
    // Presses Return after the text, so the form's own handler does the scan. "A-1" goes in key by
    // key, while a label holding 一号楼 is inserted whole.
    void type(TfrmStocktakeCount& form, const QString& text)
    {
        // A scanner types the code's characters; the test's key events know only ASCII.
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(form.edtScan, text);
        else
            form.edtScan->insert(text);
        QTest::keyClick(form.edtScan, Qt::Key_Return);
    }
    // Set at construction, so SetUp already creates the stocktake as admin; the duplicate message
    // names this operator.
    ScopedOperState oper {QStringLiteral("admin")};
    ScriptedHost host;
    int id = 0;
};

TEST_P(TfrmStocktakeCountTest, EachScanShowsAtOnceAndTheFieldIsReadyForTheNext)
{
    TfrmStocktakeCount form(t.dm(), id);
    form.show();
    type(form, StocktakeScan::PlaceLabelText(QString::fromUtf8("一号楼")));
    EXPECT_EQ(form.cbbPlace->currentText(), QString::fromUtf8("一号楼")) << "a location label sets the place";
    type(form, "A-1");
    EXPECT_EQ(form.lblResult->text(), QString::fromUtf8("位置不符：账面地点 车库"));
    EXPECT_TRUE(form.edtScan->text().isEmpty());
    // A widget has focus only in an active window, which a test platform may not grant; the second
    // condition lets that case pass.
    EXPECT_TRUE(form.edtScan->hasFocus() || !form.isActiveWindow());
    form.cbbPlace->setCurrentText(QString::fromUtf8("车库"));
    // Lower case on purpose: a-2 has to find the asset stored as A-2, and the A-2 typed next then
    // counts as its repeat.
    type(form, "a-2");
    EXPECT_EQ(form.lblResult->text(), QString::fromUtf8("相符"));
    type(form, "A-2");
    EXPECT_TRUE(form.lblResult->text().startsWith(QString::fromUtf8("重复：admin")))
        << form.lblResult->text().toStdString();
    type(form, "NEW-9");
    EXPECT_EQ(form.lblResult->text(), QString::fromUtf8("盘盈：账上没有此编号，已记录"));
    // The rows are A-1, a-2, the repeated A-2 and NEW-9; the place label leaves none.
    EXPECT_EQ(form.grdLast->rowCount(), 4);
    // A-1 counts although it is in the wrong place, and the repeat adds nothing: 2 of 3 is 66.67
    // percent, shown cut to 66. NEW-9 is told apart as an extra and does not raise the 2.
    EXPECT_EQ(form.lblTotals->text(), QString::fromUtf8("已盘 2 / 应盘 3（66%），盘盈 1"));

    // Another workstation's count shows on refresh.
    {
        Workstation other(t);
        ScanInput in;
        in.code = "A-3";
        ASSERT_EQ(StocktakeScan::Scan(other.dm(), CurOper(), id, in).outcome, ScanOutcome::Match);
    }
    form.refreshTotals();
    EXPECT_EQ(form.lblTotals->text(), QString::fromUtf8("已盘 3 / 应盘 3（100%），盘盈 1"));

    // Undo of the newest scan (the extra code), confirmed.
    host.answers = {MessYes};
    // The newest scan stands in row 0, so this selects NEW-9. Undoing it lowers the extras from 1
    // to 0 and leaves the 3 counted assets alone.
    form.grdLast->selectRow(0);
    form.undoClick();
    EXPECT_EQ(form.lblTotals->text(), QString::fromUtf8("已盘 3 / 应盘 3（100%），盘盈 0"));
    EXPECT_EQ(form.grdLast->rowCount(), 3);
}

TEST_P(TfrmStocktakeCountTest, APastedListIsCountedAndAStocktakeFinishedElsewhereRefusesTheScan)
{
    TfrmStocktakeCount form(t.dm(), id);
    // A line break and a comma with a space both separate codes, so this text holds three.
    form.countPasted("A-1\nA-2, NEW-1");
    EXPECT_EQ(form.lblAsset->text(), QString::fromUtf8("共 3 条：相符 2，盘盈 1"));
    {
        Workstation other(t);
        StocktakeHeader h;
        // Finish is given the version together with the id, so the header is loaded first; an
        // empty string from Finish means success.
        ASSERT_TRUE(Stocktake::Load(other.dm(), id, &h));
        ASSERT_EQ(Stocktake::Finish(other.dm(), CurOper(), {h.id, h.version}), QString());
    }
    type(form, "A-3");
    EXPECT_EQ(form.lblResult->text(), Stocktake::FinishedText());
    // The 2 are A-1 and A-2 from the pasted list: the refused A-3 left no outcome, and the extra
    // NEW-1 does not enter this number.
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_stocktakeItem where F_outcome > 0"), 2);
}

TEST_P(TfrmStocktakeCountTest, TheApplyWritesTheChosenLossesThroughCore)
{
    // Nothing has been scanned, so all three assets are losses: each gets the chosen state and one
    // row in t_BGrec.
    TfrmStocktakeApply form(t.dm(), id);
    form.chkMoves->setChecked(false);
    form.chkLosses->setChecked(true);
    form.cbbState->setCurrentText(QString::fromUtf8("丢失"));
    form.okClick();
    EXPECT_TRUE(form.applied());
    EXPECT_EQ(t.dm().QueryInt(
                  "select count(*) from t_assets where F_useState = :s", {{"s", QString::fromUtf8("丢失")}}),
        3);
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_BGrec"), 3);
}

// Covers the test below as well, since GoogleTest expands the suite's cases when it is
// initialised, not at this place in the source.
QX_INSTANTIATE_ENGINES(TfrmStocktakeCountTest);

TEST_P(TfrmStocktakeCountTest, PhonesPairByTheQrCodeCountIntoTheWindowAndAreEndedWithIt)
{
    QTemporaryDir data;
    const AppPaths before = AppPaths::current();
    AppPaths::setCurrent(AppPaths::resolve(data.path()));
    PhoneSetup& setup = PhoneSetup::current();
    // A copy, while setup is a reference to the shared object: the changes below reach the
    // service, and the copy brings the old values back at the end.
    const PhoneSetup saved = setup;
    setup.settings = t.settings();
    setup.baseDir = t.dir();
    // Above 65535, the highest TCP port, so startPhones has to refuse it.
    setup.port = 70000;
    setup.ready = true;
    quint16 port = 0;
    {
        TfrmStocktakeCount form(t.dm(), id);
        form.show();
        // A port the setting cannot mean is said, and nothing starts.
        EXPECT_FALSE(form.startPhones(QHostAddress::LocalHost));
        ASSERT_FALSE(host.messages.isEmpty());
        EXPECT_TRUE(host.messages.last().first.contains("[Phone] Port"))
            << host.messages.last().first.toStdString();
        EXPECT_FALSE(form.phones()->running());
        // Port 0 lets the system pick a free one, so parallel runs do not collide; the real number
        // is read back from the service below.
        setup.port = 0;
        ASSERT_TRUE(form.startPhones(QHostAddress::LocalHost));
        EXPECT_TRUE(form.grpPhone->isVisible());
        EXPECT_FALSE(form.lblPhoneQr->pixmap().isNull());
        const PhoneService& phones = *form.phones();
        port = phones.port();
        EXPECT_EQ(form.lblPhoneFingerprint->text(), PhoneCertificate::FingerprintText(phones.certificate()));
        // The certificate is the installation's, in the operator's data folder.
        EXPECT_TRUE(QFile::exists(data.path() + "/phone/key.pem"));
        // The address is not there at once; qWaitFor keeps events running while it polls.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !phones.pairUrl().isEmpty(); }));
        // The QR code holds the address with the token, which the label beside it does not show.
        const QString url = phones.pairUrl();
        EXPECT_TRUE(url.startsWith(QStringLiteral("https://127.0.0.1:%1/#p=").arg(port)));
        EXPECT_FALSE(form.lblPhoneUrl->text().contains(url.section("#p=", 1)));

        PhoneTestClient phone(port, phones.certificate());
        // The token is what follows "#p=" in the address. Pairing trades it for a session, which
        // the later requests carry.
        const auto paired = phone.post("/api/pair", {{"pair", url.section("#p=", 1)}, {"device", "Pixel"}});
        ASSERT_EQ(paired.status, 200);
        const QByteArray session = paired.json().value("session").toString().toLatin1();
        const auto r = phone.post(
            "/api/scan", {{"id", "1"}, {"code", "A-1"}, {"place", QString::fromUtf8("车库")}}, session);
        EXPECT_EQ(r.json().value("outcome").toString(), "match");
        // The desktop lists the phone with its scan, and its count shows in the totals.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return form.grdPhones->rowCount() == 1 && form.grdPhones->item(0, 3)->text() == "1"; }));
        EXPECT_EQ(form.grdPhones->item(0, 1)->text(), "Pixel");
        EXPECT_TRUE(form.lblTotals->text().startsWith(QString::fromUtf8("已盘 1 / 应盘 3")))
            << form.lblTotals->text().toStdString();
        form.grdPhones->selectRow(0);
        host.answers << MessYes;
        form.phoneEndClick();
        // The same session worked for the first scan, so the 403 comes from ending the phone, not
        // from a bad request.
        EXPECT_EQ(phone.post("/api/scan", {{"id", "2"}, {"code", "A-2"}}, session).status, 403);
        // Closing the window stops the server, though the window object lives on.
        form.btnClose->click();
        EXPECT_FALSE(form.phones()->running());
        PhoneTestClient late(port, QSslCertificate());
        EXPECT_FALSE(late.connect());
    }
    // The inner block has destroyed the form and its service by now, so neither sees the settings
    // and folders change back.
    setup = saved;
    AppPaths::setCurrent(before);
}
