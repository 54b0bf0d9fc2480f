/*
 * Provides the frame of a widget benchmark and times a list in a DataGrid from its opening to a
 * sort. RunWidgetBenchmark sets up the application and the options and hands the parsed values to
 * the caller's body. TimeOpen produces the Timings that PrintOpen sets against a floor measured by
 * the caller.
 */
#include "BenchLists.h"

#include "BenchRegister.h"
#include "DataGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace Bench {

int RunWidgetBenchmark(int argc, char** argv, const QList<QCommandLineOption>& options,
    const std::function<int(const QCommandLineParser&)>& body)
{
    // QApplication picks its platform plugin while it is constructed, so the variable has to be
    // set before.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    AddDatabaseOptions(parser);
    parser.addOptions(options);
    parser.process(app);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return body(parser);
}

Timings TimeOpen(DataServices& dm, DataGrid& grid, const RowQuery& rq, int sumColumn)
{
    Timings best;
    // Keeps the smaller time; a negative one means that nothing has been measured yet.
    auto keep = [](double* b, double v) { *b = *b < 0 ? v : qMin(*b, v); };
    for (int i = 0; i < ListRepeats; ++i) {
        QElapsedTimer t;
        t.start();
        if (!grid.open(dm, rq))
            return {};
        const double o = seconds(t);
        if (sumColumn >= 0)
            (void)grid.footerText(sumColumn);
        // A screen of the list: its first 40 rows, every column.
        for (int r = 0; r < qMin(40, grid.rowCount()); ++r)
            for (int c = 0; c < grid.columnCount(); ++c)
                (void)grid.text(r, c);
        // The timer was not restarted after the opening, so this time includes it: 0.3 s to open
        // and 0.1 s to draw give 0.4 s.
        const double s = seconds(t);
        t.restart();
        if (grid.rowCount() > 0)
            grid.setCurrentRow(grid.rowCount() - 1);
        for (int c = 0; c < grid.columnCount(); ++c)
            (void)grid.text(grid.rowCount() - 1, c);
        const double l = seconds(t);
        t.restart();
        // A cell is read after each sort, so that work put off until a row is asked for is timed
        // too.
        grid.clickHeading(1);
        (void)grid.text(0, 1);
        grid.sortBy({});
        (void)grid.text(0, 1);
        const double so = seconds(t);
        keep(&best.open, o);
        keep(&best.screen, s);
        keep(&best.last, l);
        keep(&best.sort, so);
    }
    return best;
}

void PrintOpen(const char* label, int rows, double floor, const Timings& t, double sumsFloor)
{
    const double ratio = floor > 0 ? t.screen / floor : 0;
    std::printf("  %-44s %8d rows  count(*) %7.3f s  opened %7.3f s, first screen and sums %7.3f s  "
                "%5.2f x  %s\n",
        label, rows, floor, t.open, t.screen, ratio, ratio <= 2 ? "ok" : "OVER");
    std::printf("  %-44s %8s       then: jump to the last row %7.3f s (%5.2f x count), "
                "title-click sort and back %7.3f s (%5.2f x)\n",
        "", "", t.last, floor > 0 ? t.last / floor : 0, t.sort, floor > 0 ? t.sort / floor : 0);
    if (sumsFloor > 0)
        std::printf("  %-44s %8s       beside: the count with the footer's sums alone %7.3f s, the opening "
                    "%5.2f x that\n",
            "", "", sumsFloor, t.screen / sumsFloor);
}

} // namespace Bench
