#include "InstallReminders.h"

#include "AssetRegister.h"
#include "HostServices.h"
#include "TFrmMain.h"
#include "TfrmAwokeGl.h"

void InstallReminders(TFrmMain& main, AssetRegister& reg, DataServices& dm, IniFile& config)
{
    // Connected after the register's own first-showing work, so the list it locates in exists.
    QObject::connect(&main, &TFrmMain::firstShown, &reg, [&main, &reg, &dm, &config] {
        TfrmAwokeGl* form = TfrmAwokeGl::ShowAtStart(dm, config, &main);
        if (!form)
            return;
        QObject::connect(form, &TfrmAwokeGl::assetChosen, &reg, [&main, &reg, form](const QVariant& mainId) {
            if (!reg.ShowAsset(mainId)) {
                ShowMess(QStringLiteral("资产列表中没有这项资产，它可能已被删除或报废。"), MessInfo);
                return;
            }
            // The asset is what the person looks at now: the reminders no longer cover it.
            form->stepBehind();
            main.raise();
            main.activateWindow();
        });
    });
}
