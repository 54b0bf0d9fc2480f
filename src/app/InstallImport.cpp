/*
 * Binds the asset import to a wizard that lives in an inner block, so that it is already destroyed
 * when afterImport runs, which happens only after a successful import.
 */
#include "InstallImport.h"

#include "CommandCodes.h"
#include "CommandHost.h"
#include "TfrmExcelImport.h"

void InstallImport(CommandHost& host, DataServices& dm, std::function<void()> afterImport)
{
    host.setCommand(Cmd::ImportAssets, [&host, &dm, afterImport] {
        bool imported = false;
        {
            TfrmExcelImport form(dm, host.commandWindow());
            imported = form.RunImport(QStringLiteral("t_Assets"));
        }
        if (imported && afterImport)
            afterImport();
    });
}
