/*
 * Settles once, in resolve(), which folder holds the shipped files and which the files written at
 * run time; the other methods derive their paths from those two folders. Beside the executable
 * both are the same folder, which is why several methods test m_installed before treating a file
 * as the operator's own. The paths of the run sit in one shared optional, filled by setCurrent()
 * or on the first call of current().
 */
#include "AppPaths.h"

#include "ConnectionSettings.h"
#include "IniFile.h"
#include "Product.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

namespace {

const QString kConfig = QStringLiteral("Config.ini");
const QString kReports = QStringLiteral("Qr");

std::optional<AppPaths>& currentPaths()
{
    static std::optional<AppPaths> paths;
    return paths;
}

// Compares cleaned absolute paths. The added slash stops a sibling with the same beginning from
// matching: /data/quorvex2/a.db is not inside /data/quorvex, and the folder is not inside itself.
bool isInside(const QString& file, const QString& folder)
{
    const QString f = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    const QString d = QDir::cleanPath(QDir(folder).absolutePath());
    return f.startsWith(d + QLatin1Char('/'));
}

} // namespace

AppPaths AppPaths::resolve(const QString& programDir, const QString& userDir, const QString& sharedConfig)
{
    AppPaths p;
    p.m_programDir = QDir::cleanPath(QDir(programDir).absolutePath());
    // A program in /usr/bin gives /usr/share/quorvex; only an existing folder there counts as
    // installed.
    const QString share = QDir::cleanPath(p.m_programDir + QStringLiteral("/../share/quorvex"));
    p.m_installed = QFileInfo(share).isDir();
    // This early return ignores userDir and sharedConfig and leaves m_sharedConfig empty, which
    // openConfig() takes as having no shared file.
    if (!p.m_installed) {
        p.m_shareDir = p.m_programDir;
        p.m_dataDir = p.m_programDir;
        return p;
    }
    p.m_shareDir = share;
    if (!userDir.isEmpty()) {
        p.m_dataDir = QDir::cleanPath(QDir(userDir).absolutePath());
    } else {
        // Both programs must agree on the folder, so it is not the per-application location
        // (which carries each program's own name).
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        p.m_dataDir = QDir::cleanPath(base + QStringLiteral("/quorvex"));
    }
    p.m_sharedConfig = sharedConfig.isEmpty() ? QStringLiteral("/etc/quorvex/Config.ini") : sharedConfig;
    return p;
}

const AppPaths& AppPaths::current()
{
    std::optional<AppPaths>& p = currentPaths();
    // Needs the application object to exist, because applicationDirPath() depends on it; a program
    // that wants other paths calls setCurrent() first.
    if (!p)
        p = resolve(QCoreApplication::applicationDirPath());
    return *p;
}

void AppPaths::setCurrent(const AppPaths& paths)
{
    currentPaths() = paths;
}

QString AppPaths::configFile() const
{
    return QDir(m_dataDir).filePath(kConfig);
}

bool AppPaths::openConfig(IniFile* ini) const
{
    const bool ok = ini->open(configFile());
    // The shared file is bound even when open() reported failure, and readable() is asked only
    // afterwards.
    if (!m_sharedConfig.isEmpty())
        ini->setShared(m_sharedConfig, {QStringLiteral("DBconn")});
    return ok && ini->readable();
}

bool AppPaths::makeDataDir(QString* why) const
{
    // A folder that already exists keeps its permissions; they are narrowed only on one created
    // here.
    if (QFileInfo(m_dataDir).isDir())
        return true;
    if (!QDir().mkpath(m_dataDir)) {
        if (why)
            *why = QStringLiteral("无法建立文件夹：") + QDir::toNativeSeparators(m_dataDir);
        return false;
    }
    QFile::setPermissions(
        m_dataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

QString AppPaths::tempFolder() const
{
    return QDir(m_dataDir).filePath(QStringLiteral("temp"));
}

QString AppPaths::shippedReportFolder() const
{
    return QDir(m_shareDir).filePath(kReports);
}

QString AppPaths::userReportFolder() const
{
    return QDir(m_dataDir).filePath(kReports);
}

bool AppPaths::reportOverridden(const QString& templateName) const
{
    // Beside the executable the user folder is also the shipped one, so a template found there is
    // no override.
    if (!m_installed || templateName.isEmpty())
        return false;
    return QFileInfo(QDir(userReportFolder()).filePath(templateName + QStringLiteral(".qxr"))).isFile();
}

QString AppPaths::reportFolderFor(const QString& templateName) const
{
    return reportOverridden(templateName) ? userReportFolder() : shippedReportFolder();
}

// Unlike in makeDataDir(), why must not be null, as both failure paths write to it.
bool AppPaths::removeEditedReport(const QString& templateName, QString* why) const
{
    // This test also protects the shipped templates: beside the executable it always refuses, so
    // the only copy is not deleted.
    if (!reportOverridden(templateName)) {
        *why = QStringLiteral("没有修改过的模板：") + templateName;
        return false;
    }
    const QString file = QDir(userReportFolder()).filePath(templateName + QStringLiteral(".qxr"));
    QFile f(file);
    if (!f.remove()) {
        *why = QDir::toNativeSeparators(file) + QStringLiteral("：") + f.errorString();
        return false;
    }
    return true;
}

QString AppPaths::documentFile(const QString& name) const
{
    return QDir(m_shareDir).filePath(name);
}

QString AppPaths::importSample() const
{
    return QDir(m_shareDir).filePath(QStringLiteral("sample.xlsx"));
}

QString AppPaths::imagesFolder() const
{
    return QDir(m_dataDir).filePath(QStringLiteral("images"));
}

QString AppPaths::setupTool() const
{
    const QString local = QDir(m_programDir).filePath(Product::SetupToolName());
    // A file that is there but not executable also falls back to the bare name.
    return QFileInfo(local).isExecutable() ? local : Product::SetupToolName();
}

bool AppPaths::offersNewDatabase(const ConnectionSettings& settings) const
{
    if (!m_installed || settings.engine != Engine::SQLite)
        return false;
    const QString file = settings.sqliteFile(m_dataDir);
    // With data folder /home/u/q, a missing /home/u/q/a.db is offered, but a missing
    // /mnt/share/a.db is not; an empty file name is ruled out first.
    return !file.isEmpty() && !QFileInfo::exists(file) && isInside(file, m_dataDir);
}
