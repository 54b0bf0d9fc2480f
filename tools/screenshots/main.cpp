// Takes the pictures of the user's manual: starts the program's own windows on a prepared
// database, runs the main window's commands one after the other, photographs each form as the
// desktop shows it (with its frame when a window manager runs) and closes it again without saving.
//
//   screenshots --dir FOLDER --out FOLDER [--grid-prints]
//
// With --grid-prints each query and statistics list also writes its grid print ("打印格式二")
// as a PDF file beside the pictures, to be rendered and read.
//
// FOLDER holds Config.ini and the database (scripts/screenshots.sh prepares a demo one). Messages
// the forms raise are answered "no" and printed, so nothing is written to the database; the exit
// code is the number of pictures that could not be taken.

#include "AssetRegister.h"
#include "AssetRegisterView.h"
#include "AssetReports.h"
#include "CheckedDateEdit.h"
#include "CommandCodes.h"
#include "DataGrid.h"
#include "GridPrint.h"
#include "GridReportRunner.h"
#include "HostServices.h"
#include "InstallAdmin.h"
#include "InstallImport.h"
#include "InstallMaintenance.h"
#include "InstallReminders.h"
#include "InstallStats.h"
#include "InstallStocktake.h"
#include "OperState.h"
#include "PhoneService.h"
#include "PhoneSetup.h"
#include "PhoneTestClient.h"
#include "Product.h"
#include "QueryListForm.h"
#include "RecordManForm.h"
#include "ReportDocument.h"
#include "SetupActions.h"
#include "Stocktake.h"
#include "StocktakeScan.h"
#include "TFrmMain.h"
#include "TdmData.h"
#include "TfrmAssetDetailTJ.h"
#include "TfrmAssetJYman.h"
#include "TfrmAssetNDzjtj.h"
#include "TfrmAssetZjtj.h"
#include "TfrmCltStatCx.h"
#include "TfrmExcelImport.h"
#include "TfrmOperLogin.h"
#include "TfrmSetup.h"
#include "TfrmStocktakeCount.h"
#include "TfrmStocktakeList.h"
#include "TfrmStocktakeResult.h"
#include "WidgetHostServices.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <cstdio>
#include <functional>

namespace {

// The desktop services of the program, except that no message waits for a person (each is
// printed and answered "no", so no question ever confirms a write), no other program starts
// and the file chooser answers with the file the script names.
class ScriptedHost : public WidgetHostServices
{
public:
    QString openFileAnswer;

    int showMess(const QString& text, int kind) override
    {
        std::fprintf(stderr, "message (%d): %s\n", kind, qPrintable(text));
        return MessNo;
    }
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return openFileAnswer; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    bool openWithDefaultProgram(const QString& path) override
    {
        std::fprintf(stderr, "not opened: %s\n", qPrintable(path));
        return false;
    }
    void openDocument(const QString& path, std::function<void()>) override { openWithDefaultProgram(path); }
    bool openUrl(const QString&) override { return false; }
    bool startProgram(const QString& program, const QStringList&) override
    {
        std::fprintf(stderr, "not started: %s\n", qPrintable(program));
        return false;
    }
};

using Match = std::function<bool(QWidget*)>;

class Photographer
{
public:
    explicit Photographer(const QString& outDir)
        : m_out(outDir)
    {
    }

    int failures = 0;

    // Saves the window as the desktop shows it: the screen's pixels under its frame when they can
    // be read, else the widget drawn by itself.
    void shoot(QWidget* w, const QString& name)
    {
        settle(400);
        w->raise();
        w->activateWindow();
        settle(500);
        const QRect frame = w->frameGeometry();
        QPixmap picture;
        if (QScreen* screen = w->screen())
            picture = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        if (picture.isNull() || picture.size() != frame.size()) {
            std::fprintf(
                stderr, "%s: the screen could not be read, the form draws itself\n", qPrintable(name));
            picture = w->grab();
        }
        const QString file = QDir(m_out).filePath(name + QStringLiteral(".png"));
        if (!picture.save(file)) {
            std::fprintf(stderr, "%s: cannot write %s\n", qPrintable(name), qPrintable(file));
            ++failures;
            return;
        }
        std::printf("%s  %dx%d  %s\n", qPrintable(file), picture.width(), picture.height(),
            qPrintable(w->windowTitle()));
        std::fflush(stdout);
    }

