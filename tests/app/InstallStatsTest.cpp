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

TEST_P(InstallStatsTest, TheChangeQueryCommandOpensTheChangeQueryModally)
{
    ScopedOperState oper {QStringLiteral("admin")};
    ScriptedHost host;
    RecordingCommandHost commands;
    InstallStats(commands, t.dm());
    QString title;
    bool modal = false;
    host.dialogs << [&](QObject* dialog) {
        auto* form = qobject_cast<QDialog*>(dialog);
        title = form ? form->windowTitle() : QString();
        modal = form && form->parentWidget() == &commands.window;
        return 0;
    };
    ASSERT_TRUE(commands.runCommand(Cmd::ChangeQuery));
    EXPECT_EQ(title, QString::fromUtf8("固定资产变更查询统计列表"));
    EXPECT_TRUE(modal) << "over the main window";
    EXPECT_TRUE(host.dialogs.isEmpty());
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
