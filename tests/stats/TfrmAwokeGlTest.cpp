/*
 * Checks the reminder window that opens at program start for due clients, lendings and assets.
 * ShowAtStart reads the switch and day count from an ini file and returns either a window placed
 * over the main one or null; closing through Button3Click writes both settings back. The fixture
 * supplies the ini file and a visible main window, and the tests fill the tables with dates
 * relative to today, so the results do not depend on the day of the run.
 */
#include "TfrmAwokeGl.h"

#include "DataGrid.h"
#include "IniFile.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QSignalSpy>
#include <QSpinBox>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// The reminder windows alive under parent once pending deletions have run.
int windowsOver(QWidget& parent)
{
    // Qt runs deferred deletions from the event loop, which does not turn here, so they are sent
    // by hand. Without this a window already given up would still be counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return int(parent.findChildren<TfrmAwokeGl*>().size());
}

// Takes the colour the model gives for the row's first cell. A row without its own colour yields
// an invalid QColor, which differs from the alert colour.
QColor textColour(const DataGrid* grid, int row)
{
    return grid->model()->data(grid->model()->index(row, 0), Qt::ForegroundRole).value<QColor>();
}

} // namespace

class TfrmAwokeGlTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Placed in the test's own directory; no switch is stored until a test writes one.
        config.open(QDir(t.dir()).filePath(QStringLiteral("Config.ini")));
        // The main window must be shown to have a native window handle, which the transient parent
        // checks compare against.
        main.show();
    }

    // Stores one client whose reminder date lies the given number of days from today; 0 means due
    // today.
    void clientDueIn(int days)
    {
        ASSERT_TRUE(t.dm().ExecSql("insert into t_client (F_name, f_awokeDate) values (:n, :d)",
            {{"n", QStringLiteral("客户%1").arg(days)}, {"d", QDate::currentDate().addDays(days)}}));
    }

    ScopedOperState oper {QStringLiteral("admin")};
    ScriptedHost host;
    IniFile config;
    // Declared last and therefore destroyed first: reminder windows that are still its children go
    // while config and host exist.
    QWidget main;
};

