/*
 * Checks that the handlers InstallStats registers open the right dialogs over the main window.
 * RecordingCommandHost takes the place of that window and keeps the handlers by code. A test sets
 * the operator, installs the handlers, queues a callback in ScriptedHost to inspect the next
 * dialog, then runs one command. The callback copies what it sees into locals, which are compared
 * once the command returns.
 */
#include "InstallStats.h"
#include "CommandCodes.h"
#include "CommandHost.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QDialog>
#include <QMap>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A window that only keeps the handlers it is given.
class RecordingCommandHost : public CommandHost
{
public:
    QAction* action(int) const override { return nullptr; }
    void setCommand(int code, const std::function<void()>& handler) override { handlers[code] = handler; }
    bool allowed(int) const override { return true; }
    bool runCommand(int code) override
    {
        // value() gives an empty function for an unknown code without adding an entry, so a
        // command that was not installed returns false and fails the caller's ASSERT_TRUE instead
        // of throwing.
        if (!handlers.value(code))
            return false;
        handlers[code]();
        return true;
    }
    QWidget* commandWindow() override { return &window; }

    QMap<int, std::function<void()>> handlers;
    QWidget window;
};

} // namespace

class InstallStatsTest : public DbTest
{
};

TEST_P(InstallStatsTest, EachStatisticsCommandOpensItsListModally)
{
    ScopedOperState oper {QStringLiteral("admin")};
    ScriptedHost host;
    RecordingCommandHost commands;
    InstallStats(commands, t.dm());
    const std::pair<int, const char*> cases[] = {{Cmd::ChangeQuery, "固定资产变更查询统计列表"},
        {Cmd::AccessoryStatistics, "固定资产附属配件统计列表"},
        {Cmd::DocumentStatistics, "固定资产附属文档统计列表"}};
    for (const auto& [command, caption] : cases) {
        QString title;
        bool modal = false;
        // Queued before the command runs, because the dialog opens inside runCommand. It captures
        // locals of this iteration by reference, so it must be used up before the next one starts.
        host.dialogs << [&](QObject* dialog) {
            auto* form = qobject_cast<QDialog*>(dialog);
            title = form ? form->windowTitle() : QString();
            modal = form && form->parentWidget() == &commands.window;
            return 0;
        };
        ASSERT_TRUE(commands.runCommand(command)) << command;
        EXPECT_EQ(title, QString::fromUtf8(caption));
        EXPECT_TRUE(modal) << "over the main window";
        // An empty queue proves the callback was taken, so title and modal come from a dialog that
        // did open.
        EXPECT_TRUE(host.dialogs.isEmpty());
    }
}

TEST_P(InstallStatsTest, TheDepreciationAndDetailCommandsOpenTheirStatistics)
{
    ScopedOperState oper {QStringLiteral("admin")};
    ScriptedHost host;
    RecordingCommandHost commands;
    InstallStats(commands, t.dm());
    const std::pair<int, const char*> cases[]
        = {{Cmd::Depreciation, "固定资产折旧统计"}, {Cmd::DetailStatistics, "固定资产明细统计列表"}};
    for (const auto& [code, caption] : cases) {
        QString title;
        host.dialogs << [&](QObject* dialog) {
            auto* form = qobject_cast<QDialog*>(dialog);
            // The parent check is folded into the title: a dialog over another window leaves it
            // empty, and the caption comparison below fails.
            title = form && form->parentWidget() == &commands.window ? form->windowTitle() : QString();
            return 0;
        };
        ASSERT_TRUE(commands.runCommand(code)) << code;
        EXPECT_EQ(title, QString::fromUtf8(caption)) << code;
    }
}

TEST_P(InstallStatsTest, TheDepreciationStatisticsOpenModally)
{
    ScopedOperState oper {QStringLiteral("admin")};
    ScriptedHost host;
    RecordingCommandHost commands;
    InstallStats(commands, t.dm());
    const std::pair<int, const char*> cases[]
        = {{Cmd::YearlyDepreciation, "固定资产年度折旧统计"}, {Cmd::Statistics, "资产统计分析图表"}};
    for (const auto& [code, caption] : cases) {
        QString title;
        host.dialogs << [&](QObject* dialog) {
            auto* form = qobject_cast<QDialog*>(dialog);
            title = form && form->parentWidget() == &commands.window ? form->windowTitle() : QString();
            return 0;
        };
        ASSERT_TRUE(commands.runCommand(code));
        EXPECT_EQ(title, QString::fromUtf8(caption));
    }
}

QX_INSTANTIATE_ENGINES(InstallStatsTest);
