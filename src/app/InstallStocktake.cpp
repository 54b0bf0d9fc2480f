/*
 * Binds two commands to the same form, run as a dialog on the stack: Cmd::StocktakeApply passes
 * true for applying, while Cmd::Stocktake asks host.allowed() about that right at each run.
 */
#include "InstallStocktake.h"

#include "CommandCodes.h"
#include "CommandHost.h"
#include "HostServices.h"
#include "TfrmStocktakeList.h"
#include "WidgetHostServices.h"

void InstallStocktake(CommandHost& host, DataServices& dm, std::function<void()> applied)
{
    auto open = [&host, &dm, applied](bool mayApply) {
        TfrmStocktakeList form(dm, mayApply, applied, host.commandWindow());
        DispFormPos(&form, 0);
        HostServices::instance().runDialog(&form);
    };
    host.setCommand(Cmd::Stocktake, [&host, open] { open(host.allowed(Cmd::StocktakeApply)); });
    host.setCommand(Cmd::StocktakeApply, [open] { open(true); });
}
