/*
 * Checks which menus, toolbar buttons and keys of the main window answer to an operator's rights,
 * against a test database. A test builds a window, asks Rights for the commands an operator may
 * see, hands them to SetLimits and reads the window's actions back. Operators other than the
 * administrator must be added with grant before their rights are read. The scripted host supplies
 * the answers to questions and records message texts and opened files, so answers are set before
 * the step that asks.
 */
#include "AppPaths.h"
#include "AssetRegisterView.h"
#include "CommandCodes.h"
#include "IniFile.h"
#include "OperState.h"
#include "Rights.h"
#include "ScriptedHost.h"
#include "TFrmMain.h"
#include "TestDb.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

QStringList visibleTopMenus(TFrmMain& w)
{
    QStringList out;
    for (QAction* a : w.menuBar()->actions())
        if (a->isVisible())
            out << a->text();
    return out;
}

// Separators are visible actions too, so they are filtered out to keep the list to real captions.
QStringList visibleToolbar(QToolBar* bar)
{
    QStringList out;
    for (QAction* a : bar->actions())
        if (a->isVisible() && !a->isSeparator())
            out << a->text();
    return out;
}

} // namespace

class MainWindowTest : public DbTest
{
protected:
    // Returns void because ASSERT_TRUE leaves a function with a plain return.
    void grant(const QString& oper, const QList<int>& codes)
    {
        ASSERT_TRUE(
            t.dm().ExecSql("insert into OperList (F_Name, F_PassWord) values (:n, '')", {{"n", oper}}));
        for (int code : codes) {
            // OperLimit stores the right's name, not its code, so the select looks the name up in
            // Limits.
            ASSERT_TRUE(t.dm().ExecSql("insert into OperLimit (F_OperName, F_lmtName) "
                                       "select :n, F_name from Limits where F_code = :c",
                {{"n", oper}, {"c", QString::number(code)}}));
        }
    }
    ScriptedHost host;
    IniFile config;
};

TEST_P(MainWindowTest, RightsShowExactlyTheirCommandsAndMenus)
{
    TFrmMain w(t.dm(), config, AppPaths::current());
    // The name is padded and in mixed case, yet all nine menus are expected: the lookup must
    // ignore both.
    w.SetLimits(Rights::VisibleCommands(t.dm(), " Admin "));
    EXPECT_EQ(visibleTopMenus(w),
        QStringList({"文件", "编辑", "输出", "统计", "数据", "盘点", "视图", "工具", "帮助"}));
    EXPECT_TRUE(w.action(Cmd::BackupRestore)->isVisible());

    grant("none", {});
    w.SetLimits(Rights::VisibleCommands(t.dm(), "none"));
    EXPECT_EQ(visibleTopMenus(w), QStringList({"视图", "工具", "帮助"}));
    EXPECT_EQ(visibleToolbar(w.ToolBar1), QStringList({"重新登录", "刷新", "排序", "关闭"}));

    // One right can show several commands: AssetNew also brings DetailNew and the 编辑 menu, but not
    // the editing, renaming or batch commands.
    grant("clerk", {Cmd::AssetNew});
    w.SetLimits(Rights::VisibleCommands(t.dm(), "clerk"));
    EXPECT_TRUE(w.action(Cmd::DetailNew)->isVisible());
    EXPECT_FALSE(w.action(Cmd::DetailEdit)->isVisible());
    EXPECT_FALSE(w.action(Cmd::DetailRename)->isVisible());
    EXPECT_FALSE(w.action(Cmd::BatchTypeChange)->isVisible());
    EXPECT_EQ(visibleTopMenus(w), QStringList({"编辑", "视图", "工具", "帮助"}));
    // Coming back to the administrator shows everything again.
    w.SetLimits(Rights::VisibleCommands(t.dm(), "ADMIN"));
    EXPECT_TRUE(w.action(Cmd::BackupRestore)->isVisible());
    EXPECT_TRUE(w.action(Cmd::BatchTypeChange)->isVisible());
}

