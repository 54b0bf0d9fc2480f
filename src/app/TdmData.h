#pragma once

#include "AppPaths.h"
#include "ConnectionSettings.h"
#include "DataServices.h"
#include "IniFile.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>

// The data module: the configuration file, the one database connection and the shared
// statement services. One instance lives for the whole run; start-up hands it to the main window
// and the subsystems.
class TdmData : public DataServices
{
public:
    // paths: where Config.ini, the embedded database and the setup tool are.
    explicit TdmData(const AppPaths& paths);
    // The layout of a program whose executable lies in appDir.
    explicit TdmData(const QString& appDir);
    ~TdmData() override;

    TdmData(const TdmData&) = delete;
    TdmData& operator=(const TdmData&) = delete;

    // Reads Config.ini and opens the connection. Reports its outcome through Connected and
    // endRequested(). splashLabel shows a status text; dropSplash removes the splash before
    // the failure question is asked.
    void DataModuleCreate();

    std::function<void(const QString&)> splashLabel;
    std::function<void()> dropSplash;

    bool Connected = false;
    // The catalogue name exactly as read (blanks kept).
    QString DatabaseName;
    // The operator's Config.ini (with the shared one behind it), used by every form.
    IniFile ConfigFile;
    ConnectionSettings settings;

    const AppPaths& paths() const { return m_paths; }
    // The folder of Config.ini, against which a relative database file is found.
    const QString& dataDir() const { return m_paths.dataDir(); }
    // True when start-up must not enter normal operation.
    bool endRequested() const { return m_endRequested; }
    void requestEnd() { m_endRequested = true; }

    // Closes the one connection (a restore replaces the database under it).
    void Disconnect();
    // Opens it again with the same settings; false with the reason.
    bool Reconnect(QString* error);
    // Reads again what the program keeps from the database (the category tree, the list, the
    // login state): after a restore of one's own and after a lost connection is reopened.
    std::function<void()> afterReconnect;
    // The automatic backup (today's file in the backup folder unless it is there already).
    void AutoBackup();
    // The automatic backup mode ([config] ibak), read when the main window is shown.
    int BackupMode = 0;

    // Qt's name of the one connection.
    static QString connectionName();

private:
    void startSetupTool();
    // The session settings of the one connection (the statement timeout) and the stamp of the
    // last restore it saw.
    void connected();
    // After a lost connection: whether the database now carries a restore stamp other than the
    // one seen when connecting (asked on a connection of its own, closed at once).
    bool restoredElsewhere();
    // Runs the setup tool's create for the operator's own embedded database; false after saying
    // why.
    bool createOwnDatabase();

    AppPaths m_paths;
    bool m_endRequested = false;
    QString m_restoreStamp;
    // Answers of work done on other threads arrive only while the module lives.
    QObject m_lifetime;
    // The start's background check of the file, waited for when the data module goes.
    QPointer<QThread> m_healthCheck;
};
