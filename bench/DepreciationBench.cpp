// Measures the depreciation statistics over generated registers of 200,000 and 1,000,000 assets,
// on SQLite and on PostgreSQL (the server named by QUORVEX_TEST_PG, as for the tests): the month
// run, the yearly table and the grouped statistics (the month figures summed by department). Each is set
// against a bare scan of the same statement in the same run (every value of every row read through the same
// reader, nothing computed), and the peak resident memory of each phase is printed.
//
//   depreciation_bench [--assets 200000,1000000] [--engine sqlite|postgres|both] [--dir FOLDER] [--keep]
//                      [--phase month|year|groups]
#include "BenchRegister.h"
#include "DataServices.h"
#include "DepreciationRun.h"
#include "RowSource.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

using namespace Bench;

namespace {

double cpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Wall and processor seconds of one timed piece of work. On a machine busy with other work the
// processor time of this process (which on SQLite is all the work) is the steadier figure.
struct Took
{
    double wall = -1;
    double cpu = -1;
};

double scan(DataServices& dm, const SqlStatement& s, int* rows)
{
    QElapsedTimer t;
    t.start();
    int count = 0;
    qint64 touched = 0;
    const bool ok = dm.readRows(
        s.sql, s.params,
        [&](const QVariant* values, int n) {
            for (int f = 0; f < n; ++f)
                touched += values[f].isNull() ? 0 : 1;
            ++count;
        },
        nullptr);
    *rows = count;
    return ok && touched >= 0 ? seconds(t) : -1;
}

// The best of two timed runs after a warming one; wall -1 on failure.
// The result of the last timed run: it is let go after the clock stops, as a form keeps its
// rows until the next run (freeing a million rows is not part of computing them).
std::unique_ptr<RowSource> kept;

Took best(const std::function<bool()>& once)
{
    Took b;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        const double c0 = cpuSeconds();
        if (!once())
            return Took {};
        const Took now {seconds(t), cpuSeconds() - c0};
        kept.reset();
        if (i > 0 && (b.wall < 0 || now.wall < b.wall))
            b.wall = now.wall;
        if (i > 0 && (b.cpu < 0 || now.cpu < b.cpu))
            b.cpu = now.cpu;
    }
    return b;
}

bool measure(DataServices& dm, const char* label, const SqlStatement& statement, double targetRatio,
    const std::function<bool()>& work)
{
    int rows = 0;
    const Took floor = best([&] { return scan(dm, statement, &rows) >= 0; });
    if (floor.wall < 0) {
        std::printf("  %-34s scan failed: %s\n", label, qPrintable(dm.lastError()));
        return false;
    }
    resetPeak();
    const long before = currentKb();
    const Took took = best(work);
    const long peak = peakKb();
    if (took.wall < 0) {
        std::printf("  %-34s failed: %s\n", label, qPrintable(dm.lastError()));
        return false;
    }
    const double ratio = took.wall / floor.wall;
    std::printf("  %-34s %8d rows  scan %6.3f s  run %6.3f s  ratio %4.2f (target %.1f)%s  cpu ratio %4.2f  "
                "peak %4ld MB (+%ld MB)\n",
        label, rows, floor.wall, took.wall, ratio, targetRatio, ratio <= targetRatio ? "" : "  ABOVE",
        took.cpu / floor.cpu, peak / 1024, (peak - before) / 1024);
    return true;
}

bool runEngine(Engine engine, int assets, const QString& dir, bool keep, const QString& phase)
{
    BenchDatabase bench(engine, assets, dir, keep);
    if (!bench.open())
        return bench.skipped();
    DataServices dm(bench.db(), bench.dialect());
    std::printf("%s, %d assets\n", bench.engineName(), assets);
    const int year = 2021;
    const int month = 3;

    DepreciationScope plain;
    auto wanted = [&phase](const char* name) { return phase.isEmpty() || phase == QLatin1String(name); };
    bool ok = !wanted("month")
        || measure(dm, "month run", DepreciationRun::assetStatement(plain, QDate(2021, 4, 1)), 1.5, [&] {
               DepreciationRun run;
               const bool done = run.runMonth(dm, plain, year, month) == DepreciationRun::Outcome::Done;
               return done && (kept = run.takeRows());
           });
    ok = (!wanted("year")
             || measure(dm, "yearly table", DepreciationRun::assetStatement(plain, QDate(2021, 2, 1)), 2.0,
                 [&] {
                     DepreciationRun run;
                     const bool done = run.runYear(dm, plain, year) == DepreciationRun::Outcome::Done;
                     return done && (kept = run.takeRows());
                 }))
        && ok;
    const QString dept = QStringLiteral("F_useDept");
    ok = (!wanted("groups")
             || measure(dm, "grouped statistics (department)",
                 DepreciationRun::groupStatement(plain, dept, QDate(2021, 4, 1)), 1.5,
                 [&] {
                     DepreciationRun run;
                     if (run.runGroups(dm, plain, dept, year, month) != DepreciationRun::Outcome::Done)
                         return false;
                     kept = run.takeRows();
                     return kept && kept->count() > 0;
                 }))
        && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    AddDatabaseOptions(parser);
    parser.addOption({"assets", "Register sizes, comma separated.", "N,...", "200000,1000000"});
    parser.addOption({"phase", "Measure one phase only: month, year or groups.", "PHASE"});
    parser.process(app);
    const QString engine = parser.value("engine");
    if (!parser.value("dir").isEmpty())
        QDir().mkpath(parser.value("dir"));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bool ok = true;
    for (const QString& n : parser.value("assets").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int assets = n.toInt();
        if (engine == "sqlite" || engine == "both")
            ok = runEngine(
                     Engine::SQLite, assets, parser.value("dir"), parser.isSet("keep"), parser.value("phase"))
                && ok;
        if (engine == "postgres" || engine == "both")
            ok = runEngine(Engine::PostgreSQL, assets, parser.value("dir"), parser.isSet("keep"),
                     parser.value("phase"))
                && ok;
    }
    return ok ? 0 : 1;
}
