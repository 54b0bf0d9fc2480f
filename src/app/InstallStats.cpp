#include "InstallStats.h"

#include "CommandCodes.h"
#include "CommandHost.h"
#include "HostServices.h"
#include "TfrmAssetBGcxtj.h"
#include "WidgetHostServices.h"

void InstallStats(CommandHost& host, DataServices& dm)
{
    host.setCommand(Cmd::ChangeQuery, [&host, &dm] {
        TfrmAssetBGcxtj form(dm, host.commandWindow());
        DispFormPos(&form, 1);
        HostServices::instance().runDialog(&form);
    });
}
