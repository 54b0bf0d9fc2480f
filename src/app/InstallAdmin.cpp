#include "InstallAdmin.h"

#include "CommandCodes.h"
#include "CommandHost.h"
#include "HostServices.h"
#include "TFrmDataClear.h"
#include "TFrmUserInfo.h"
#include "TdmData.h"
#include "TfrmAuditTrail.h"
#include "TfrmRZlistGL.h"
#include "TfrmZDYset.h"
#include "WidgetHostServices.h"

void InstallAdmin(CommandHost& host, TdmData& dm, std::function<void()> settingsSaved)
{
    host.setCommand(Cmd::CompanyInfo, [&host, &dm] {
        TFrmUserInfo form(dm, host.commandWindow());
        DispFormPos(&form, 1);
        HostServices::instance().runDialog(&form);
    });
    host.setCommand(Cmd::CustomSettings, [&host, &dm, settingsSaved] {
        // Renumbered codes show in the register at once.
        TfrmZDYset form(
            dm, &dm.ConfigFile, [&host] { host.runCommand(Cmd::Refresh); }, host.commandWindow());
        DispFormPos(&form, 1);
        HostServices::instance().runDialog(&form);
        // Captions and decimals saved by the form show in the register at once.
        if (settingsSaved)
            settingsSaved();
    });
    host.setCommand(Cmd::WorkLog, [&host, &dm] {
        {
            TfrmRZlistGL form(dm, host.commandWindow());
            form.setWindowState(form.windowState() | Qt::WindowMaximized);
            HostServices::instance().runDialog(&form);
        }
        // Viewing the log is itself logged, so the log is never empty after a viewing.
        dm.WriteLog(QStringLiteral("操作员日志管理！"));
    });
    host.setCommand(Cmd::AuditTrail, [&host, &dm] {
        TfrmAuditTrail form(dm, 0, {}, host.commandWindow());
        form.setWindowState(form.windowState() | Qt::WindowMaximized);
        HostServices::instance().runDialog(&form);
    });
    host.setCommand(Cmd::ClearData, [&host, &dm] {
        TFrmDataClear form(dm, host.commandWindow());
        DispFormPos(&form, 1);
        HostServices::instance().runDialog(&form);
    });
}
