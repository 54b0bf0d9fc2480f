/*
 * Installs the backup and compact commands and ties the automatic backup to the window's first
 * showing and its exit. BackupMode is read from the configuration at first showing, can be reached
 * by the backup form through a pointer, and is tested again at exit. The handlers hold main and dm
 * by reference, so both must outlive them.
 */
#include "InstallMaintenance.h"

#include "CommandCodes.h"
#include "DatabaseBackup.h"
#include "HostServices.h"
#include "TFrmDataBack.h"
#include "TFrmMain.h"
#include "TdmData.h"
#include "WidgetHostServices.h"

#include <QApplication>
#include <QDate>

void InstallMaintenance(TFrmMain& main, TdmData& dm, std::function<void()> afterReconnect)
{
    main.setCommand(Cmd::BackupRestore, [&main, &dm, afterReconnect] {
        DataBackContext ctx;
        ctx.dm = &dm;
        ctx.config = &dm.ConfigFile;
        ctx.settings = dm.settings;
        ctx.baseDir = dm.dataDir();
        ctx.autoMode = &dm.BackupMode;
        ctx.disconnect = [&dm] { dm.Disconnect(); };
        // afterReconnect runs only once the connection stands, so it can query the database.
        ctx.reconnect = [&dm, afterReconnect](QString* why) {
            if (!dm.Reconnect(why))
                return false;
            if (afterReconnect)
                afterReconnect();
            return true;
        };
        ctx.quit = [&main] { main.closeWithoutAsking(); };
        TFrmDataBack form(ctx, &main);
        DispFormPos(&form, 1);
        HostServices::instance().runDialog(&form);
    });
    main.setCommand(Cmd::CompactDatabase, [&dm] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QString why;
        const bool ok = DatabaseBackup::Compact(dm.settings, dm.dataDir(), &why);
        // Restored before the message, which would otherwise appear under the wait cursor.
        QApplication::restoreOverrideCursor();
        if (ok)
            ShowMess(QStringLiteral("数据压缩成功！"), MessInfo);
        else
            ShowMess(QStringLiteral("数据压缩失败！") + QLatin1Char('\n') + why, MessError);
    });
    QObject::connect(&main, &TFrmMain::firstShown, &main, [&dm] {
        // Must come before the test below, which uses it; a missing entry gives 0.
        dm.BackupMode = dm.ConfigFile.readInt(QStringLiteral("config"), QStringLiteral("ibak"), 0);
        if (DatabaseBackup::AutoBackupDue(dm.BackupMode, QDate::currentDate()))
            dm.AutoBackup();
    });
    QObject::connect(&main, &TFrmMain::aboutToExit, &main, [&dm] {
        // The question appears only when a backup is due.
        if (DatabaseBackup::AutoBackupDue(dm.BackupMode, QDate::currentDate())
            && ShowMess(QStringLiteral("软件关闭，要备份当前数据吗？"), MessQuestion) == MessYes)
            dm.AutoBackup();
    });
}
