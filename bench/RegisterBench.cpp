// Measures a refresh of the main window's asset list on a register of N generated assets, on
// SQLite and on PostgreSQL (the server named by QUORVEX_TEST_PG, as for the tests): the statement
// built as the window builds it, opened in a data grid keyed by F_ID with the "assetmain" layout
// and its footer sums, for no filter, a department, a category with everything below it and
// quick searches of names, and a keystroke in the search box (the same text one character
// longer). Each is set against its floor: a bare count(*) of the same statement with the same
// parameters through the same driver in the same run. Figures are the best of the runs after a warm-up.
// "refresh" runs until the grid has its count and its first screen of rows; "footer" is the time
// the footer sums take after that, once the event loop has run (zero when they came with the
// keys).
//
//   register_bench [--rows N[,N...]] [--engine sqlite|postgres|both] [--dir FOLDER] [--keep]
//                  [--reps K] [--quick]
//
// Every list is also set against its screen floor, the least any opening of it reads: the count
// as above plus a bare read of its first screen's rows (one window of the grid, 64 rows) by key,
// the keys bound as parameters. A short list's opening is mostly that fixed part.
//
// For each navigation filter (each item list, a category and everything below it) the refresh is
// also set against an indexed floor: a count(*) of the same rows written with the plain
// condition its index answers, whose plan is checked (EXPLAIN) to use that index.
//
// --dir keeps the SQLite files there and, with --keep, the PostgreSQL databases too, so a second
// run reuses the filled registers. --quick: 20,000 assets (unless --rows says otherwise) and
// three repetitions.
#include "AssetListQuery.h"
#include "AssetSearchIndex.h"
#include "BenchLists.h"
#include "BenchRegister.h"
#include "DataGrid.h"
#include "DataGridLayout.h"
#include "DataServices.h"
#include "KeyedRowSource.h"
#include "OperState.h"
#include "SqlValue.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Bench;

