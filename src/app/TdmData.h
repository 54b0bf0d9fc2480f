#pragma once

#include "ConnectionSettings.h"
#include "DataServices.h"
#include "IniFile.h"

#include <QObject>

#include <functional>

// The data module: the configuration file, the one database connection and the shared
// statement services. One instance lives for the whole run (dmData()).
class TdmData : public DataServices
{
public:
    // appDir: the folder of the executable, where Config.ini and the setup tool lie.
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
    // Config.ini beside the executable, shared by every form.
    IniFile ConfigFile;
    ConnectionSettings settings;

    const QString& appDir() const { return m_appDir; }
    // True when start-up must not enter normal operation.
    bool endRequested() const { return m_endRequested; }
    void requestEnd() { m_endRequested = true; }

    // Closes the one connection (a restore replaces the database under it).
    void Disconnect();
    // Opens it again with the same settings; false with the reason.
    bool Reconnect(QString* error);
    // The automatic backup (today's file in the backup folder unless it is there already).
    void AutoBackup();
    // The automatic backup mode ([config] ibak), read when the main window is shown.
    int BackupMode = 0;

    // Qt's name of the one connection.
    static QString connectionName();

private:
    void startSetupTool();

    QString m_appDir;
    bool m_endRequested = false;
    // Answers of work done on other threads arrive only while the module lives.
    QObject m_lifetime;
};

// The data module of the run; null before it is created.
TdmData* dmData();
