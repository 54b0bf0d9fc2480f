#pragma once

// What the benchmark programs share: a generated register of N asset cards on SQLite or on the
// PostgreSQL server named by QUORVEX_TEST_PG (as for the tests), and the process's memory
// figures.

#include "ConnectionSettings.h"
#include "Dialect.h"
#include "RowQuery.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <functional>
#include <random>

class DataServices;

namespace Bench {

// Texts of the generated register that the benchmarks filter by.
struct RegisterTexts
{
    static QStringList departments();
    // Category paths as t_assets.F_type holds them: a tree of a few hundred categories.
    static QStringList categories();
};

// A database holding exactly `rows` generated assets (4% disposed). With a folder, the SQLite
// file stays there and, with keep, the PostgreSQL database stays on the server, so the next run
// reuses the register instead of generating it again.
class BenchDatabase
{
public:
    BenchDatabase(Engine engine, int rows, const QString& dir, bool keep);
    ~BenchDatabase();

    // False with a printed reason when the database cannot be opened or filled; "skipped" when
    // PostgreSQL was asked for and no server is named.
    bool open();
    bool skipped() const { return m_skipped; }
    QSqlDatabase db() const;
    Dialect dialect() const { return Dialect(m_engine); }
    const char* engineName() const { return m_engine == Engine::SQLite ? "SQLite" : "PostgreSQL"; }
    // How to reach the database, SQLite file names relative to baseDir().
    const ConnectionSettings& settings() const { return m_settings; }
    const QString& baseDir() const { return m_base; }

private:
    bool fill(QString* error);

    Engine m_engine;
    int m_rows;
    QString m_dir;
    bool m_keep;
    bool m_skipped = false;
    bool m_opened = false;
    QTemporaryDir m_tmp;
    ConnectionSettings m_settings;
    QString m_base;
};

double seconds(const QElapsedTimer& t);

// Runs a statement of the bench's own set-up; says so and answers false when it fails.
bool exec(QSqlDatabase db, const QString& sql);

// One save of an asset's card as an editor makes it: the card read, the name and the model
// (规格型号) changed to the round's and the save's number, written on the row version read.
bool SaveRenamedCard(DataServices& dm, int id, int round, int save, const QDate& today);

// The asset list as the main window opens it before any filter: assets not disposed, by F_ID.
extern const RowQuery ListQuery;
// Reads every value of every row of the list, as any consumer of the rows must at least do:
// seconds taken, -1 on failure; the number of rows in *rows when asked.
double BareScan(DataServices& dm, int* rows = nullptr);
// The floor of the list benchmarks: one bare scan to warm the caches, so both sides read from
// memory, then the best of two.
double WarmBareScan(DataServices& dm, int* rows = nullptr);
// How many times a list is opened, and its count taken, for the best of each: a machine shared
// with other work gives single runs 30 % apart.
constexpr int ListRepeats = 4;
// The floor a list is measured against: the best of ListRepeats timed runs of count(*) over the
// same statement after one that warms the caches; -1 on failure. The count goes to *rows. With
// sums, the statement also adds up those columns, as a list's footer does.
double CountFloor(DataServices& dm, const RowQuery& rq, int* rows, const QStringList& sums = {});

// Empties table and fills it with rows made by row(), in multi-row inserts of batch rows
// prepared once, in one transaction, then analyzes it; false on a failure (printed).
bool FillTable(QSqlDatabase db, const Dialect& d, const QString& table, const QStringList& columns, int rows,
    int batch, const std::function<QVariantList()>& row);
// A table kept from an earlier run with exactly rows rows is left as it is; any other is filled
// as FillTable fills it.
bool KeepOrFill(QSqlDatabase db, const Dialect& d, const QString& table, const QStringList& columns, int rows,
    int batch, const std::function<QVariantList()>& row);

// The dice of a generator of rows: the same throws for the same seed, run after run.
class Dice
{
public:
    explicit Dice(unsigned seed)
        : m_rng(seed)
    {
    }
    // 0 to n - 1.
    int pick(qsizetype n) { return int(m_rng() % unsigned(n)); }
    // A person's name: one of 20 surnames and one or two of 22 given names.
    QString person();

private:
    std::mt19937 m_rng;
};
// The engine's plan of the statement, the values put in as literals (EXPLAIN is not prepared).
QString Plan(DataServices& dm, const RowQuery& rq);

// The options both benchmark programs take: --engine, --dir and --keep (offscreen by default).
void AddDatabaseOptions(QCommandLineParser& parser);
// Runs run on each engine that --engine names (SQLite first), with --dir (made when missing) and
// --keep; true when every run was.
bool ForEachEngine(
    const QCommandLineParser& parser, const std::function<bool(Engine, const QString& dir, bool keep)>& run);
// Peak and current resident memory of the process in kB (-1 when unknown), and a new start for
// the peak, so a phase's peak is its own.
long peakKb();
long currentKb();
void resetPeak();

} // namespace Bench