namespace {

struct Case
{
    QString label;
    AssetListFilter filter;
    bool keystroke = false; // the target applies at 200,000 assets
    // The indexed floor of a navigation filter: the condition as its index answers it, the
    // parameters, and the index its plan must show.
    QString indexed = {};
    SqlParams indexedParams = {};
    QString index = {};
};

Case itemCase(int kind, const QString& value, const QString& index)
{
    AssetListFilter f;
    f.listType = kind;
    f.listAll = false;
    f.listValue = value;
    const QString column = ItemListColumn(kind);
    return Case {column + QLatin1Char(' ') + value, f, false, column + QStringLiteral(" = :v"),
        {{QStringLiteral("v"), value}}, index};
}

Case categoryCase(const Dialect& d, const QString& path)
{
    AssetListFilter f;
    f.navPage = 1;
    f.categoryRoot = false;
    f.categoryPath = path;
    const QString op = d.rangeOperand(QStringLiteral("F_type"));
    return Case {QStringLiteral("category ") + path + QStringLiteral(" and below"), f, false,
        QStringLiteral("(%1 = :p or (%1 >= :lo and %1 < :hi ))").arg(op),
        {{QStringLiteral("p"), path}, {QStringLiteral("lo"), path + QLatin1Char('\\')},
            {QStringLiteral("hi"), path + QLatin1Char(']')}},
        d.isPostgres() ? QStringLiteral("ix_t_assets_f_type_range") : QStringLiteral("ix_t_assets_f_type")};
}

QList<Case> cases(const Dialect& d)
{
    QList<Case> out;
    out << Case {QStringLiteral("no filter"), {}};
    out << itemCase(0, QStringLiteral("技术部"), QStringLiteral("ix_t_assets_f_usedept"));
    out << itemCase(1, QStringLiteral("闲置"), QStringLiteral("ix_t_assets_f_usestate"));
    out << itemCase(2, QStringLiteral("王伟"), QStringLiteral("ix_t_assets_f_user"));
    out << itemCase(3, QStringLiteral("调入"), QStringLiteral("ix_t_assets_f_addtype"));
    out << itemCase(4, QStringLiteral("年数总和法"), QStringLiteral("ix_t_assets_f_method"));
    out << categoryCase(d, QStringLiteral("\\\\电子设备"));
    out << categoryCase(d, QStringLiteral("\\\\办公设备\\投影会议"));

    // Two characters, then the keystroke that makes three (the first the trigram index can use).
    for (const auto& [text, next] : {std::pair {"投影", "仪"}, std::pair {"电脑", "桌"}}) {
        AssetListFilter search;
        search.searchItem = 2; // F_name
        search.searchText = QString::fromUtf8(text);
        out << Case {QStringLiteral("name contains ") + search.searchText, search};
        search.searchText += QString::fromUtf8(next);
        out << Case {QStringLiteral("  keystroke: ") + search.searchText, search, true};
    }
    return out;
}

// What the operator first sees: one screen of rows, every column's text and the row colours.
void firstScreen(DataGrid& grid)
{
    for (int r = 0; r < qMin(grid.rowCount(), 40); ++r) {
        for (int c = 0; c < grid.columnCount(); ++c)
            (void)grid.text(r, c);
        (void)grid.model()->data(grid.model()->index(r, 0), Qt::ForegroundRole);
    }
}

// The best of the runs: the machine is shared, and a slower run says more of its load than of the
// list. Both sides of every ratio are taken alike.
double best(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

struct Figures
{
    int rows = -1;
    double floor = 0, refresh = 0, sums = 0, indexedFloor = 0, screenFloor = 0;
    bool countsAgree = true;
    QString plan; // the index the indexed floor's plan uses, or what it does instead
};

// The plan of the indexed floor: the index's name when the plan uses it, else the plan itself.
// EXPLAIN cannot be prepared on PostgreSQL, so there the bench's own values go in as literals.
QString indexedPlan(DataServices& dm, const Case& c, const QString& sql)
{
    QSqlQuery q(dm.database());
    QString plan;
    if (dm.dialect().isPostgres()) {
        QString text = dm.dialect().translate(sql);
        for (auto it = c.indexedParams.cbegin(); it != c.indexedParams.cend(); ++it)
            text.replace(QLatin1Char(':') + it.key() + QLatin1Char(' '),
                QLatin1Char('\'') + it.value().toString().replace(QLatin1Char('\''), QLatin1String("''"))
                    + QStringLiteral("' "));
        if (!q.exec(QStringLiteral("explain ") + text))
            return QStringLiteral("EXPLAIN FAILED");
    } else if (!dm.run(q, QStringLiteral("explain query plan ") + sql, c.indexedParams)) {
        return QStringLiteral("EXPLAIN FAILED");
    }
    while (q.next())
        plan += q.value(q.record().count() - 1).toString().trimmed() + QStringLiteral("; ");
    return plan.contains(c.index, Qt::CaseInsensitive) ? c.index : QStringLiteral("NO INDEX: ") + plan;
}

// The indexed floor: the same rows counted through the filter's index.
double indexedFloor(DataServices& dm, const Case& c, int* count, QString* plan)
{
    const QString sql = QStringLiteral("select count(*) from t_assets where ") + c.indexed
        + QStringLiteral(" and isNull(F_delFlag,0) = 0 ");
    if (plan->isEmpty())
        *plan = indexedPlan(dm, c, sql);
    QElapsedTimer t;
    t.start();
    QSqlQuery q(dm.database());
    q.setForwardOnly(true);
    if (!dm.run(q, sql, c.indexedParams) || !q.next())
        return -1;
    *count = q.value(0).toInt();
    return seconds(t);
}

// The floor: the statement's rows counted by the server, nothing fetched.
double countFloor(DataServices& dm, const AssetListStatement& s, int* count)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(dm.database());
    q.setForwardOnly(true);
    if (!dm.run(q, QStringLiteral("select count(*) from (") + s.where + QStringLiteral(") q"), s.params)
        || !q.next())
        return -1;
    *count = q.value(0).toInt();
    return seconds(t);
}

// The screen floor's second part: the rows of keys read by key from the statement, as bare rows.
double readByKeys(DataServices& dm, const AssetListStatement& s, const std::vector<qint64>& keys)
{
    QStringList names;
    SqlParams params = s.params;
    for (size_t i = 0; i < keys.size(); ++i) {
        const QString name = QStringLiteral("qxs%1").arg(i);
        names << QLatin1Char(':') + name;
        params.insert(name, keys[i]);
    }
    QElapsedTimer t;
    t.start();
    if (keys.empty())
        return 0;
    QSqlQuery q(dm.database());
    q.setForwardOnly(true);
    if (!dm.run(q,
            QStringLiteral("select * from (") + s.where + QStringLiteral(") q where F_ID in (")
                + names.join(QLatin1Char(',')) + QLatin1Char(')'),
            params))
        return -1;
    const int columns = q.record().count();
    while (q.next())
        for (int c = 0; c < columns; ++c)
            (void)q.value(c);
    return seconds(t);
}

// The keys of the grid's first window of rows, as the refresh read them.
std::vector<qint64> screenKeys(DataGrid& grid)
{
    std::vector<qint64> keys;
    RowSource* rows = grid.model()->rows();
    for (int r = 0; rows && r < qMin(rows->count(), KeyedRowSource::WindowRows); ++r)
        keys.push_back(rows->identity(r));
    return keys;
}

// The main window's refresh: open keyed by F_ID, the count and the first screen; then the footer,
// which the grid may fill once the event loop runs again.
void refresh(DataServices& dm, DataGrid& grid, const AssetListStatement& s, double* open, double* sums,
    QStringList* footer)
{
    QElapsedTimer t;
    t.start();
    grid.open(dm, s.query());
    (void)grid.rowCount();
    firstScreen(grid);
    *open = seconds(t);
    t.restart();
    QApplication::processEvents();
    footer->clear();
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.column(c).footerKind == FooterKind::Sum)
            *footer << grid.footerText(c);
    *sums = seconds(t);
}

