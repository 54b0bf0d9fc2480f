/*
 * Creates the operator's embedded database by running the external setup tool and waiting for it
 * to end. The data folder is made first, then the tool is started, waited for within the time
 * limit and judged by its exit; each failure puts its reason in why, which must not be null.
 */
#include "OwnDatabase.h"

#include "AppPaths.h"
#include "ConnectionSettings.h"
#include "Dialect.h"

#include <QProcess>

namespace OwnDatabase {

bool Create(const AppPaths& paths, const ConnectionSettings& settings, QString* why, int timeoutMs)
{
    const QString dir = paths.dataDir();
    if (!paths.makeDataDir(why))
        return false;

    QProcess tool;
    tool.setProgram(paths.setupTool());
    // Each value is an argument of its own: nothing in a file name is read by a shell.
    tool.setArguments({QStringLiteral("--batch"), QStringLiteral("--create"), QStringLiteral("--driver"),
        Dialect(settings.engine).name(), QStringLiteral("--database"), settings.database,
        QStringLiteral("--dir"), dir});
    // Error output is merged into normal output, so the one readAll() below gets everything the
    // tool said.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start();
    if (!tool.waitForStarted()) {
        *why = QStringLiteral("无法运行数据库配置工具：") + paths.setupTool();
        return false;
    }
    // After kill() the second wait lets the process end before tool is destroyed.
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        *why = QStringLiteral("数据库配置工具没有在规定时间内完成。");
        return false;
    }
    const QString said = QString::fromUtf8(tool.readAll()).trimmed();
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        *why = said.isEmpty() ? QStringLiteral("数据库配置工具异常结束。") : said;
        return false;
    }
    return true;
}

} // namespace OwnDatabase
