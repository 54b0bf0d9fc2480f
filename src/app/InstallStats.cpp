/*
 * Opens the statistics and depreciation lists, with one template doing the same steps for nine
 * form types: build on the stack, place, run. The commands differ just in the type they pass, so
 * adding a list takes one more line and a form of the same shape.
 */
#include "InstallStats.h"

#include "CommandCodes.h"
#include "CommandHost.h"
#include "HostServices.h"
#include "TfrmAssetBGcxtj.h"
#include "TfrmAssetDetailTJ.h"
#include "TfrmAssetJYcxtj.h"
#include "TfrmAssetNDzjtj.h"
#include "TfrmAssetPJdetailTJ.h"
#include "TfrmAssetWDdetailTJ.h"
#include "TfrmAssetWXcxtj.h"
#include "TfrmAssetZjtj.h"
#include "TfrmCltStatCx.h"
#include "WidgetHostServices.h"

namespace {

// The query lists are large list windows: most of the screen, centred.
template <typename Form> void runModal(CommandHost& host, DataServices& dm)
{
    // A form type used here needs a constructor taking the data services and a parent widget. The
    // form is destroyed when runDialog returns, so the next run starts with a new one.
    Form form(dm, host.commandWindow());
    DispFormPos(&form, 0);
    HostServices::instance().runDialog(&form);
}

} // namespace

// The handlers hold both parameters by reference, so the host and the services must outlive them.
void InstallStats(CommandHost& host, DataServices& dm)
{
    host.setCommand(Cmd::ChangeQuery, [&host, &dm] { runModal<TfrmAssetBGcxtj>(host, dm); });
    host.setCommand(Cmd::RepairStatistics, [&host, &dm] { runModal<TfrmAssetWXcxtj>(host, dm); });
    host.setCommand(Cmd::BorrowQuery, [&host, &dm] { runModal<TfrmAssetJYcxtj>(host, dm); });
    host.setCommand(Cmd::AccessoryStatistics, [&host, &dm] { runModal<TfrmAssetPJdetailTJ>(host, dm); });
    host.setCommand(Cmd::DocumentStatistics, [&host, &dm] { runModal<TfrmAssetWDdetailTJ>(host, dm); });
    host.setCommand(Cmd::DetailStatistics, [&host, &dm] { runModal<TfrmAssetDetailTJ>(host, dm); });
    // 资产折旧 stands in the 编辑 menu but only reads: a statistics list like the others.
    host.setCommand(Cmd::Depreciation, [&host, &dm] { runModal<TfrmAssetZjtj>(host, dm); });
    host.setCommand(Cmd::YearlyDepreciation, [&host, &dm] { runModal<TfrmAssetNDzjtj>(host, dm); });
    host.setCommand(Cmd::Statistics, [&host, &dm] { runModal<TfrmCltStatCx>(host, dm); });
}
