#pragma once

#include "ReportJob.h"
#include "RowSourceCursor.h"
#include "SqlQuerySource.h"
#include "TFrmReportGl.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class AssetRegister;
class CommandHost;
class DataGrid;
class DataServices;
class QWidget;
class TFrmMain;

// The six asset reports of the main window (labels, list, department and category summaries,
// cards and details) and its report manager. Each report is fed from the register's asset list:
// "frxMain" is the list as shown, "frxDetail1" … "frxDetail6" the accessories, pictures,
// documents, changes, repairs and borrowings of whichever asset the report is on, and "frxDM"
// the list itself or, for the two summaries, the last ordinary list run again in the order the
// summary groups by.
class AssetReports : public QObject
{
    Q_OBJECT
public:
    enum Report { Labels, AssetList, DeptSummary, AssetCard, CategorySummary, AssetDetail, ReportCount };

    AssetReports(CommandHost& host, AssetRegister& assets, DataGrid* grid, DataServices& dm, QObject* parent);

    // The template's name in the folder "Qr" and the report's name in the manager.
    static QString templateName(Report report);
    static QString title(Report report);
    // The six reports as the report manager lists them, in Report's order.
    static QList<ManagedReport> managed();

    // Shows the preview of a report (Action303 … Action308). Nothing happens on an empty list,
    // except for the department summary chosen in the manager.
    void preview(Report report, bool fromManager = false);
    // Opens the report's template for design, bound the same way (no check for rows).
    void design(Report report);
    // The report manager (Action302).
    void showManager();

    // A report bound to its sources, which it owns.
    struct Run
    {
        ReportJob job;
        std::unique_ptr<RowSourceCursor> list;
        std::unique_ptr<SqlQuerySource> rerun;
        std::vector<std::unique_ptr<SqlQuerySource>> details;
    };
    // What a preview or a design of the report shows; nullptr when nothing is to be shown.
    std::unique_ptr<Run> prepare(Report report, bool design, bool fromManager);

private:
    void run(Report report, bool design, bool fromManager);

    CommandHost& m_host;
    AssetRegister& m_assets;
    DataGrid* m_grid;
    DataServices& m_dm;
};

// Gives the main window the asset reports of its register (owned by the register).
AssetReports* InstallAssetReports(TFrmMain& main, AssetRegister& reg, DataServices& dm);