TEST_P(MainWindowTest, KeysRunShownCommandsBeforeTheControlsSeeThem)
{
    TFrmMain w(t.dm(), config, AppPaths::current());
    w.SetLimits(Rights::VisibleCommands(t.dm(), "admin"));
    int deletes = 0, adds = 0;
    // The handlers only count, so the test sees whether a key reached its command.
    w.setCommand(Cmd::AssetDelete, [&] { deletes++; });
    w.setCommand(Cmd::AssetNew, [&] { adds++; });
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    w.registerView()->Edit1->setFocus();
    // A line edit has its own use for Delete and Ctrl+A, so these counts prove the window takes
    // the keys first.
    QTest::keyClick(w.registerView()->Edit1, Qt::Key_Delete);
    QTest::keyClick(w.registerView()->Edit1, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(deletes, 1) << "Delete in the search box deletes the asset";
    EXPECT_EQ(adds, 1);

    grant("viewer", {});
    // The same window gets narrower rights, so SetLimits must also withdraw keys that worked a
    // moment ago.
    w.SetLimits(Rights::VisibleCommands(t.dm(), "viewer"));
    QTest::keyClick(w.registerView()->Edit1, Qt::Key_Delete);
    EXPECT_EQ(deletes, 1) << "a hidden command does not run from its key";

    // Esc asks before closing; "no" keeps the window.
    host.answers = {MessNo};
    QTest::keyClick(w.registerView()->Edit1, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(host.texts().last(), QStringLiteral("真的要退出“Quorvex固定资产管理软件 ”软件吗？"));
    host.answers = {MessYes};
    w.close();
    EXPECT_FALSE(w.isVisible());
}

TEST_P(MainWindowTest, CommandsWithoutTheirFormStayDisabled)
{
    TFrmMain w(t.dm(), config, AppPaths::current());
    w.SetLimits(Rights::VisibleCommands(t.dm(), "admin"));
    EXPECT_TRUE(w.action(Cmd::ChangePassword)->isEnabled());
    EXPECT_TRUE(w.action(Cmd::Operators)->isEnabled());
    // Visibility follows the right and enabling follows the form, so the administrator sees this
    // command but cannot run it.
    EXPECT_FALSE(w.action(Cmd::Depreciation)->isEnabled()) << "shown by its right, waiting for its form";
    EXPECT_FALSE(w.runCommand(Cmd::Depreciation));
    EXPECT_EQ(w.action(Cmd::ReportCategorySummary)->text(), QStringLiteral("固定资分类统计表"));
}

// The help menu opens the pages where the program's shipped files are: beside the executable, or
// in share/quorvex once installed; a desktop with nothing to show them says so.
TEST_P(MainWindowTest, TheHelpPagesOpenFromWhereTheProgramsFilesAre)
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath("usr/bin"));
    QDir().mkpath(root.filePath("usr/share/quorvex"));
    for (const char* page : {"usr/share/quorvex/help.html", "usr/share/quorvex/readme.txt"}) {
        QFile f(root.filePath(page));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Set after the ASSERTs above, so that a failing one cannot return with the temporary paths
    // still current, and before the window, which is given the current paths.
    AppPaths::setCurrent(AppPaths::resolve(root.filePath("usr/bin"), root.filePath("home")));
    TFrmMain w(t.dm(), config, AppPaths::current());
    w.SetLimits(Rights::VisibleCommands(t.dm(), "admin"));
    EXPECT_TRUE(w.runCommand(Cmd::HelpFile));
    EXPECT_TRUE(w.runCommand(Cmd::Readme));
    host.openSucceeds = false;
    // The result says that the command ran, not that the page appeared: a failed opening still
    // returns true, is recorded as the third opened path and gives the one message.
    EXPECT_TRUE(w.runCommand(Cmd::HelpFile));
    AppPaths::setCurrent(AppPaths::resolve(QCoreApplication::applicationDirPath()));
    const QString share = QDir::cleanPath(root.filePath("usr/share/quorvex"));
    EXPECT_EQ(host.opened, QStringList({share + "/help.html", share + "/readme.txt", share + "/help.html"}));
    EXPECT_EQ(host.texts(), QStringList {QStringLiteral("无法打开文件：help.html")});
}

QX_INSTANTIATE_ENGINES(MainWindowTest);
