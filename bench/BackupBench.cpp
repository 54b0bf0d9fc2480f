// Times the backup and the restore of a register of 1,000,000 assets against the floor of the
// same work done bare in the same run: on SQLite a plain copy of the database file (made durable
// as the backup is), on PostgreSQL pg_dump and pg_restore run by hand with the same options.
//
//   backup_bench [--rows 1000000] [--runs 2] [--engine sqlite|postgres|both] [--dir FOLDER] [--keep]
#include "BenchRegister.h"
#include "DatabaseBackup.h"
#include "DatabaseRestore.h"
#include "PgTools.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace Bench;

namespace {

// Copies the file and waits until the copy has reached the disk; false when any step fails.
// Without the fsync the floor would mostly measure how fast the page cache takes the data, which
// is no fair match for a durable backup.
bool durableCopy(const QString& from, const QString& to)
{
    // QFile::copy refuses to overwrite, so the copy left by the previous run has to go first.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    QFile f(to);
    return f.open(QIODevice::ReadOnly) && ::fsync(f.handle()) == 0;
}

// The best wall time of `runs` runs; -1 on failure.
double best(int runs, const std::function<bool()>& once)
{
    // -1 stands for no run yet, so the first time is taken as it is: runs of 3.2, 2.9 and 3.0 s
    // give 2.9. One failed run discards the times already measured.
    double b = -1;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!once())
            return -1;
        const double s = seconds(t);
        if (b < 0 || s < b)
            b = s;
    }
    return b;
}

// A floor that was not measured (-1) or is 0 prints a ratio of 0.00 instead of dividing by it; 6 s
// against a floor of 4 s prints 1.50.
void print(const char* engine, const char* what, double ours, double floor, const char* floorName)
{
    std::printf("%-10s %-8s %8.2f s   %-22s %8.2f s   ratio %.2f\n", engine, what, ours, floorName, floor,
        floor > 0 ? ours / floor : 0.0);
    std::fflush(stdout);
}

