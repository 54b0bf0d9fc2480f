// Measures the main window's quick search on SQLite at N generated assets (1,000,000 by default),
// through the search index next to today's scan of the same statement:
//   - each search is opened as the main window opens it (a data grid keyed by F_ID with the
//     "assetmain" layout, its count, footer sums and first screen), once as a scan of every asset
//     and once with the index's candidates (AssetSearchIndex::Prepare, timed with it); both must
//     give the same count, footer and first screen, and the index's figure is put as a ratio to
//     the scan's; the goal is 50 ms a keystroke;
//   - the writes the index costs: an asset card save and an import batch of 2,000 rows, with the
//     index's triggers and without them (rounds alternating, the best of each);
//   - with --fill, the schema upgrade's filling of the index for the assets there.
//
//   search_bench [--rows N] [--dir FOLDER] [--keep] [--reps K] [--saves N] [--fill]
#include "AssetCard.h"
#include "AssetListQuery.h"
#include "AssetSearchIndex.h"
#include "BenchLists.h"
#include "BenchRegister.h"
#include "DataGrid.h"
#include "DataGridLayout.h"
#include "DataServices.h"
#include "DbTransaction.h"
#include "ImportCheck.h"
#include "ImportField.h"
#include "ImportPreview.h"
#include "ImportWriter.h"
#include "KeyedRowSource.h"
#include "OperState.h"
#include "RowVersion.h"
#include "SheetTable.h"
#include "SpreadsheetReader.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Bench;

namespace {

const QDate kToday(2024, 3, 15);

struct Search
{
    int item;
    const char* text;
};

// Names (one, two, three and four characters), and a code, a model, an address and a memo.
const Search Searches[]
    = {{2, "投"}, {2, "投影"}, {2, "投影仪"}, {2, "电"}, {2, "电脑"}, {2, "电脑桌"}, {2, "联想电脑"},
        {2, "ups"}, {1, "ZC0001234"}, {1, "zc00123456"}, {3, "XH-12"}, {7, "3号楼2"}, {6, "内存16G"}};

double best(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

struct Opened
{
    double seconds = 0;
    int rows = -1;
    QStringList footer;
    std::vector<qint64> keys;
};

Opened openList(DataServices& dm, DataGrid& grid, const AssetListFilter& base, bool indexed)
{
    Opened o;
    QElapsedTimer t;
    t.start();
    AssetListFilter f = base;
    if (indexed)
        AssetSearchIndex::Prepare(dm, &f);
    const AssetListStatement s = BuildAssetList(f, OperState(), dm.dialect());
    grid.open(dm, s.query());
    o.rows = grid.rowCount();
    for (int r = 0; r < qMin(o.rows, 40); ++r)
        for (int c = 0; c < grid.columnCount(); ++c)
            (void)grid.text(r, c);
    QApplication::processEvents();
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.column(c).footerKind == FooterKind::Sum)
            o.footer << grid.footerText(c);
    o.seconds = seconds(t);
    RowSource* rows = grid.model()->rows();
    for (int r = 0; rows && r < qMin(rows->count(), KeyedRowSource::WindowRows); ++r)
        o.keys.push_back(rows->identity(r));
    return o;
}

bool measureSearches(DataServices& dm, int reps, const QString& only)
{
    DataGrid grid;
    grid.resize(1200, 700);
    LoadGridLayout(dm, &grid, QStringLiteral("assetmain"));
    std::printf("  %-22s %8s %9s %9s %7s  %-5s %s\n", "search", "rows", "scan ms", "index ms", "ratio",
        "used", "target index <= 50 ms");
    bool ok = true;
    for (const Search& c : Searches) {
        AssetListFilter f;
        f.searchItem = c.item;
        f.searchText = QString::fromUtf8(c.text);
        if (!only.isEmpty() && f.searchText != only)
            continue;
        std::vector<double> scans, indexes;
        Opened scan, index;
        bool same = true;
        for (int i = 0; i <= reps; ++i) {
            scan = openList(dm, grid, f, false);
            index = openList(dm, grid, f, true);
            same = same && scan.rows == index.rows && scan.footer == index.footer && scan.keys == index.keys;
            if (i == 0)
                continue; // the warm-up
            scans.push_back(scan.seconds);
            indexes.push_back(index.seconds);
        }
        AssetListFilter p = f;
        AssetSearchIndex::Prepare(dm, &p);
        const QString label = QuickSearchColumn(c.item) + QLatin1Char(' ') + f.searchText;
        const QByteArray text = label.toUtf8();
        const int pad = 22 + (text.size() - int(label.size())) / 2;
        const double ms = best(indexes) * 1000;
        std::printf("  %-*s %8d %9.1f %9.1f %7.2f  %-5s %s%s\n", pad, text.constData(), scan.rows,
            best(scans) * 1000, ms, best(scans) > 0 ? best(indexes) / best(scans) : 0,
            p.searchMatch.isEmpty() ? "scan" : "index", ms <= 50 ? "ok" : "OVER",
            same ? "" : "  RESULTS DIFFER FROM THE SCAN");
        ok = ok && same;
    }
    return ok;
}

// With the index: its triggers as the upgrade makes them (the notes they leave brought in
// afterwards, untimed). Without: no trigger, as before the index.
bool setIndex(DataServices& dm, bool on)
{
    QSqlDatabase db = dm.database();
    if (on) {
        DbTransaction tx(db);
        QString error;
        if (!AssetSearchIndex::Ensure(db, &error) || !tx.commit()) {
            std::printf("  FAILED: %s\n", qPrintable(error));
            return false;
        }
        return true;
    }
    for (const char* op : {"i", "u", "d"})
        if (!exec(db, QStringLiteral("drop trigger if exists qx_search_%1_t_assets").arg(QLatin1String(op))))
            return false;
    return true;
}

double cardSaves(DataServices& dm, int id, int saves, int round)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < saves; ++i) {
        if (!SaveRenamedCard(dm, id, round, i, kToday))
            return -1;
    }
    return seconds(t) / saves;
}