    // Lets the event loop run for a while: layouts, lists and charts fill, the window manager
    // maps and frames the window.
    static void settle(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // Runs then on the first visible window that matches, once it has shown; a window that does
    // not come within 20 s is counted as a failure. The watch ends early through the returned
    // QTimer's deletion (a command that opened nothing must not catch the next command's window).
    QPointer<QTimer> waitFor(
        const QString& what, const Match& match, const std::function<void(QWidget*)>& then)
    {
        auto* timer = new QTimer;
        auto* clock = new QElapsedTimer;
        clock->start();
        timer->setInterval(100);
        QObject::connect(timer, &QTimer::timeout, [this, timer, clock, what, match, then] {
            QWidget* found = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && match(w)) {
                    found = w;
                    break;
                }
            }
            if (!found && clock->elapsed() < 20000)
                return;
            timer->setProperty("done", true);
            timer->stop();
            timer->deleteLater();
            delete clock;
            if (!found) {
                std::fprintf(stderr, "%s: the window did not appear\n", qPrintable(what));
                ++failures;
                return;
            }
            settle(600);
            then(found);
        });
        timer->start();
        return timer;
    }

    // Ends a watch whose window did not come.
    void giveUp(const QPointer<QTimer>& watch, const QString& what)
    {
        if (!watch || watch->property("done").toBool())
            return;
        watch->setProperty("done", true);
        watch->stop();
        watch->deleteLater();
        std::fprintf(stderr, "%s: the window did not appear\n", qPrintable(what));
        ++failures;
    }

private:
    QString m_out;
};

Match ofClass(const char* className)
{
    return [className](QWidget* w) { return w->inherits(className); };
}

// Any dialog but the ones given: the editor a list opens, whatever its class.
Match dialogOtherThan(QList<QPointer<QWidget>> known)
{
    return [known](QWidget* w) {
        if (!qobject_cast<QDialog*>(w))
            return false;
        for (const QPointer<QWidget>& k : known)
            if (k == w)
                return false;
        return true;
    };
}

