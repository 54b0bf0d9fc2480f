// Measures the asset list report ("frAssetList") over a register of N generated assets, on
// SQLite and on PostgreSQL (the server named by QUORVEX_TEST_PG, as for the tests), fed as the
// main window feeds it: the asset list open in a grid keyed by F_ID, the report reading its rows
// in the grid's order. Figures, each set against a floor of the same rows in the same run:
//   - the first page: from the report command (list already shown) to its first page laid out,
//     against a bare scan of the rows (every value of every row read);
//   - the whole report exported to PDF, against the drawing floor: the same lines of text drawn
//     at the same places with QPainter on the same PDF writer, with no layout (no measuring, no
//     line breaking, no count of the pages: the floor's pages are laid out off its clock); with
//     the process's peak memory during the report;
//   - beside them, the preview's page count (every page laid out, none drawn), with no target.
//
//   report_bench [--rows N[,N...]] [--engine sqlite|postgres|both] [--dir FOLDER] [--keep]
//                [--templates FOLDER]
//
// The template is read from the folder "Qr" beside this program unless --templates names another.
#include "BenchLists.h"
#include "BenchRegister.h"
#include "DataGrid.h"
#include "DataServices.h"
#include "PageItem.h"
#include "PagePainter.h"
#include "PdfUnicodeFilter.h"
#include "ReportDocument.h"
#include "RowQuery.h"
#include "RowSourceCursor.h"
#include "TemplateXml.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

using namespace Bench;

namespace {

// The drawing floor of the whole report: every line of text its pages print, drawn with QPainter
// at its line's place on the PDF writer the export draws with (the same resolution, paper and
// filter), and nothing else: no frames, no measuring, no line breaking, no count of the pages.
// The pages come from doc, laid out outside the clock; only the drawing is timed. Seconds, -1 on
// failure; the pages in *pages.
double DrawingFloor(ReportDocument& doc, const QString& path, int* pages)
{
    qint64 nanoseconds = 0;
    QElapsedTimer t;
    t.start();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    PdfUnicodeFilter filter(&file);
    QPdfWriter writer(&filter);
    constexpr int Resolution = 600;
    writer.setResolution(Resolution);
    const double s = PagePainter::scaleFor(Resolution);
    QPainter p;
    int n = 0;
    ReportFont current;
    double ascent = 0;
    nanoseconds += t.nsecsElapsed();
    for (std::optional<ReportPage> page = doc.page(0); page; page = doc.page(n)) {
        t.restart();
        const QSize size = page->size;
        const QPageLayout layout(QPageSize(QSizeF(qMin(size.width(), size.height()) / 10.0,
                                               qMax(size.width(), size.height()) / 10.0),
                                     QPageSize::Millimeter),
            size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
            QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setPageLayout(layout);
        if (n == 0) {
            if (!p.begin(&writer))
                return -1;
            current = ReportFont();
            p.setFont(current.toQFont());
            ascent = QFontMetricsF(p.font()).ascent();
        } else {
            writer.newPage();
        }
        ++n;
        p.save();
        p.scale(s, s);
        for (const PageItem& it : page->items) {
            if (it.kind != PageItem::Kind::Text || it.lines.isEmpty())
                continue;
            if (!(it.font == current)) {
                current = it.font;
                p.setFont(current.toQFont());
                ascent = QFontMetricsF(p.font()).ascent();
            }
            double y = it.rect.top() + PageItem::PadY + ascent;
            for (const QString& line : it.lines) {
                p.drawText(QPointF(it.rect.left() + PageItem::PadX, y), line);
                y += it.lineHeight;
            }
        }
        p.restore();
        nanoseconds += t.nsecsElapsed();
    }
    t.restart();
    if (n == 0 || !p.end() || !filter.finish())
        return -1;
    file.close();
    nanoseconds += t.nsecsElapsed();
    *pages = n;
    return double(nanoseconds) / 1e9;
}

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
    const qint64 fileMb = QFileInfo(path).size() / (1024 * 1024);
    QFile::remove(path);
    int floorPages = 0;
    const QString floorPath = out.filePath(QStringLiteral("floor.pdf"));
    const double floor = DrawingFloor(doc, floorPath, &floorPages);
    std::printf("  %-34s %9.3f s  (%d pages, %lld MB file; the pages laid out off the clock)\n",
        "drawing floor (text lines only)", floor, floorPages, QFileInfo(floorPath).size() / (1024 * 1024));
    QFile::remove(floorPath);
    const double ratio = floor > 0 ? whole / floor : 0;
    std::printf("  %-34s %9.3f s  %6.2f x floor  (target <= 2)  %s  (%.1f x scan; %d pages, %lld MB file)\n",
        "whole report exported to PDF", whole, ratio, floor > 0 && ratio <= 2 ? "ok" : "OVER",
        scan > 0 ? whole / scan : 0, pages, fileMb);
    std::printf("  %-34s %9ld MB  (resident before %ld MB; target <= 500 MB)  %s\n",
        "peak memory of the report", peak / 1024, before / 1024, peak / 1024 <= 500 ? "ok" : "OVER");
    // What the preview does for its page count: every page laid out, none drawn.
    ReportDocument preview(report);
    preview.setSource(QStringLiteral("frxDM"), &cursor);
    preview.setSource(QStringLiteral("frxMain"), &cursor);
    t.restart();
    const int counted = preview.pageCount();
    const double paging = seconds(t);
    std::printf("  %-34s %9.3f s  %6.2f x floor  (%d pages; no target)\n", "preview's page count", paging,
        floor > 0 ? paging / floor : 0, counted);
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