TEST_P(TfrmAwokeGlTest, AtStartUpTheWindowStaysOnlyWhenSwitchedOnAndSomethingIsDue)
{
    struct Case
    {
        const char* flag; // nullptr: no key
        int dueIn; // a client due in that many days; -1 none
        bool stays;
    };
    // The case without a key has to come first, because the ini file is shared by the loop and a
    // flag once written stays for the later cases.
    const Case cases[] = {
        {nullptr, 0, false},
        {"0", 0, false},
        {"1", -1, false},
        {"1", 3, false}, // beyond the default of 0 days
        {"1", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.flag ? c.flag : "none") << ", due in " << c.dueIn);
        // Clients from the preceding case would otherwise count as due in this one.
        ASSERT_TRUE(t.dm().ExecSql("delete from t_client"));
        if (c.dueIn >= 0)
            clientDueIn(c.dueIn);
        if (c.flag)
            config.writeString(QStringLiteral("SET"), QStringLiteral("AwokeFlag"), QLatin1String(c.flag));
        TfrmAwokeGl* form = TfrmAwokeGl::ShowAtStart(t.dm(), config, &main);
        EXPECT_EQ(form != nullptr, c.stays);
        // The count adds to the null check: a window that was built and then found unnecessary
        // must also be gone from the main window's children.
        EXPECT_EQ(windowsOver(main), c.stays ? 1 : 0);
        if (form) {
            EXPECT_TRUE(form->isVisible());
            // Over the main window as its own window, never above the program's message boxes.
            EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            ASSERT_NE(form->windowHandle(), nullptr);
            ASSERT_NE(main.windowHandle(), nullptr);
            EXPECT_EQ(form->windowHandle()->transientParent(), main.windowHandle());
            EXPECT_FALSE(form->isModal());
            EXPECT_EQ(textColour(form->DBGridEh1, 0), DataGrid::alertColors().text) << "due today";
            form->close();
            // Closing deletes the window, so form must not be used after this line.
            EXPECT_EQ(windowsOver(main), 0);
        }
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

// After the main window moved to a chosen asset the reminders step behind it and stay open.
TEST_P(TfrmAwokeGlTest, SteppingBehindKeepsTheWindowOpenButNoLongerOnTop)
{
    clientDueIn(0);
    config.writeBool(QStringLiteral("set"), QStringLiteral("awokeflag"), true);
    TfrmAwokeGl* form = TfrmAwokeGl::ShowAtStart(t.dm(), config, &main);
    ASSERT_NE(form, nullptr);
    // Taken before the step, to show that the window neither moves nor changes size.
    const QRect place = form->geometry();
    form->stepBehind();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_NE(form->windowHandle(), nullptr);
    // Without a transient parent the window is no longer tied above the main window, which can
    // then cover it.
    EXPECT_EQ(form->windowHandle()->transientParent(), nullptr);
    EXPECT_EQ(form->geometry(), place);
    EXPECT_EQ(form->DBGridEh1->rowCount(), 1) << "the lists stay";
    form->close();
}

TEST_P(TfrmAwokeGlTest, ClosingWritesTheSwitchAndTheDayCount)
{
    clientDueIn(5);
    config.writeBool(QStringLiteral("set"), QStringLiteral("awokeflag"), true);
    // Equal to the client's distance, so this checks that the last day of the range still counts
    // as due.
    config.writeInt(QStringLiteral("set"), QStringLiteral("awokeday"), 5);
    TfrmAwokeGl* form = TfrmAwokeGl::ShowAtStart(t.dm(), config, &main);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->CheckBox1->isChecked());
    EXPECT_EQ(form->rseDate->value(), 5);
    EXPECT_EQ(form->DBGridEh1->rowCount(), 1);
    EXPECT_NE(textColour(form->DBGridEh1, 0), DataGrid::alertColors().text) << "not due today";

    form->CheckBox1->setChecked(false);
    form->rseDate->setValue(12);
    form->Button3Click();
    // A second IniFile on the same path shows that the values reached the disk and not just the
    // memory of config.
    const IniFile reread(config.path());
    // The defaults, true here and -1 below, differ from the expected values, so a missing key
    // fails the test.
    EXPECT_FALSE(reread.readBool(QStringLiteral("set"), QStringLiteral("awokeflag"), true));
    EXPECT_EQ(reread.readInt(QStringLiteral("set"), QStringLiteral("awokeday"), -1), 12);
    // The client due in 5 days lies within the stored 12, so the switch alone keeps the window
    // away.
    EXPECT_EQ(TfrmAwokeGl::ShowAtStart(t.dm(), config, &main), nullptr) << "switched off for the next start";
}

TEST_P(TfrmAwokeGlTest, OpeningALendingOrAnAssetAsksForThatAsset)
{
    const QDate today = QDate::currentDate();
    // One year of use that began a year ago ends about today, well within the 31 days set below.
    ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_mainID, F_code, F_begDate, F_UseYears, F_Method) "
                               "values (41, 'A41', :b, 1, :m)",
        {{"b", today.addYears(-1)}, {"m", QStringLiteral("平均年限法")}}));
    ASSERT_TRUE(t.dm().ExecSql("insert into t_AssetJY (F_mainID, F_ZCcode, F_NHdate, F_flag) "
                               "values (41, 'A41', :p, 0)",
        {{"p", today.addDays(-3)}}));
    // Built directly, so the start-up switch plays no part and the lists are filled by
    // Button1Click after the day count is set.
    TfrmAwokeGl form(t.dm(), config);
    form.show();
    form.rseDate->setValue(31);
    form.Button1Click();
    ASSERT_EQ(form.DBGridEh2->rowCount(), 1);
    ASSERT_EQ(form.DBGridEh3->rowCount(), 1);
    EXPECT_EQ(textColour(form.DBGridEh2, 0), DataGrid::alertColors().text) << "overdue";

    QSignalSpy chosen(&form, &TfrmAwokeGl::assetChosen);
    Q_EMIT form.DBGridEh2->rowDoubleClicked(0);
    Q_EMIT form.DBGridEh3->enterPressed(0);
    Q_EMIT form.DBGridEh1->rowDoubleClicked(0); // a client is no asset
    // One lending by double click and one asset by Enter, in that order; both carry 41, the
    // F_mainID stored above, as first argument.
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0][0].toInt(), 41);
    EXPECT_EQ(chosen[1][0].toInt(), 41);
}

QX_INSTANTIATE_ENGINES(TfrmAwokeGlTest);