void closeWindow(QWidget* w)
{
    if (auto* d = qobject_cast<QDialog*>(w))
        d->reject();
    else
        w->close();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvex"));
    QApplication::setOrganizationName(QStringLiteral("Quorvex"));
    QCommandLineParser p;
    p.addHelpOption();
    const QCommandLineOption dirOpt(QStringLiteral("dir"),
        QStringLiteral("Folder of Config.ini and the database."), QStringLiteral("folder"));
    const QCommandLineOption outOpt(QStringLiteral("out"),
        QStringLiteral("Folder the pictures are written to."), QStringLiteral("folder"));
    const QCommandLineOption gridOpt(
        QStringLiteral("grid-prints"), QStringLiteral("Write the grid print of each list as a PDF file."));
    p.addOptions({dirOpt, outOpt, gridOpt});
    p.process(app);
    if (!p.isSet(dirOpt) || !p.isSet(outOpt)) {
        std::fprintf(stderr, "usage: screenshots --dir FOLDER --out FOLDER\n");
        return 2;
    }
    QDir().mkpath(p.value(outOpt));

    ScriptedHost host;
    HostServices::install(&host);
    GridReportRunner reports;
    ReportRunner::install(&reports);
    ApplyApplicationLook(app, Product::ApplicationTitle());

    Photographer cam(p.value(outOpt));
    const QString dir = QDir(p.value(dirOpt)).absolutePath();

    // The setup tool's window in both of its modes: on the folder's embedded database, and as a
    // workstation of the network edition would fill it (nothing is tested or written).
    for (const bool connectionMode : {false, true}) {
        TfrmSetup setup(dir, connectionMode);
        ConnectionSettings settings = SetupActions::readConfig(dir);
        if (connectionMode) {
            settings.engine = Engine::PostgreSQL;
            settings.server = QStringLiteral("db1");
        }
        setup.setSettings(settings);
        setup.show();
        Photographer::settle(800);
        cam.shoot(&setup, connectionMode ? QStringLiteral("setup-connect") : QStringLiteral("setup"));
    }

    TdmData dm(dir);
    dm.DataModuleCreate();
    if (!dm.Connected) {
        std::fprintf(stderr, "no database in %s\n", qPrintable(p.value(dirOpt)));
        return 2;
    }
    TFrmMain main(dm, dm.ConfigFile, dm.paths());
    AssetRegister* reg = InstallAssetRegister(main, dm);
    InstallAssetReports(main, *reg, dm);
    InstallStats(main, dm);
    InstallAdmin(main, dm);
    InstallReminders(main, *reg, dm, dm.ConfigFile);
    InstallMaintenance(main, dm, [reg] {
        reg->LoadTree();
        reg->RefreshAssetList();
    });
    InstallImport(main, dm, [reg] { reg->RefreshAssetList(); });
    InstallStocktake(main, dm, [reg] { reg->RefreshAssetList(); });
    // The counting window's phones, as the program sets them up (on any free port here).
    PhoneSetup& phones = PhoneSetup::current();
    phones.settings = dm.settings;
    phones.baseDir = dm.dataDir();
    phones.port = 0;
    phones.ready = true;

    // The login window, then the administrator with the empty password of the demo database.
    cam.waitFor(QStringLiteral("login"), ofClass("TfrmOperLogin"), [&cam](QWidget* w) {
        auto* login = static_cast<TfrmOperLogin*>(w);
        login->cbbOperName->setCurrentText(QStringLiteral("admin"));
        login->edtPassWord->clear();
        cam.shoot(login, QStringLiteral("login"));
        login->btnOkClick();
    });
    TFrmMain* window = &main;
    if (ShowOperLogin(dm, &dm.ConfigFile, false, [window] { window->ApplyLogin(); })
        != TfrmOperLogin::Result::LoggedIn) {
        std::fprintf(stderr, "the login failed\n");
        return 2;
    }
    main.resize(1200, 720);
    main.show();
    Photographer::settle(1500);

    // A form run by a command: shown, photographed, worked by a script, closed.
    auto command = [&](int code, const char* className, const QString& name,
                       const std::function<void(QWidget*)>& work = {}) {
        const QPointer<QTimer> watch = cam.waitFor(name, ofClass(className), [&cam, name, work](QWidget* w) {
            QPointer<QWidget> form(w);
            if (work)
                work(w);
            else
                cam.shoot(w, name);
            if (form)
                closeWindow(form);
        });
        if (!main.runCommand(code))
            std::fprintf(stderr, "%s: the command %d is not available\n", qPrintable(name), code);
        cam.giveUp(watch, name);
        Photographer::settle(300);
    };
    // The editor a list opens for its current record.
    auto editorOf = [&cam](QWidget* list, const QString& name, const std::function<void()>& open) {
        const QPointer<QTimer> watch
            = cam.waitFor(name, dialogOtherThan({list}), [&cam, name](QWidget* editor) {
                  cam.shoot(editor, name);
                  closeWindow(editor);
              });
        open();
        cam.giveUp(watch, name);
        Photographer::settle(300);
    };
    auto firstId = [&dm](const QString& sql) { return dm.QueryInt(sql); };

    // The reminders of the day open beside the main window at start.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->inherits("TfrmAwokeGl")) {
            cam.shoot(w, QStringLiteral("reminders"));
            w->close();
        }
    }

    // The register on an asset with change records, then on one with pictures.
    main.runCommand(Cmd::Refresh);
    Photographer::settle(500);
    const int withChanges = firstId(QStringLiteral("select min(F_mainID) from t_BGrec"));
    reg->ShowAsset(withChanges);
    main.registerView()->ListView1->setCurrentRow(4);
    cam.shoot(&main, QStringLiteral("main"));
    const int withPictures = firstId(QStringLiteral("select min(F_mainID) from t_imageREC"));
    if (withPictures > 0) {
        reg->ShowAsset(withPictures);
        main.registerView()->ListView1->setCurrentRow(1);
        cam.shoot(&main, QStringLiteral("main-pictures"));
    }
    // An asset with a lending not yet returned: its page offers "归还".
    const int lent
        = firstId(QStringLiteral("select min(F_mainID) from t_AssetJY where coalesce(F_flag, 0) = 0"));
    reg->ShowAsset(lent > 0 ? lent : withChanges);
    main.registerView()->ListView1->setCurrentRow(6);
    cam.shoot(&main, QStringLiteral("main-borrow"));
    // The return of the lending the borrow page shows first.
    {
        const QPointer<QTimer> watch
            = cam.waitFor(QStringLiteral("return-edit"), dialogOtherThan({}), [&cam](QWidget* editor) {
                  cam.shoot(editor, QStringLiteral("return-edit"));
                  closeWindow(editor);
              });
        main.runCommand(Cmd::DetailReturn);
        cam.giveUp(watch, QStringLiteral("return-edit"));
    }
    main.registerView()->ListView1->setCurrentRow(4);

    command(Cmd::AssetEdit, "TfrmAssetEdit", QStringLiteral("asset-card"));
    cam.waitFor(QStringLiteral("advanced-search"), ofClass("TDlgAssetCx"), [&cam](QWidget* w) {
        cam.shoot(w, QStringLiteral("advanced-search"));
        closeWindow(w);
    });
    main.registerView()->SpeedButton2->click();
    Photographer::settle(300);
    // The record lists and queries open on the current month; the demo records lie years back.
    const QDate longAgo(2000, 1, 1);
    auto allDates = [longAgo](CheckedDateEdit* from) {
        if (from) {
            from->setChecked(true);
            from->setDate(longAgo);
        }
    };
    auto listed = [&](QWidget* w, const QString& name) {
        auto* list = static_cast<RecordManForm*>(w);
        allDates(list->dtpFromDate);
        list->RunQuery();
        Photographer::settle(500);
        // The editor opens on a record not yet approved: an approved one cannot be changed.
        for (int row = 0; row < list->DBGridEh1->rowCount(); ++row) {
            list->DBGridEh1->setCurrentRow(row);
            if (!list->currentApproved())
                break;
        }
        cam.shoot(w, name);
    };
    command(Cmd::AssetChange, "TfrmAssetBGman", QStringLiteral("change-list"), [&](QWidget* w) {
        listed(w, QStringLiteral("change-list"));
        editorOf(w, QStringLiteral("change-edit"), [w] { static_cast<RecordManForm*>(w)->tbEditClick(); });
    });
    command(Cmd::AssetBorrow, "TfrmAssetJYman", QStringLiteral("borrow-list"), [&](QWidget* w) {
        listed(w, QStringLiteral("borrow-list"));
        auto* list = static_cast<TfrmAssetJYman*>(w);
        editorOf(w, QStringLiteral("borrow-edit"), [list] { list->tbEditClick(); });
    });
    command(Cmd::AssetRepair, "TfrmAssetWXman", QStringLiteral("repair-list"), [&](QWidget* w) {
        listed(w, QStringLiteral("repair-list"));
        editorOf(w, QStringLiteral("repair-edit"), [w] { static_cast<RecordManForm*>(w)->tbEditClick(); });
    });
    // The grid print of a list as a PDF file named after its picture.
    const bool gridPrints = p.isSet(gridOpt);
    const QString outDir = p.value(outOpt);
    auto printGrid
        = [gridPrints, outDir](DataGrid* grid, const QString& title, int fit, const QString& name) {
              if (!gridPrints || !grid || grid->rowCount() == 0)
                  return;
              GridPrint job(grid, title, fit, QStringLiteral("date"), QString());
              const GridPrintTemplate::Result layout = job.layout();
              const QString file = QDir(outDir).filePath(name + QStringLiteral("-grid.pdf"));
              QString error;
              if (!job.document(layout)->exportTo(ReportDocument::Format::Pdf, file, {}, &error))
                  std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(error));
              else
                  std::printf("%s  %s %.1f pt%s\n", qPrintable(file),
                      layout.report.landscape ? "landscape" : "portrait", layout.pointSize,
                      layout.fits ? "" : " DOES NOT FIT");
          };
    // A query list: run "查询" and photograph the result.
    auto queried = [&cam, printGrid](const QString& name) {
        return [&cam, name, printGrid](QWidget* w) {
            auto* list = static_cast<QueryListForm*>(w);
            list->tbQueryClick();
            Photographer::settle(500);
            cam.shoot(w, name);
            printGrid(list->DBGridEh1, list->windowTitle(), 0, name);
        };
    };
    // The depreciation forms open on the current month; a month within the demo assets' lives
    // shows charges.
    const QDate demoMonth(2024, 6, 28);

    command(Cmd::AssetDispose, "TfrmAssetDel", QStringLiteral("disposal"));
    command(Cmd::DisposedAssets, "TfrmAssetDelTj", QStringLiteral("disposed-assets"), [&](QWidget* w) {
        queried(QStringLiteral("disposed-assets"))(w);
        if (!gridPrints)
            return;
        // The grid print as the operator sees it: the report preview.
        auto* list = static_cast<QueryListForm*>(w);
        const QPointer<QTimer> watch = cam.waitFor(
            QStringLiteral("grid-preview"), ofClass("TfrmReportPreview"), [&cam](QWidget* preview) {
                preview->resize(1100, 760);
                cam.shoot(preview, QStringLiteral("grid-preview"));
                closeWindow(preview);
            });
        PrintGrid(list->DBGridEh1, list->windowTitle(), 0, QStringLiteral("date"), QString());
        cam.giveUp(watch, QStringLiteral("grid-preview"));
    });

    command(Cmd::Depreciation, "TfrmAssetZjtj", QStringLiteral("depreciation"), [&](QWidget* w) {
        auto* form = static_cast<TfrmAssetZjtj*>(w);
        form->dtpDate->setDate(demoMonth);
        form->tbQueryClick();
        Photographer::settle(500);
        cam.shoot(w, QStringLiteral("depreciation"));
        printGrid(form->DBGridEh1, form->windowTitle(), 0, QStringLiteral("depreciation"));
        editorOf(w, QStringLiteral("report-preview"), [form] { form->tbPrintClick(); });
        editorOf(w, QStringLiteral("designer"), [form] { form->tbSetClick(); });
    });
    command(
        Cmd::YearlyDepreciation, "TfrmAssetNDzjtj", QStringLiteral("yearly-depreciation"), [&](QWidget* w) {
            static_cast<TfrmAssetNDzjtj*>(w)->dtpDate->setDate(demoMonth);
            queried(QStringLiteral("yearly-depreciation"))(w);
        });
    command(Cmd::Statistics, "TfrmCltStatCx", QStringLiteral("statistics"), [&](QWidget* w) {
        auto* form = static_cast<TfrmCltStatCx*>(w);
        form->dtpDate->setDate(demoMonth);
        form->ListBox1->setCurrentRow(0);
        form->ListBox1Click();
        form->btnCXClick();
        Photographer::settle(500);
        form->PageControl1->setCurrentIndex(0);
        cam.shoot(w, QStringLiteral("statistics-list"));
        printGrid(form->DBGridEh1, form->windowTitle(), 1, QStringLiteral("statistics-list"));
        form->PageControl1->setCurrentIndex(1);
        Photographer::settle(800);
        cam.shoot(w, QStringLiteral("statistics-chart"));
    });
    command(Cmd::DetailStatistics, "TfrmAssetDetailTJ", QStringLiteral("detail-statistics"), [&](QWidget* w) {
        static_cast<TfrmAssetDetailTJ*>(w)->dtpDate->setDate(demoMonth);
        queried(QStringLiteral("detail-statistics"))(w);
    });
    command(Cmd::ChangeQuery, "TfrmAssetBGcxtj", QStringLiteral("change-query"),
        queried(QStringLiteral("change-query")));
    command(Cmd::BorrowQuery, "TfrmAssetJYcxtj", QStringLiteral("borrow-query"),
        queried(QStringLiteral("borrow-query")));
    command(Cmd::RepairStatistics, "TfrmAssetWXcxtj", QStringLiteral("repair-query"),
        queried(QStringLiteral("repair-query")));
    command(Cmd::AccessoryStatistics, "TfrmAssetPJdetailTJ", QStringLiteral("accessory-statistics"),
        queried(QStringLiteral("accessory-statistics")));
    command(Cmd::DocumentStatistics, "TfrmAssetWDdetailTJ", QStringLiteral("document-statistics"),
        queried(QStringLiteral("document-statistics")));

    command(Cmd::ReportDesign, "TFrmReportGl", QStringLiteral("report-manager"));
    command(Cmd::ReportAssetCard, "TfrmReportPreview", QStringLiteral("report-card"));

    // The import wizard on the sample workbook, page by page; "完成" is never pressed.
    host.openFileAnswer = TfrmExcelImport::sampleFileName();
    command(Cmd::ImportAssets, "TfrmExcelImport", QStringLiteral("import"), [&](QWidget* w) {
        auto* wizard = static_cast<TfrmExcelImport*>(w);
        wizard->Button2Click();
        Photographer::settle(300);
        cam.shoot(w, QStringLiteral("import-1"));
        for (int page = 2; page <= 4; ++page) {
            if (wizard->step() >= wizard->PageControl1->count() - 1)
                break;
            wizard->Button4Click();
            Photographer::settle(500);
            cam.shoot(w, QStringLiteral("import-%1").arg(page));
        }
    });
    command(Cmd::BackupRestore, "TFrmDataBack", QStringLiteral("backup"));

    command(Cmd::Operators, "TfrmOperGl", QStringLiteral("operators"));
    command(Cmd::ChangePassword, "TfrmModPass", QStringLiteral("change-password"));
    command(Cmd::Options, "TFrmCodeMan", QStringLiteral("code-lists"));
    command(Cmd::Categories, "TFrmTreeCodeMan", QStringLiteral("categories"));
    command(Cmd::CompanyInfo, "TFrmUserInfo", QStringLiteral("company"));
    command(Cmd::CustomSettings, "TfrmZDYset", QStringLiteral("custom-settings"));
    command(Cmd::WorkLog, "TfrmRZlistGL", QStringLiteral("work-log"), queried(QStringLiteral("work-log")));
    command(Cmd::ClearData, "TFrmDataClear", QStringLiteral("data-clear"));
    command(Cmd::About, "TfrmAboutInfo", QStringLiteral("about"));

    // Stocktaking: the new-stocktake editor, then a stocktake of the two largest departments
    // counted with a location label, finds, a misplaced asset, a repeat, an unknown code and a
    // pasted list; its results, the discrepancy report, the count sheet, the apply and the labels.
    command(Cmd::Stocktake, "TfrmStocktakeList", QStringLiteral("stocktake-list"), [&](QWidget* w) {
        auto* list = static_cast<TfrmStocktakeList*>(w);
        editorOf(w, QStringLiteral("stocktake-edit"), [list] { list->newClick(); });
        const QStringList depts = dm.ComboItems(QStringLiteral(
            "select F_useDept from t_assets where isNull(F_useDept,'') <> '' group by F_useDept "
            "order by count(*) desc, F_useDept"));
        StocktakeScope scope;
        scope.depts = depts.mid(0, 2);
        Stocktake::Create(dm, CurOper(), QStringLiteral("%1年度资产盘点").arg(QDate::currentDate().year()),
            QDate::currentDate(), scope);
        list->tbQueryClick();
        Photographer::settle(300);
        cam.shoot(w, QStringLiteral("stocktake-list"));
        const int id = dm.QueryInt(QStringLiteral("select max(F_ID) from t_stocktake"));
        const QStringList codes = dm.ComboItems(
            QStringLiteral("select F_code from t_stocktakeItem where F_stocktakeID = :i order by F_ID"),
            {{QStringLiteral("i"), id}});
        const QString place = dm.QueryString(
            QStringLiteral("select F_Address from t_stocktakeItem where F_stocktakeID = :i order by F_ID"),
            {{QStringLiteral("i"), id}});
        const QPointer<QTimer> watch
            = cam.waitFor(QStringLiteral("stocktake-count"), ofClass("TfrmStocktakeCount"), [&](QWidget* c) {
                  auto* count = static_cast<TfrmStocktakeCount*>(c);
                  auto scan = [count](const QString& text) {
                      count->edtScan->setText(text);
                      count->scanEntered();
                      Photographer::settle(150);
                  };
                  scan(StocktakeScan::PlaceLabelText(place));
                  for (int i = 0; i < qMin(8, int(codes.size())); ++i)
                      scan(codes[i]);
                  count->countPasted(codes.mid(8, 12).join(QLatin1Char('\n')));
                  scan(codes.value(1));
                  scan(QStringLiteral("NEW-0001"));
                  scan(codes.value(30));
                  Photographer::settle(300);
                  cam.shoot(c, QStringLiteral("stocktake-count"));
                  // 手机盘点: the pairing QR code beside the count (on loopback where the machine
                  // has no LAN address, as on a build server), with one phone paired that has
                  // scanned a label.
                  count->btnPhone->click();
                  if (!count->phones()->running())
                      count->startPhones(QHostAddress::LocalHost);
                  if (count->phones()->running()) {
                      Photographer::settle(400);
                      PhoneTestClient phone(count->phones()->port(), count->phones()->certificate(),
                          count->cbbPhoneAddress->currentText());
                      const QString url = count->phones()->pairUrl();
                      const auto paired = phone.post(QByteArrayLiteral("/api/pair"),
                          {{QStringLiteral("pair"), url.section(QStringLiteral("#p="), 1)},
                              {QStringLiteral("device"), QStringLiteral("演示手机")}});
                      const QByteArray session
                          = paired.json().value(QStringLiteral("session")).toString().toLatin1();
                      phone.post(QByteArrayLiteral("/api/scan"),
                          {{QStringLiteral("id"), QStringLiteral("demo-1")},
                              {QStringLiteral("code"), codes.value(40)}, {QStringLiteral("place"), place}},
                          session);
                  }
                  Photographer::settle(600);
                  cam.shoot(c, QStringLiteral("stocktake-phone-pair"));
                  count->stopPhones();
                  closeWindow(c);
              });
        list->countClick();
        cam.giveUp(watch, QStringLiteral("stocktake-count"));
        const QPointer<QTimer> results = cam.waitFor(
            QStringLiteral("stocktake-result"), ofClass("TfrmStocktakeResult"), [&](QWidget* r) {
                auto* form = static_cast<TfrmStocktakeResult*>(r);
                form->cbbOutcome->setCurrentIndex(1);
                form->tbQueryClick();
                Photographer::settle(500);
                cam.shoot(r, QStringLiteral("stocktake-result"));
                // The windows over the results: the list below them is a dialog too.
                auto over = [&cam, w, r](const QString& name, const std::function<void()>& open) {
                    const QPointer<QTimer> watch
                        = cam.waitFor(name, dialogOtherThan({w, r}), [&cam, name](QWidget* top) {
                              cam.shoot(top, name);
                              closeWindow(top);
                          });
                    open();
                    cam.giveUp(watch, name);
                    Photographer::settle(300);
                };
                over(QStringLiteral("stocktake-report"), [form] { form->tbPrintClick(); });
                over(QStringLiteral("stocktake-sheet"), [form] { form->sheetClick(); });
                if (form->tbApply)
                    over(QStringLiteral("stocktake-apply"), [form] { form->applyClick(); });
                closeWindow(r);
            });
        list->resultClick();
        cam.giveUp(results, QStringLiteral("stocktake-result"));
        editorOf(w, QStringLiteral("stocktake-labels"), [list] { list->labelsClick(); });
    });

    main.closeWithoutAsking();
    Photographer::settle(200);
    ReportRunner::install(nullptr);
    HostServices::install(nullptr);
    return cam.failures;
}