Figures measure(DataServices& dm, DataGrid& grid, const Case& c, int reps)
{
    // As the window builds it: on SQLite a search goes through its index where that answers it.
    AssetListFilter filter = c.filter;
    AssetSearchIndex::Prepare(dm, &filter);
    const AssetListStatement s = BuildAssetList(filter, OperState(), dm.dialect());
    Figures f;
    std::vector<double> floors, opens, sums, indexed, screens;
    QStringList footer;
    for (int i = 0; i <= reps; ++i) {
        int count = -1;
        double open = 0, sum = 0;
        const double floor = countFloor(dm, s, &count);
        refresh(dm, grid, s, &open, &sum, &footer);
        if (floor < 0 || count != grid.rowCount())
            f.countsAgree = false;
        int again = -1;
        const double screen = countFloor(dm, s, &again) + readByKeys(dm, s, screenKeys(grid));
        f.rows = count;
        double floorByIndex = 0;
        if (!c.indexed.isEmpty()) {
            int n = -1;
            floorByIndex = indexedFloor(dm, c, &n, &f.plan);
            if (floorByIndex < 0 || n != count)
                f.countsAgree = false;
        }
        if (i == 0)
            continue; // the warm-up
        floors.push_back(floor);
        opens.push_back(open);
        sums.push_back(sum);
        indexed.push_back(floorByIndex);
        screens.push_back(screen);
    }
    f.floor = best(floors);
    f.refresh = best(opens);
    f.sums = best(sums);
    f.indexedFloor = best(indexed);
    f.screenFloor = best(screens);
    return f;
}

bool runEngine(Engine engine, int rows, const QString& dir, bool keep, int reps)
{
    BenchDatabase bench(engine, rows, dir, keep);
    if (!bench.open())
        return bench.skipped();
    DataServices dm(bench.db(), bench.dialect());
    DataGrid grid;
    grid.resize(1200, 700);
    LoadGridLayout(dm, &grid, QStringLiteral("assetmain"));
    grid.setRowColorHook([](const DataGridRow& r) -> std::optional<DataGridRowColors> {
        if (SqlValue::toBool(r.value(QStringLiteral("F_delFlag"))))
            return DataGrid::alertColors();
        return std::nullopt;
    });

    std::printf("\n%s, %d assets, best of %d after a warm-up\n", bench.engineName(), rows, reps);
    std::printf("  %-34s %8s %9s %11s %8s %7s  %-27s %9s %7s %10s %7s  %s\n", "filter", "rows", "floor ms",
        "refresh ms", "footer ms", "ratio", "target refresh <= 2 x floor", "screen ms", "ratio", "indexed ms",
        "ratio", "target <= 2 x indexed floor");
    bool ok = true;
    for (const Case& c : cases(bench.dialect())) {
        const Figures f = measure(dm, grid, c, reps);
        const double ratio = f.floor > 0 ? f.refresh / f.floor : 0;
        const bool applies = !c.keystroke || rows <= 200000;
        const QByteArray label = c.label.toUtf8();
        // printf pads by bytes; a Chinese character takes three bytes and two columns.
        const int pad = 34 + (label.size() - int(c.label.size())) / 2;
        std::printf("  %-*s %8d %9.1f %11.1f %8.1f %7.2f  %-27s", pad, label.constData(), f.rows,
            f.floor * 1000, f.refresh * 1000, f.sums * 1000, ratio,
            applies ? (ratio <= 2 ? "ok" : "OVER") : "(no target at this size)");
        std::printf(" %9.1f %7.2f", f.screenFloor * 1000, f.screenFloor > 0 ? f.refresh / f.screenFloor : 0);
        if (!c.indexed.isEmpty()) {
            const double byIndex = f.indexedFloor > 0 ? f.refresh / f.indexedFloor : 0;
            std::printf(" %10.1f %7.2f  %s (%s)", f.indexedFloor * 1000, byIndex,
                byIndex <= 2 ? "ok" : "OVER", qPrintable(f.plan));
        }
        std::printf("%s\n", f.countsAgree ? "" : "  COUNT DIFFERS FROM THE FLOOR");
        ok = ok && f.countsAgree;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmark(argc, argv,
        {{"rows", "Numbers of generated assets, separated by commas.", "N", "200000"},
            {"reps", "Measured repetitions of each refresh.", "K", "5"},
            {"quick", "20,000 assets (unless --rows is given) and three repetitions."}},
        [](const QCommandLineParser& parser) {
            const bool quick = parser.isSet("quick");
            const QString rowsText
                = quick && !parser.isSet("rows") ? QStringLiteral("20000") : parser.value("rows");
            const int reps = quick && !parser.isSet("reps") ? 3 : qMax(1, parser.value("reps").toInt());
            bool ok = true;
            for (const QString& n : rowsText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const int rows = n.trimmed().toInt();
                if (rows <= 0) {
                    std::printf("not a number of assets: %s\n", qPrintable(n));
                    return 2;
                }
                ok = ForEachEngine(parser, [rows, reps](Engine e, const QString& dir, bool keep) {
                    return runEngine(e, rows, dir, keep, reps);
                }) && ok;
            }
            return ok ? 0 : 1;
        });
}
