#include "AppStartup.h"

#include "AssetRegister.h"
#include "AssetReports.h"
#include "InstallAdmin.h"
#include "InstallImport.h"
#include "InstallMaintenance.h"
#include "InstallReminders.h"
#include "InstallStats.h"
#include "InstallStocktake.h"
#include "OperState.h"
#include "PhoneSetup.h"
#include "Product.h"
#include "TFrmMain.h"
#include "TdmData.h"
#include "TfrmOperLogin.h"
#include "TfrmSplash.h"
#include "WidgetHostServices.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <memory>

int RunQuorvex(QApplication& app, const AppPaths& paths)
{
    QPointer<TfrmSplash> splash = new TfrmSplash;
    splash->show();
    splash->repaint();
    QApplication::processEvents();
    ApplyApplicationLook(app, Product::ApplicationTitle());

    auto dm = std::make_unique<TdmData>(paths);
    // The busy cursor from the first statement of an action until the program waits for the
    // operator again: one statement that waits (for another workstation's lock, say) shows it,
    // and the many short ones of a list do not make it flicker.
    dm->setStatementWatch([](bool started) {
        static bool shown = false;
        if (!started || shown)
            return;
        shown = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QTimer::singleShot(0, [] {
            QApplication::restoreOverrideCursor();
            shown = false;
        });
    });
    dm->splashLabel = [&splash](const QString& text) {
        if (splash)
            splash->setStatus(text);
    };
    dm->dropSplash = [&splash] { delete splash; };
    dm->DataModuleCreate();
    if (!dm->Connected || dm->endRequested()) {
        delete splash;
        return 0;
    }

    // The splash may be gone already (a damaged database file is reported without it).
    auto status = [&splash](const QString& text) {
        if (splash)
            splash->setStatus(text);
    };
    status(QStringLiteral("连接成功，正在登录 ....."));
    auto main = std::make_unique<TFrmMain>(*dm, dm->ConfigFile, dm->paths());
    AssetRegister* reg = InstallAssetRegister(*main, *dm);
    InstallAssetReports(*main, *reg, *dm);
    InstallStats(*main, *dm);
    InstallAdmin(*main, *dm, [reg] { reg->ApplyFieldCaptions(); });
    InstallReminders(*main, *reg, *dm, dm->ConfigFile);
    // After a restore of one's own and after a lost connection is reopened, everything the
    // program keeps from the database is read again: the login state (rights, department
    // restriction, captions and number formats), the category tree and the list.
    TFrmMain* window = main.get();
    TdmData* data = dm.get();
    const auto reread = [window, reg, data] { ReadDatabaseAgain(*window, *reg, *data, &data->ConfigFile); };
    dm->afterReconnect = reread;
    InstallMaintenance(*main, *dm, reread);
    InstallImport(*main, *dm, [reg] { reg->RefreshAssetList(); });
    InstallStocktake(*main, *dm, [reg] { reg->RefreshAssetList(); });
    // Counting with phones: the server opens a connection of its own with the same settings.
    PhoneSetup& phones = PhoneSetup::current();
    phones.settings = dm->settings;
    phones.baseDir = dm->dataDir();
    phones.port
        = dm->ConfigFile.readInt(QStringLiteral("Phone"), QStringLiteral("Port"), PhoneSetup::DefaultPort);
    phones.ready = true;
    status(QStringLiteral("连接成功，正在登录 ..."));
    QThread::msleep(20);
    status(QStringLiteral("连接成功，正在登录 ....."));
    delete splash;

    // Cancelling or failing the login at start-up ends the program.
    if (ShowOperLogin(*dm, &dm->ConfigFile, false, [window] { window->ApplyLogin(); })
        != TfrmOperLogin::Result::LoggedIn)
        return 0;

    main->show();
    const int rc = app.exec();
    main.reset();
    return rc;
}
