// Measures the data grid on a register of N generated assets, on SQLite and on PostgreSQL (the
// server named by QUORVEX_TEST_PG, as for the tests): opening the asset list with its count and
// footer sums, scrolling to its end, sorting it by a text column and selecting every row, each
// set against a bare scan of the same rows through the same driver in the same run (a sort
// against a scan of only the key and its sort columns), and the peak memory of the grid's work.
//
//   grid_bench [--rows N] [--engine sqlite|postgres|both] [--dir FOLDER] [--keep] [--compact]
//
// --dir keeps the SQLite file there and, with --keep, the PostgreSQL database too, so a second
// run reuses the filled register. --compact also measures the grid without a key (all rows
// loaded into column storage).
#include "BenchLists.h"
#include "BenchRegister.h"
#include "DataGrid.h"
#include "DataGridLayout.h"
#include "DataServices.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>

using namespace Bench;

namespace {

// What the operator first sees: the rows of one screen, every column's text.
void firstScreen(DataGrid& grid, int from)
{
    for (int r = from; r < qMin(grid.rowCount(), from + 40); ++r)
        for (int c = 0; c < grid.columnCount(); ++c)
            (void)grid.text(r, c);
}

// The floor of a sort: a bare scan of only the key and the sort columns of the same rows, each
// value read, in the order the rows are stored. The better of two runs.
double keyScan(DataServices& dm, const QStringList& columns)
{
    double best = -1;
    for (int pass = 0; pass < 2; ++pass) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q(dm.database());
        q.setForwardOnly(true);
        const QString sql = QStringLiteral("select F_ID, ") + columns.join(QLatin1String(", "))
            + QStringLiteral(" from (") + ListQuery.sql + QStringLiteral(") q");
        if (!dm.run(q, sql, {}))
            return -1;
        qint64 touched = 0;
        while (q.next())
            for (int f = 0; f <= columns.size(); ++f)
                touched += q.value(f).isNull() ? 0 : 1;
        const double s = touched >= 0 ? seconds(t) : -1;
        best = best < 0 ? s : qMin(best, s);
    }
    return best;
}

void report(const char* what, double s, double scan, double target)
{
    if (target > 0)
        std::printf("  %-30s %8.3f s  %5.2f x scan  (target <= %.0f x)  %s\n", what, s, s / scan, target,
            s / scan <= target ? "ok" : "OVER");
    else
        std::printf("  %-30s %8.3f s\n", what, s);
}

void measureGrid(DataServices& dm, const char* label, const QString& key, double scan, int listed)
{
    resetPeak();
    const long before = currentKb();
    DataGrid grid;
    grid.resize(1200, 700);
    LoadGridLayout(dm, &grid, QStringLiteral("assetmain"));
    QElapsedTimer t;
    t.start();
    grid.open(dm, RowQuery {ListQuery.sql, {}, key, ListQuery.orderBy});
    QStringList sums;
    for (int c = 0; c < grid.columnCount(); ++c)
        sums << grid.footerText(c);
    firstScreen(grid, 0);
    const double open = seconds(t);
    std::printf(" %s: %d rows listed, sums %s\n", label, grid.rowCount(),
        qPrintable(sums.filter(QRegularExpression(QStringLiteral("\\d"))).join(QLatin1Char(' '))));
    if (grid.rowCount() != listed)
        std::printf("  ROW COUNT DIFFERS FROM THE SCAN (%d)\n", listed);
    report("open with count and sums", open, scan, 2);

    t.restart();
    grid.setCurrentRow(grid.rowCount() - 1);
    firstScreen(grid, qMax(0, grid.rowCount() - 40));
    report("scroll to the end", seconds(t), scan, 0);

    // Sorts are set against the scan of their own columns: the whole rows are never read.
    const double nameScan = keyScan(dm, {QStringLiteral("F_name")});
    const double deptScan = keyScan(dm, {QStringLiteral("F_useDept"), QStringLiteral("F_OriginValue")});
    report("scan of F_ID, F_name", nameScan, scan, 0);
    report("scan of F_ID, dept, value", deptScan, scan, 0);
    t.restart();
    grid.sortBy({{QStringLiteral("F_name"), false}});
    firstScreen(grid, 0);
    report("sort by F_name (pinyin)", seconds(t), nameScan, 3);

    t.restart();
    grid.sortBy({{QStringLiteral("F_useDept"), false}, {QStringLiteral("F_OriginValue"), true}});
    firstScreen(grid, 0);
    report("sort by dept, value desc", seconds(t), deptScan, 3);

    // Typing the start of the last row's code: the search walks the whole order to find it.
    const QString code = grid.value(grid.rowCount() - 1, QStringLiteral("F_code")).toString().left(8);
    t.restart();
    RowSource* rows = grid.model()->rows();
    const int found = rows->findPrefix(rows->fieldIndex(QStringLiteral("F_code")), code.toLower(), 1);
    report("type-ahead search (F_code)", seconds(t), scan, 0);
    if (found < 0)
        std::printf("  TYPE-AHEAD FOUND NOTHING\n");

    t.restart();
    grid.selectAll();
    const int selected = grid.selectedRowCount();
    report("select all rows", seconds(t), scan, 0);
    if (selected != grid.rowCount())
        std::printf("  SELECTED %d OF %d\n", selected, grid.rowCount());

    const long peak = peakKb();
    std::printf("  %-30s %8ld MB  (resident before %ld MB; target <= 400 MB)  %s\n", "peak memory",
        peak / 1024, before / 1024, peak / 1024 <= 400 ? "ok" : "OVER");
}

bool runEngine(Engine engine, int rows, const QString& dir, bool keep, bool compact)
{
    BenchDatabase bench(engine, rows, dir, keep);
    if (!bench.open())
        return bench.skipped();
    DataServices dm(bench.db(), bench.dialect());
    int listed = 0;
    BareScan(dm, &listed); // warms the caches, so both sides read from memory
    resetPeak();
    double scan = BareScan(dm, &listed);
    scan = qMin(scan, BareScan(dm, &listed));
    std::printf("%s, %d assets (%d not disposed)\n", bench.engineName(), rows, listed);
    std::printf("  %-30s %8.3f s  (peak %ld MB)\n", "bare scan of the list", scan, peakKb() / 1024);
    measureGrid(dm, "keyed by F_ID", QStringLiteral("F_ID"), scan, listed);
    if (compact)
        measureGrid(dm, "rows loaded (no key)", QString(), scan, listed);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmark(argc, argv,
        {{"rows", "Number of generated assets.", "N", "200000"},
            {"compact", "Also measure the grid without a key."}},
        [](const QCommandLineParser& parser) {
            const int rows = parser.value("rows").toInt();
            const bool compact = parser.isSet("compact");
            return ForEachEngine(parser,
                       [rows, compact](Engine e, const QString& dir, bool keep) {
                           return runEngine(e, rows, dir, keep, compact);
                       })
                ? 0
                : 1;
        });
}