// An import of rows assets from a CSV sheet through the mapping, checks and writer as the
// wizard runs them; the commit alone is timed. The rows are deleted afterwards.
double importBatch(DataServices& dm, const QString& dir, int rows, int round)
{
    bool ok = false;
    QList<ImportField> fields = ImportMapping::Load(dm, QStringLiteral("t_Assets"), &ok);
    if (!ok)
        return -1;
    auto caption = [&fields](const char* field) {
        for (const ImportField& f : fields)
            if (f.field.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                return f.caption;
        return QString();
    };
    const char* columns[]
        = {"F_code", "F_name", "F_spec", "F_factory", "F_address", "F_memo1", "F_OriginValue"};
    QStringList lines;
    QStringList head;
    for (const char* c : columns)
        head << caption(c);
    lines << head.join(QLatin1Char(','));
    for (int r = 0; r < rows; ++r)
        lines << QStringLiteral(
            "IMP%1-%2,联想笔记本电脑%3,XH-%4,联想（中国）有限公司,%5号楼%6室,CPU i5/内存8G,%7")
                     .arg(round)
                     .arg(r, 6, 10, QLatin1Char('0'))
                     .arg(r % 17)
                     .arg(r % 5000)
                     .arg(1 + r % 9)
                     .arg(100 + r % 400)
                     .arg(1000 + r % 977);
    const QString path = dir + QStringLiteral("/batch.csv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    file.write(lines.join(QLatin1Char('\n')).toUtf8());
    file.close();
    QString error;
    auto reader = SpreadsheetReader::open(path, &error);
    SheetTable sheet;
    if (!reader || !sheet.load(*reader, 0, {}, &error))
        return -1;
    ImportMapping::Preselect(fields, sheet.headings());
    ImportPreview preview;
    preview.build(&sheet, fields);
    const ImportRegister known = ImportCheck::LoadRegister(dm, &ok);
    const ImportCheckResult check = ImportCheck::Run(preview, true, known);
    if (!ok || !check.issues.isEmpty()) {
        std::printf(
            "  import refused: %s\n", check.issues.isEmpty() ? "" : qPrintable(check.issues.first().reason));
        return -1;
    }
    QElapsedTimer t;
    t.start();
    const ImportCommitResult r = ImportWriter::Commit(
        dm, QStringLiteral("t_Assets"), preview, QStringLiteral("bench"), kToday, {}, &check);
    const double s = seconds(t);
    if (!r.ok || r.inserted != rows) {
        std::printf("  import failed: %s\n", qPrintable(r.error));
        return -1;
    }
    QSqlQuery q(dm.database());
    q.exec(QStringLiteral("delete from t_assets where F_code like 'IMP%'"));
    return s;
}

bool measureWrites(DataServices& dm, const QString& dir, int saves)
{
    constexpr int Rounds = 3;
    constexpr int BatchRows = 2000;
    const int id = dm.QueryInt(QStringLiteral("select min(F_ID) from t_assets where F_delFlag = 0"));
    std::vector<double> card[2], batch[2];
    int round = 0;
    for (int r = 0; r <= Rounds; ++r) {
        for (const bool on : {false, true}) {
            if (!setIndex(dm, on))
                return false;
            const double c = cardSaves(dm, id, saves, ++round);
            const double b = importBatch(dm, dir, BatchRows, round);
            if (c < 0 || b < 0)
                return false;
            if (r == 0)
                continue; // the warm-up
            card[on].push_back(c);
            batch[on].push_back(b);
        }
    }
    setIndex(dm, true);
    AssetSearchIndex::CatchUp(dm, -1, nullptr);
    auto line = [](const char* what, const std::vector<double>* v, double unit, const char* per) {
        const double before = best(v[0]), after = best(v[1]);
        const double ratio = before > 0 ? after / before : 0;
        std::printf("  %-34s %9.2f %9.2f %s %7.3f  %s\n", what, before * unit, after * unit, per, ratio,
            ratio <= 1.10 ? "ok" : "OVER");
    };
    std::printf("  %-34s %9s %9s %s %7s  %s\n", "write, best of 3 rounds", "before", "with", "  ", "ratio",
        "target ratio <= 1.10");
    line("asset card save", card, 1000, "ms");
    line("import batch of 2,000 rows", batch, 1000, "ms");
    return true;
}

bool timeFill(DataServices& dm)
{
    QSqlDatabase db = dm.database();
    for (const QString& sql : AssetSearchIndex::DropSql())
        if (!exec(db, sql))
            return false;
    QElapsedTimer t;
    t.start();
    DbTransaction tx(db);
    QString error;
    if (!AssetSearchIndex::Ensure(db, &error) || !tx.commit()) {
        std::printf("  FAILED: %s\n", qPrintable(error));
        return false;
    }
    std::printf("  the upgrade's filling of the index: %.1f s for %d assets\n", seconds(t),
        dm.QueryInt(QStringLiteral("select count(*) from t_assets")));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmark(argc, argv,
        {{"rows", "Number of generated assets.", "N", "1000000"},
            {"reps", "Measured repetitions of each search.", "K", "5"},
            {"saves", "Card saves a round.", "N", "30"}, {"fill", "Time the upgrade's filling of the index."},
            {"only", "Only the search of this text, and no writes.", "TEXT"}},
        [](const QCommandLineParser& parser) {
            const int rows = parser.value("rows").toInt();
            const int reps = qMax(1, parser.value("reps").toInt());
            const int saves = qMax(1, parser.value("saves").toInt());
            if (rows <= 0) {
                std::printf("not a number of assets: %s\n", qPrintable(parser.value("rows")));
                return 2;
            }
            const bool fill = parser.isSet("fill");
            return ForEachEngine(parser,
                       [&](Engine e, const QString& dir, bool keep) {
                           if (e != Engine::SQLite)
                               return true; // PostgreSQL searches through its trigram indexes
                           BenchDatabase bench(e, rows, dir, keep);
                           if (!bench.open())
                               return bench.skipped();
                           DataServices dm(bench.db(), bench.dialect());
                           std::printf("\nSQLite, %d assets, best of %d after a warm-up\n", rows, reps);
                           QTemporaryDir tmp;
                           const QString only = parser.value("only");
                           return (!fill || timeFill(dm)) && measureSearches(dm, reps, only)
                               && (!only.isEmpty() || measureWrites(dm, tmp.path(), saves));
                       })
                ? 0
                : 1;
        });
}
