#include "AssetReports.h"

#include "AssetRegister.h"
#include "AssetRegisterView.h"
#include "CommandCodes.h"
#include "CommandHost.h"
#include "DataGrid.h"
#include "DataServices.h"
#include "OperState.h"
#include "TFrmMain.h"

#include <QSqlQuery>

#include <array>
#include <memory>
#include <vector>

namespace {

struct ReportInfo
{
    const char* templateName;
    const char* title;
};

const std::array<ReportInfo, AssetReports::ReportCount> kReports = {{
    {"frAssetBq", "固定资产标签"},
    {"frAssetList", "固定资产档案列表"},
    {"frAssetDeptList", "固定资产部门统计表"},
    {"frAssetCard", "固定资产档案卡"},
    {"frAssetTypeList", "固定资产分类统计表"},
    {"frAssetXD", "固定资产详单"},
}};

// The records of an asset in the order of the detail pages: accessories, pictures, documents,
// changes, repairs, borrowings ("frxDetail1" … "frxDetail6").
const std::array<const char*, 6> kDetailTables
    = {"t_SetREC", "t_ImageREC", "t_FileREC", "t_BGrec", "t_AssetXL", "t_AssetJY"};

// A detail source that reads the records of whichever asset its master is on.
std::unique_ptr<SqlQuerySource> detailSource(DataServices& dm, const QString& table)
{
    QSqlQuery q(dm.database());
    const QString sql
        = QStringLiteral("select * from %1 where F_mainID = :F_mainID order by F_ID").arg(table);
    if (!dm.OpenQuery(sql, q, {{QStringLiteral("F_mainID"), QVariant()}}))
        return nullptr;
    auto source = std::make_unique<SqlQuerySource>(std::move(q));
    source->followMaster(QStringLiteral("F_mainID"), QStringLiteral(":F_mainID"));
    return source;
}

} // namespace

AssetReports::AssetReports(
    CommandHost& host, AssetRegister& assets, DataGrid* grid, DataServices& dm, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_assets(assets)
    , m_grid(grid)
    , m_dm(dm)
{
    for (int r = 0; r < ReportCount; ++r)
        m_host.setCommand(Cmd::ReportLabels + r, [this, r] { preview(Report(r)); });
    m_host.setCommand(Cmd::ReportDesign, [this] { showManager(); });
}

QString AssetReports::templateName(Report report)
{
    return QString::fromLatin1(kReports[size_t(report)].templateName);
}

QString AssetReports::title(Report report)
{
    return QString::fromUtf8(kReports[size_t(report)].title);
}

QList<ManagedReport> AssetReports::managed()
{
    QList<ManagedReport> list;
    for (int r = 0; r < ReportCount; ++r)
        list.append({title(Report(r)), templateName(Report(r))});
    return list;
}

void AssetReports::preview(Report report, bool fromManager)
{
    run(report, false, fromManager);
}

void AssetReports::design(Report report)
{
    run(report, true, true);
}

void AssetReports::showManager()
{
    m_assets.OpenDetailQueries(true);
    TFrmReportGl form(managed(), m_host.commandWindow());
    form.setActions([this](int r) { preview(Report(r), true); }, [this](int r) { design(Report(r)); });
    form.exec();
}

void AssetReports::run(Report report, bool design, bool fromManager)
{
    const std::unique_ptr<Run> r = prepare(report, design, fromManager);
    if (!r)
        return;
    QWidget* parent = m_host.commandWindow();
    if (design)
        DesignReport(parent, r->job);
    else
        PreviewReport(parent, r->job);
}

std::unique_ptr<AssetReports::Run> AssetReports::prepare(Report report, bool design, bool fromManager)
{
    const bool summary = report == DeptSummary || report == CategorySummary;
    if (!design && m_grid->rowCount() == 0 && !(fromManager && report == DeptSummary))
        return nullptr;
    if (!design && (report == AssetCard || report == AssetDetail))
        m_assets.OpenDetailQueries(true);

    auto run = std::make_unique<Run>();
    Run& sources = *run;
    ReportJob& job = run->job;
    job.templateName = templateName(report);
    job.requireRows = false; // the list's rows were checked above
    job.keepVariables = true; // the main window's design keeps the template's own variables
    job.variables = [](const QString& name) -> QVariant {
        if (name == QLatin1String("sCurKHname"))
            return CurOper().CompanyName;
        if (name == QLatin1String("memoDate"))
            return QString();
        return {};
    };

    if (RowSource* rows = m_grid->model()->rows()) {
        sources.list = std::make_unique<RowSourceCursor>(rows);
        job.sources.insert(QStringLiteral("frxMain"), sources.list.get());
    }
    if (summary) {
        // The last ordinary list, whatever an advanced query shows now, ordered so that its
        // groups come together. Before any list was built there is none to run again: the
        // report then has the columns of the list and no rows.
        const bool built = !m_assets.AssetListWhere().isEmpty();
        const QString column = report == DeptSummary ? QStringLiteral("F_useDept") : QStringLiteral("F_type");
        const QString sql = built ? m_assets.AssetListWhere() + QStringLiteral(" order by ")
                + m_dm.dialect().textOrder(column) + QStringLiteral(", F_ID")
                                  : QStringLiteral("select * from t_Assets where 1 = 0");
        QSqlQuery q(m_dm.database());
        // Read row by row, a PostgreSQL result holds the connection, which the grid and the
        // detail sources use while the report runs: there the rows are read at once.
        q.setForwardOnly(!m_dm.dialect().isPostgres());
        // A failure has been shown; the report then has no rows.
        m_dm.OpenQuery(sql, q, built ? m_assets.AssetListParams() : SqlParams());
        sources.rerun = std::make_unique<SqlQuerySource>(std::move(q));
        job.sources.insert(QStringLiteral("frxDM"), sources.rerun.get());
    } else if (sources.list) {
        job.sources.insert(QStringLiteral("frxDM"), sources.list.get());
    }
    for (size_t i = 0; i < kDetailTables.size(); ++i) {
        if (auto source = detailSource(m_dm, QString::fromLatin1(kDetailTables[i]))) {
            job.sources.insert(QStringLiteral("frxDetail%1").arg(i + 1), source.get());
            sources.details.push_back(std::move(source));
        }
    }
    return run;
}

AssetReports* InstallAssetReports(TFrmMain& main, AssetRegister& reg, DataServices& dm)
{
    return new AssetReports(main, reg, main.registerView()->DBGridEh1, dm, &reg);
}
