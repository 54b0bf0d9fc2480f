#pragma once

#include "RowQuery.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <functional>

class DataGrid;
class DataServices;

namespace Bench {

// The frame of a benchmark that opens widgets: an application drawn offscreen (unless
// QT_QPA_PLATFORM names a platform), the database options and these options parsed, the figures
// printed line by line; body's result is the exit code.
int RunWidgetBenchmark(int argc, char** argv, const QList<QCommandLineOption>& options,
    const std::function<int(const QCommandLineParser&)>& body);

// What a person waits for when a list opens, and what comes later: the best of two runs.
struct Timings
{
    double open = -1; // the statement run: the count, the sums and the first keys
    double screen = -1; // and the first screen of rows drawn, with the footer's sums
    double last = -1; // then a jump to the last row, which reads the whole key list
    double sort = -1; // then a title click on the second column and back
};

// Opens the list in the grid ListRepeats times and keeps the best of each phase; all -1 when it
// fails.
Timings TimeOpen(DataServices& dm, DataGrid& grid, const RowQuery& rq, int sumColumn);
// The opening against the count's floor (the target: at most twice), and beside it, with no
// target, the same against the count with the footer's sums (sumsFloor, when not negative) and
// what the list defers: the jump to the last row and a sort.
void PrintOpen(const char* label, int rows, double floor, const Timings& t, double sumsFloor = -1);

} // namespace Bench
