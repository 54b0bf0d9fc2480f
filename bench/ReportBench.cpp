// Measures the asset list report ("frAssetList") over a register of N generated assets, on
// SQLite and on PostgreSQL (the server named by QUORVEX_TEST_PG, as for the tests), fed as the
// main window feeds it: the asset list open in a grid keyed by F_ID, the report reading its rows
// in the grid's order. Two figures, each set against a bare scan of the same rows (every value of
// every row read) in the same run:
//   - the first page: from the report command (list already shown) to its first page laid out;
//   - the whole report exported to PDF, with the process's peak memory during the export.
//
//   report_bench [--rows N[,N...]] [--engine sqlite|postgres|both] [--dir FOLDER] [--keep]
//                [--templates FOLDER]
//
// The template is read from the folder "Qr" beside this program unless --templates names another.
#include "BenchLists.h"
#include "BenchRegister.h"
#include "DataGrid.h"
#include "DataServices.h"
#include "ReportDocument.h"
#include "RowQuery.h"
#include "RowSourceCursor.h"
#include "TemplateXml.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

using namespace Bench;

namespace {

bool runEngine(Engine engine, int rows, const QString& dir, bool keep, const ReportTemplate& report)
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
    if (!grid.open(dm, ListQuery)) {
        std::printf("  THE LIST DID NOT OPEN\n");
        return false;
    }
    std::printf("  %-34s %9.3f s  (%d rows; the list the operator sees, not part of the report)\n",
        "asset list opened", seconds(t), grid.rowCount());

    resetPeak();
    const long before = currentKb();
    t.restart();
    RowSourceCursor cursor(grid.model()->rows());
    ReportDocument doc(report);
    doc.setSource(QStringLiteral("frxDM"), &cursor);
    doc.setSource(QStringLiteral("frxMain"), &cursor);
    doc.setVariables([](const QString& name) -> QVariant {
        return name == QLatin1String("sCurKHname") ? QVariant(QStringLiteral("测试单位")) : QVariant();
    });
    const bool first = doc.page(0).has_value();
    const double firstPage = seconds(t);
    const double firstRatio = scan > 0 ? firstPage / scan : 0;
    std::printf("  %-34s %9.3f s  %6.3f x scan  (target <= 0.1)  %s\n", "first page ready", firstPage,
        firstRatio, first && firstRatio <= 0.1 ? "ok" : "OVER");

    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("assets.pdf"));
    int pages = 0;
    QString error;
    t.restart();
    const bool exported = doc.exportTo(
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
    std::printf("  %-34s %9.3f s  %6.2f x scan  (%d pages, %lld MB file)\n", "whole report exported to PDF",
        whole, scan > 0 ? whole / scan : 0, pages, QFileInfo(path).size() / (1024 * 1024));
    std::printf("  %-34s %9ld MB  (resident before %ld MB; target <= 500 MB)  %s\n",
        "peak memory of the report", peak / 1024, before / 1024, peak / 1024 <= 500 ? "ok" : "OVER");
    for (const QString& note : doc.notes())
        std::printf("  note: %s\n", qPrintable(note));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmark(argc, argv,
        {{"rows", "Numbers of generated assets, separated by commas.", "N", "200000"},
            {"templates", "Folder of the report templates.", "FOLDER"}},
        [](const QCommandLineParser& parser) {
            const QString folder = parser.isSet("templates")
                ? parser.value("templates")
                : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Qr"));
            ReportTemplate report;
            QString error;
            QStringList notes;
            if (!QFileInfo::exists(TemplateXml::pathFor(folder, QStringLiteral("frAssetList")))
                || !TemplateXml::load(folder, QStringLiteral("frAssetList"), &report, &error, &notes)) {
                std::printf("The template frAssetList was not found in %s %s\n", qPrintable(folder),
                    qPrintable(error));
                return 1;
            }
            bool ok = true;
            for (const QString& n : parser.value("rows").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const int rows = n.trimmed().toInt();
                ok = ForEachEngine(parser, [rows, &report](Engine e, const QString& dir, bool keep) {
                    return runEngine(e, rows, dir, keep, report);
                }) && ok;
            }
            return ok ? 0 : 1;
        });
}