// Measures the bare floors first, then the program's own backup, then its restore, which reads the
// file that the last backup run wrote. The result tells whether the program's own runs worked; the
// ratios are only printed.
bool runBench(Engine engine, int rows, int runs, const QString& dir, bool keep)
{
    BenchDatabase bench(engine, rows, dir, keep);
    if (!bench.open())
        return bench.skipped();
    const ConnectionSettings& s = bench.settings();
    QTemporaryDir out(dir.isEmpty() ? QDir::tempPath() + QStringLiteral("/backup_bench_XXXXXX")
                                    : QDir(dir).filePath(QStringLiteral("backup_bench_XXXXXX")));
    const QString file = DatabaseBackup::BackupFileName(out.path(), QDate::currentDate());
    const QString bare = out.filePath(QStringLiteral("bare.back"));
    QString why;
    auto backup = [&] {
        if (DatabaseBackup::Backup(s, bench.baseDir(), file, &why))
            return true;
        std::printf("backup failed: %s\n", qPrintable(why));
        return false;
    };
    // The parts of the best restore: checking (the staging copy included) and the swap.
    double checkPart = -1, swapPart = -1;
    // Checks the backup and puts it in place of the live database, so each run ends with the
    // register as it was backed up and the next one can start from there.
    auto restore = [&] {
        DatabaseRestore r(s, bench.baseDir());
        QElapsedTimer t;
        t.start();
        if (!r.check(file, &why)) {
            std::printf("restore failed: %s\n", qPrintable(why));
            return false;
        }
        const double checked = seconds(t);
        if (!r.replace(&why)) {
            std::printf("restore failed: %s\n", qPrintable(why));
            return false;
        }
        r.finish();
        const double all = seconds(t);
        // Both parts come from the same run, the fastest: 4.0 s checked and 4.5 s in all give 4.0
        // and 0.5, and a later run of 4.2 s in all replaces both.
        if (checkPart < 0 || all < checkPart + swapPart) {
            checkPart = checked;
            swapPart = all - checked;
        }
        return true;
    };
    double backupFloor = -1, restoreFloor = -1;
    const char* floorName = nullptr;
    if (engine == Engine::SQLite) {
        const QString live = s.sqliteFile(bench.baseDir());
        std::printf("SQLite file: %.0f MB\n", QFileInfo(live).size() / 1048576.0);
        floorName = "file copy";
        // This copy is also the source of the restore floor below, so it has to be made first.
        backupFloor = best(runs, [&] { return durableCopy(live, bare); });
        // A bare restore: the backup copied over beside the live file.
        restoreFloor = best(runs, [&] { return durableCopy(bare, live + ".bare"); });
        QFile::remove(live + ".bare");
    } else {
        floorName = "bare pg_dump/restore";
        QString err;
        const int major = PgTools::serverMajor(s, bench.baseDir(), &err);
        const PgTools::Tool dump = PgTools::forServer(QStringLiteral("pg_dump"), major, &err);
        const PgTools::Tool load = PgTools::forServer(QStringLiteral("pg_restore"), major, &err);
        if (dump.program.isEmpty() || load.program.isEmpty()) {
            std::printf("PostgreSQL: %s\n", qPrintable(err));
            return false;
        }
        const QProcessEnvironment env = PgTools::environment(s, bench.baseDir());
        const QString db = PgTools::databaseArgument(s.database);
        backupFloor = best(runs, [&] {
            return PgTools::run(dump, {"--format=custom", "--file=" + bare, db}, env, &err);
        });
        // Loads the bare dump back into the database it came from: --clean drops the objects
        // before they are made again, and the single transaction undoes everything if a step
        // fails.
        restoreFloor = best(runs, [&] {
            return PgTools::run(load,
                {"--single-transaction", "--clean", "--if-exists", "--no-owner", "--no-privileges",
                    "--dbname=" + db, bare},
                env, &err);
        });
        // A failed floor does not end the benchmark: the program's own times are still measured
        // and printed.
        if (backupFloor < 0 || restoreFloor < 0)
            std::printf("bare tools failed: %s\n", qPrintable(err));
    }
    const double ours = best(runs, backup);
    std::printf("backup file: %.0f MB\n", QFileInfo(file).size() / 1048576.0);
    print(bench.engineName(), "backup", ours, backupFloor, floorName);
    const double back = best(runs, restore);
    print(bench.engineName(), "restore", back, restoreFloor, floorName);
    if (engine == Engine::SQLite && back > 0) {
        // The staging copy alone, as the restore makes it, to tell it from the integrity check.
        const QString live = s.sqliteFile(bench.baseDir());
        // The check includes such a copy, so what is left is the checking itself: 6.0 s checked
        // with a copy of 2.5 s prints 3.5 s of checks.
        const double copy = best(runs, [&] {
            QFile::remove(live + ".copy");
            return DatabaseBackup::CopySqlite(file, live + ".copy", &why);
        });
        QFile::remove(live + ".copy");
        std::printf("%-10s restore parts: staging copy %.2f s, checks %.2f s, swap %.3f s\n",
            bench.engineName(), copy, checkPart - copy, swapPart);
    }
    return ours > 0 && back > 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    AddDatabaseOptions(parser);
    parser.addOption({"rows", "Assets in the register.", "N", "1000000"});
    parser.addOption({"runs", "Timed runs of each (the best counts).", "N", "2"});
    parser.process(app);
    const QString engine = parser.value("engine");
    const int rows = parser.value("rows").toInt();
    // At least one run, since best() without any would return -1, which counts as a failure.
    const int runs = qMax(1, parser.value("runs").toInt());
    bool ok = true;
    if (engine == "sqlite" || engine == "both")
        ok = runBench(Engine::SQLite, rows, runs, parser.value("dir"), parser.isSet("keep")) && ok;
    if (engine == "postgres" || engine == "both")
        ok = runBench(Engine::PostgreSQL, rows, runs, parser.value("dir"), parser.isSet("keep")) && ok;
    return ok ? 0 : 1;
}
