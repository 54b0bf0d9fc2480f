// Measures the grid print ("打印格式二") of the asset list over a register of N generated assets,
// on SQLite and on PostgreSQL (the server named by QUORVEX_TEST_PG, as for the tests): the list
// open in a grid keyed by F_ID with the main window's columns (codes, names, money with its sum,
// dates), printed as every list prints it. Two figures, each set against a bare scan of the same
// rows (every value of every row read) in the same run:
//   - the first page: from the print command (list already shown) to its first page laid out,
//     the columns fitted to the paper included;
//   - the whole grid print exported to PDF, with the process's peak memory during the export.
//
//   gridprint_bench [--rows N[,N...]] [--engine sqlite|postgres|both] [--dir FOLDER] [--keep]
#include "BenchLists.h"
#include "BenchRegister.h"
#include "DataGrid.h"
#include "DataServices.h"
#include "GridPrint.h"
#include "ReportDocument.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

using namespace Bench;

namespace {

QList<GridColumn> Columns()
{
    GridColumn value {"F_OriginValue", "原值", 70};
    value.displayFormat = QStringLiteral("￥,0.00");
    value.footerKind = FooterKind::Sum;
    GridColumn end {"F_EndValue", "净残值", 60};
    end.displayFormat = QStringLiteral("￥,0.00");
    return {{"F_code", "资产编码", 70}, {"F_name", "资产名称", 100}, {"F_type", "资产类别", 80},
        {"F_spec", "规格型号", 80}, {"F_useDept", "使用部门", 80}, {"F_user", "使用人", 60}, value, end,
        {"F_buyDate", "购入日期", 70}, {"F_begDate", "启用日期", 70}, {"F_Method", "折旧方法", 80}};
}

bool runEngine(Engine engine, int rows, const QString& dir, bool keep)
{
    BenchDatabase bench(engine, rows, dir, keep);
    if (!bench.open())
        return bench.skipped();
    DataServices dm(bench.db(), bench.dialect());
    const double scan = WarmBareScan(dm);
    std::printf("\n%s, %d assets\n", bench.engineName(), rows);
    std::printf("  %-34s %9.3f s\n", "bare scan of the list", scan);

    QElapsedTimer t;
    t.start();
    DataGrid grid;
    grid.setColumns(Columns());
    if (!grid.open(dm, ListQuery)) {
        std::printf("  THE LIST DID NOT OPEN\n");
        return false;
    }
    std::printf("  %-34s %9.3f s  (%d rows; the list the operator sees, not part of the print)\n",
        "asset list opened", seconds(t), grid.rowCount());

    resetPeak();
    const long before = currentKb();
    t.restart();
    GridPrint job(&grid, QStringLiteral("固定资产档案列表"), 0, QStringLiteral("date"), QString());
    const GridPrintTemplate::Result layout = job.layout();
    std::unique_ptr<ReportDocument> doc = job.document(layout);
    const bool first = doc->page(0).has_value();
    const double firstPage = seconds(t);
    const double firstRatio = scan > 0 ? firstPage / scan : 0;
    std::printf("  %-34s %9.3f s  %6.3f x scan  (target <= 0.1)  %s\n", "first page ready", firstPage,
        firstRatio, first && firstRatio <= 0.1 ? "ok" : "OVER");
    std::printf("  %-34s %s, %.1f pt%s\n", "fitted", layout.report.landscape ? "landscape" : "portrait",
        layout.pointSize, layout.fits ? "" : " (does not fit)");

    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("grid.pdf"));
    int pages = 0;
    QString error;
    t.restart();
    const bool exported = doc->exportTo(
        ReportDocument::Format::Pdf, path,
        [&pages](int done, int) {
            pages = done;
            return true;
        },
        &error);
    const double whole = seconds(t);
    const long peak = peakKb();
    if (!exported) {
        std::printf("  EXPORT FAILED: %s\n", qPrintable(error));
        return false;
    }
    std::printf("  %-34s %9.3f s  %6.2f x scan  (%d pages, %lld MB file)\n", "whole grid print to PDF", whole,
        scan > 0 ? whole / scan : 0, pages, QFileInfo(path).size() / (1024 * 1024));
    std::printf("  %-34s %9ld MB  (resident before %ld MB; target <= 500 MB)  %s\n",
        "peak memory of the print", peak / 1024, before / 1024, peak / 1024 <= 500 ? "ok" : "OVER");
    for (const QString& note : doc->notes())
        std::printf("  note: %s\n", qPrintable(note));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmark(argc, argv,
        {{"rows", "Numbers of generated assets, separated by commas.", "N", "200000"}},
        [](const QCommandLineParser& parser) {
            bool ok = true;
            for (const QString& n : parser.value("rows").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const int rows = n.trimmed().toInt();
                ok = ForEachEngine(parser, [rows](Engine e, const QString& dir, bool keep) {
                    return runEngine(e, rows, dir, keep);
                }) && ok;
            }
            return ok ? 0 : 1;
        });
}
