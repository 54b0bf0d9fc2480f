// Measures stocktaking over a register of N generated assets (1,000,000 by default) on SQLite and
// on PostgreSQL (the server named by QUORVEX_TEST_PG, as for the tests), each figure set against
// a floor of the same work in the same run:
//   - making a stocktake of the whole register (the expected list frozen) against a bare
//     insert-select of the same rows into the same table (target: at most 2x);
//   - one scan (look-up, outcome, write, one transaction) while a second connection scans other
//     codes of the same stocktake at the same time, each a code every 5 ms: the 50th and 99th
//     percentile (target: the 99th at most 20 ms);
//   - the results list opened as the results window opens it (count, footer sum, first screen)
//     against a count with the same footer sum (target: at most 1.5x);
//   - the discrepancy report's first page laid out against a bare scan of the stocktake's rows
//     (target: at most 0.1x);
//   - the counting window's look at the other workstations' counts against one scan;
//   - a count file of 200,000 rows (CSV and XLSX) read, checked and counted in one transaction,
//     against a bare batched insert of the same rows into a table of their own.
//
//   stocktake_bench [--rows N] [--scans N] [--file-rows N] [--engine sqlite|postgres|both]
//                   [--dir FOLDER] [--keep] [--templates FOLDER]
//                   [--sqlite-journal delete|truncate|persist|wal] [--sqlite-sync full|normal]
//                   [--scans-only]
//
// The last two measure the SQLite file under another journal mode or sync setting than the
// program's (a rollback journal, synchronous full): both connections take them, and the file is
// put back in its own mode at the end.
#include "AssetCodeKey.h"
#include "AuditChain.h"
#include "BenchLists.h"
#include "BenchRegister.h"
#include "DataGrid.h"
#include "DataServices.h"
#include "DbConnection.h"
#include "DbTransaction.h"
#include "OperState.h"
#include "ReportDocument.h"
#include "ReportTemplate.h"
#include "SheetTable.h"
#include "SpreadsheetReader.h"
#include "SqlQuerySource.h"
#include "Stocktake.h"
#include "StocktakeCountFile.h"
#include "StocktakeResults.h"
#include "StocktakeScan.h"
#include "TableWriter.h"
#include "TemplateXml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

using namespace Bench;

namespace {

// The register's codes are ASCII ("ZC00000001"): their key is the code in lower case. Checked on
// a sample against the program's own key.
bool fillCodeKeys(DataServices& dm)
{
    if (dm.QueryInt(QStringLiteral("select count(*) from t_assets where F_codeKey is null")) > 0) {
        DbTransaction tx(dm.database());
        if (!dm.ExecSql(
                QStringLiteral("update t_assets set F_codeKey = lower(F_code) where F_codeKey is null"))
            || !tx.commit())
            return false;
    }
    QSqlQuery q(dm.database());
    if (!dm.run(q, QStringLiteral("select F_code, F_codeKey from t_assets order by F_ID limit 100"), {}))
        return false;
    while (q.next())
        if (AssetCodeKey(q.value(0).toString()).toString() != q.value(1).toString()) {
            std::printf("  the generated codes' keys differ from the program's: %s\n",
                qPrintable(q.value(0).toString()));
            return false;
        }
    return true;
}

// The SQLite journal mode and sync setting measured (empty: the program's own).
QString g_journal;
QString g_sync;
// Only the scans (a stocktake made once, no floors of its making, nothing after the scans).
bool g_scansOnly = false;

void restoreSqliteMode(DataServices& dm)
{
    if (!dm.dialect().isPostgres() && !g_journal.isEmpty()) {
        QSqlQuery q(dm.database());
        q.exec(QStringLiteral("pragma journal_mode = delete"));
    }
}

void applySqliteMode(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!g_journal.isEmpty())
        q.exec(QStringLiteral("pragma journal_mode = %1").arg(g_journal));
    if (!g_sync.isEmpty())
        q.exec(QStringLiteral("pragma synchronous = %1").arg(g_sync));
}

QString sqliteMode(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    QString mode;
    if (q.exec(QStringLiteral("pragma journal_mode")) && q.next())
        mode = q.value(0).toString();
    if (q.exec(QStringLiteral("pragma synchronous")) && q.next())
        mode += QStringLiteral(", synchronous ") + q.value(0).toString();
    return mode;
}

// Both connections scan a code every 5 ms at most: faster than any person with a scanner (a USB
// scanner alone takes 15-30 ms to type a code and Enter), and on SQLite a writer that takes the
// lock again the moment it let it go would keep the other one's busy wait waiting.
constexpr std::chrono::milliseconds kBetweenScans {5};

const QString kItemColumns = QStringLiteral("F_stocktakeID, F_assetID, F_mainID, F_code, F_codeKey, F_name, "
                                            "F_spec, F_type, F_useDept, F_Address, F_user, "
                                            "F_useState, F_OriginValue, F_outcome, F_applied, F_rowver");

// The floor of making a stocktake: the same rows copied by a bare insert-select, committed.
double insertSelect(DataServices& dm)
{
    QElapsedTimer t;
    t.start();
    DbTransaction tx(dm.database());
    // The trail in bulk mode, as the making of a stocktake writes it.
    AuditChain::setBulk(dm.database(), true);
    if (!dm.ExecSql(
            QStringLiteral("insert into t_stocktakeItem (%1) select -1, F_ID, F_mainID, F_code, F_codeKey, "
                           "F_name, F_spec, F_type, isNull(F_useDept,''), F_Address, F_user, F_useState, "
                           "F_OriginValue, 0, 0, 0 from t_assets where isNull(F_delFlag,0) = 0")
                .arg(kItemColumns))
        || !tx.commit())
        return -1;
    return seconds(t);
}

void clearStocktakes(DataServices& dm)
{
    {
        // As the data clearing does: no row of the trail per deleted row.
        DbTransaction tx(dm.database());
        AuditChain::setBulk(dm.database(), true);
        dm.ExecSql(QStringLiteral("delete from t_stocktakeItem"));
        dm.ExecSql(QStringLiteral("delete from t_stocktakeExtra"));
        dm.ExecSql(QStringLiteral("delete from t_stocktakeTotal"));
        dm.ExecSql(QStringLiteral("delete from t_stocktake"));
        AuditChain::setBulk(dm.database(), false);
        tx.commit();
    }
    if (dm.dialect().isPostgres())
        QSqlQuery(dm.database()).exec(QStringLiteral("vacuum analyze t_stocktakeItem"));
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// The floor of a count file: its rows inserted into a table of their own, in batches of one
// prepared statement, committed.
double bareInsert(DataServices& dm, const QList<QStringList>& rows)
{
    dm.ExecSql(QStringLiteral("drop table if exists bench_countfile"));
    if (!dm.ExecSql(QStringLiteral("create table bench_countfile (F_code varchar(50), F_place varchar(255), "
                                   "F_counter varchar(50))")))
        return -1;
    QElapsedTimer t;
    t.start();
    DbTransaction tx(dm.database());
    constexpr int batch = 300;
    QStringList holders;
    for (int i = 0; i < batch; ++i)
        holders << QStringLiteral("(?, ?, ?)");
    QSqlQuery q(dm.database());
    if (!q.prepare(QStringLiteral("insert into bench_countfile values ") + holders.join(QLatin1Char(','))))
        return -1;
    int at = 0;
    for (; at + batch <= rows.size(); at += batch) {
        for (int i = at; i < at + batch; ++i)
            for (const QString& v : rows[i])
                q.addBindValue(v);
        if (!q.exec())
            return -1;
    }
    for (; at < rows.size(); ++at)
        if (!dm.ExecSql(QStringLiteral("insert into bench_countfile values (:c, :p, :n)"),
                {{QStringLiteral("c"), rows[at][0]}, {QStringLiteral("p"), rows[at][1]},
                    {QStringLiteral("n"), rows[at][2]}}))
            return -1;
    if (!tx.commit())
        return -1;
    const double s = seconds(t);
    dm.ExecSql(QStringLiteral("drop table bench_countfile"));
    return s;
}

// A count file of n rows from every step-th row of the stocktake, offset by phase: nine in ten
// found where booked, one in ten elsewhere, and one in a hundred a code the register lacks.
QList<QStringList> countFileRows(DataServices& dm, int id, int n, int step, int phase)
{
    QList<QStringList> rows;
    QSqlQuery q(dm.database());
    q.setForwardOnly(true);
    if (!dm.run(q,
            QStringLiteral("select F_code, F_Address from t_stocktakeItem where F_stocktakeID = :i and "
                           "F_ID % :step = :phase order by F_ID"),
            {{QStringLiteral("i"), id}, {QStringLiteral("step"), step}, {QStringLiteral("phase"), phase}}))
        return rows;
    while (q.next() && rows.size() < n) {
        const int i = int(rows.size());
        if (i % 100 == 99)
            rows.append({QStringLiteral("NEW%1-%2").arg(phase).arg(i), QStringLiteral("仓库"),
                QStringLiteral("终端1")});
        else
            rows.append({q.value(0).toString(),
                i % 10 == 9 ? QStringLiteral("二号楼") : q.value(1).toString(), QStringLiteral("终端1")});
    }
    return rows;
}

bool runEngine(Engine engine, int rows, int scans, int fileRows, const QString& dir, bool keep,
    const ReportTemplate& report)
{
    BenchDatabase bench(engine, rows, dir, keep);
    if (!bench.open())
        return bench.skipped();
    DataServices dm(bench.db(), bench.dialect());
    if (!fillCodeKeys(dm))
        return false;
    if (!dm.dialect().isPostgres())
        applySqliteMode(bench.db());
    std::printf("\n%s, %d assets%s\n", bench.engineName(), rows,
        dm.dialect().isPostgres() ? ""
                                  : qPrintable(QStringLiteral(" (journal %1)").arg(sqliteMode(bench.db()))));
    OperState admin;
    admin.OperName = QStringLiteral("admin");

    // Making the stocktake, against the bare copy; the best of two each, alternating.
    clearStocktakes(dm);
    double floor = -1, made = -1;
    int id = 0, expected = 0;
    for (int round = g_scansOnly ? 1 : 0; round < 2; ++round) {
        const double f = g_scansOnly ? 1 : insertSelect(dm);
        {
            DbTransaction tx(dm.database());
            AuditChain::setBulk(dm.database(), true);
            dm.ExecSql(QStringLiteral("delete from t_stocktakeItem where F_stocktakeID = -1"));
            AuditChain::setBulk(dm.database(), false);
            tx.commit();
        }
        if (dm.dialect().isPostgres())
            QSqlQuery(dm.database()).exec(QStringLiteral("vacuum analyze t_stocktakeItem"));
        QElapsedTimer t;
        t.start();
        const Stocktake::CreateResult r
            = Stocktake::Create(dm, admin, QStringLiteral("全面盘点"), QDate(2024, 12, 31), {});
        const double c = seconds(t);
        if (f < 0 || !r.created()) {
            std::printf("  THE STOCKTAKE WAS NOT MADE: %s\n", qPrintable(r.message));
            return false;
        }
        floor = floor < 0 ? f : qMin(floor, f);
        made = made < 0 ? c : qMin(made, c);
        if (round == 0) {
            clearStocktakes(dm);
        } else {
            id = r.id;
            expected = r.expected;
        }
    }
    if (dm.dialect().isPostgres())
        QSqlQuery(dm.database()).exec(QStringLiteral("vacuum analyze t_stocktakeItem"));
    const double createRatio = floor > 0 ? made / floor : 0;
    if (!g_scansOnly)
        std::printf("  %-44s %8d rows  insert-select %7.3f s  made %7.3f s  %5.2f x  (target <= 2)  %s\n",
            "stocktake of the whole register", expected, floor, made, createRatio,
            createRatio <= 2 ? "ok" : "OVER");

    // Scans from two workstations at once, each its own codes, spread over the register.
    const QStringList codes = dm.ComboItems(
        QStringLiteral("select F_code from t_stocktakeItem where F_stocktakeID = :i and F_ID % :step = 0"),
        {{QStringLiteral("i"), id}, {QStringLiteral("step"), qMax(1, expected / (2 * scans + 2))}});
    if (codes.size() < 2 * scans) {
        std::printf("  too few codes for the scans: %lld\n", qlonglong(codes.size()));
        return false;
    }
    // The floor: one bare write of one row committed, paced as the scans, on this connection
    // alone. On SQLite a commit waits for the disk (a rollback journal synced twice), which on a
    // busy machine takes longer than all the rest of a scan.
    std::vector<double> bare;
    for (int i = 0; i < qMin(scans, 500); ++i) {
        QElapsedTimer t;
        t.start();
        DbTransaction tx(dm.database());
        dm.ExecSql(QStringLiteral("update t_stocktake set F_memo = :m where F_ID = :i"),
            {{QStringLiteral("m"), QString::number(i)}, {QStringLiteral("i"), id}});
        tx.commit();
        bare.push_back(seconds(t) * 1000);
        std::this_thread::sleep_for(kBetweenScans);
    }
    std::atomic<bool> go {false};
    std::atomic<bool> ready {false};
    std::atomic<int> otherDone {0};
    std::thread other([&] {
        const QString name = QStringLiteral("qx_bench_scan2");
        QString error;
        if (!DbConnection::open(
                bench.settings(), bench.baseDir(), name, DbConnection::Need::Existing, &error)) {
            std::printf("  the second connection did not open: %s\n", qPrintable(error));
            ready = true;
            return;
        }
        {
            DataServices second(QSqlDatabase::database(name, false), bench.dialect());
            if (!second.dialect().isPostgres())
                applySqliteMode(second.database());
            ready = true;
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < scans; ++i) {
                ScanInput in;
                in.code = codes[scans + i];
                in.address = QStringLiteral("二号楼");
                StocktakeScan::Scan(second, admin, id, in);
                ++otherDone;
                std::this_thread::sleep_for(kBetweenScans);
            }
        }
        DbConnection::close(name);
    });
    std::vector<double> took;
    int counted = 0;
    while (!ready)
        std::this_thread::yield();
    go = true;
    for (int i = 0; i < scans; ++i) {
        ScanInput in;
        in.code = codes[i];
        in.address = QStringLiteral("一号楼");
        QElapsedTimer t;
        t.start();
        const ScanResult r = StocktakeScan::Scan(dm, admin, id, in);
        took.push_back(seconds(t) * 1000);
        counted += r.counted() ? 1 : 0;
        std::this_thread::sleep_for(kBetweenScans);
    }
    const int overlapped = otherDone;
    other.join();
    const double p50 = percentile(took, 0.5), p99 = percentile(took, 0.99);
    const double b50 = percentile(bare, 0.5), b99 = percentile(bare, 0.99);
    std::printf("  %-44s %8d scans  p50 %6.2f ms  p99 %6.2f ms  (target p99 <= 20 ms; the other connection "
                "scanned %d meanwhile)  %s\n",
        "one scan while another connection scans", scans, p50, p99, overlapped,
        p99 <= 20 && counted == scans ? "ok" : "OVER");
    std::printf("  %-44s %8d writes p50 %6.2f ms  p99 %6.2f ms  (the scan's p99 %5.2f x this)\n",
        "floor: one bare write committed, alone", int(bare.size()), b50, b99, b99 > 0 ? p99 / b99 : 0);
    if (g_scansOnly) {
        clearStocktakes(dm);
        restoreSqliteMode(dm);
        return true;
    }

    // The results list against a count with the same footer sum.
    const RowQuery rq = StocktakeResults::ItemQuery(dm.dialect(), id);
    int listed = 0;
    const double count = CountFloor(dm, rq, &listed);
    const double sums = CountFloor(dm, rq, &listed, {QStringLiteral("F_OriginValue")});
    DataGrid grid;
    GridColumn value {QStringLiteral("F_OriginValue"), QStringLiteral("原值")};
    value.footerKind = FooterKind::Sum;
    grid.setColumns({{QStringLiteral("F_code"), QStringLiteral("资产编号")},
        {QStringLiteral("F_name"), QStringLiteral("资产名称")},
        {QStringLiteral("F_result"), QStringLiteral("盘点结果")},
        {QStringLiteral("F_useDept"), QStringLiteral("使用部门")},
        {QStringLiteral("F_Address"), QStringLiteral("存放地点")},
        {QStringLiteral("F_countAddress"), QStringLiteral("盘点地点")}, value});
    const Timings opened = TimeOpen(dm, grid, rq, 6);
    PrintOpen("results list", listed, count, opened, sums);
    const double listRatio = sums > 0 ? opened.screen / sums : 0;
    std::printf("  %-44s %8d rows  count with sum %7.3f s  opened %7.3f s  %5.2f x  (target <= 1.5)  %s\n",
        "results list against the count with its sum", listed, sums, opened.screen, listRatio,
        opened.screen > 0 && listRatio <= 1.5 ? "ok" : "OVER");

    // The discrepancy report's first page against a bare scan of the stocktake's rows.
    auto bareScan = [&] {
        QElapsedTimer t;
        t.start();
        QSqlQuery q(dm.database());
        q.setForwardOnly(true);
        if (!dm.run(q, QStringLiteral("select * from t_stocktakeItem where F_stocktakeID = :i"),
                {{QStringLiteral("i"), id}}))
            return -1.0;
        const int n = q.record().count();
        qint64 touched = 0;
        while (q.next())
            for (int f = 0; f < n; ++f)
                touched += q.value(f).isNull() ? 0 : 1;
        return touched >= 0 ? seconds(t) : -1.0;
    };
    bareScan();
    const double scan = qMin(bareScan(), bareScan());
    double firstPage = -1;
    for (int round = 0; round < 2; ++round) {
        QElapsedTimer t;
        t.start();
        const RowQuery totals = StocktakeResults::ReportTotalsQuery(id);
        const RowQuery detail = StocktakeResults::ReportDetailQuery(id);
        QSqlQuery mq(dm.database()), dq(dm.database());
        mq.setForwardOnly(true);
        dq.setForwardOnly(true);
        if (!dm.run(mq, totals.statement(), totals.params)) {
            std::printf("  THE REPORT'S TOTALS DID NOT OPEN\n");
            return false;
        }
        // The detail statement is prepared here and run for each master row by its source.
        dq.prepare(dm.dialect().translate(detail.statement()));
        for (auto it = detail.params.cbegin(); it != detail.params.cend(); ++it)
            dq.bindValue(QLatin1Char(':') + it.key(), it.value());
        const RowQuery extra = StocktakeResults::ReportExtraQuery(id);
        QSqlQuery eq(dm.database());
        eq.setForwardOnly(true);
        eq.prepare(dm.dialect().translate(extra.statement()));
        for (auto it = extra.params.cbegin(); it != extra.params.cend(); ++it)
            eq.bindValue(QLatin1Char(':') + it.key(), it.value());
        SqlQuerySource master(std::move(mq));
        SqlQuerySource lines(std::move(dq));
        SqlQuerySource extras(std::move(eq));
        lines.followMaster(QStringLiteral("F_useDept"), QStringLiteral(":F_useDept"));
        extras.followMaster(QStringLiteral("F_useDept"), QStringLiteral(":F_useDept"));
        ReportDocument doc(report);
        doc.setSource(QStringLiteral("frxDM"), &master);
        doc.setSource(QStringLiteral("frxDetail1"), &lines);
        doc.setSource(QStringLiteral("frxDetail2"), &extras);
        const bool first = doc.page(0).has_value();
        const double s = seconds(t);
        if (!first) {
            std::printf("  THE REPORT HAS NO FIRST PAGE\n");
            return false;
        }
        firstPage = firstPage < 0 ? s : qMin(firstPage, s);
    }
    const double reportRatio = scan > 0 ? firstPage / scan : 0;
    std::printf("  %-44s %8d rows  bare scan %7.3f s  first page %7.3f s  %5.3f x  (target <= 0.1)  %s\n",
        "discrepancy report, first page", expected, scan, firstPage, reportRatio,
        reportRatio <= 0.1 ? "ok" : "OVER");

    // The counting window's look at the others' counts, against one scan (the p50 above).
    {
        const StocktakeResults::Totals warm = StocktakeResults::Read(dm, id);
        std::vector<double> polls;
        for (int i = 0; i < 200; ++i) {
            QElapsedTimer t;
            t.start();
            const StocktakeResults::Totals totals = StocktakeResults::Read(dm, id);
            polls.push_back(seconds(t) * 1000);
            if (!totals.ok || !warm.ok)
                return false;
        }
        const double poll50 = percentile(polls, 0.5), poll99 = percentile(polls, 0.99);
        std::printf("  %-44s %8lld depts p50 %6.3f ms  p99 %6.3f ms  (%5.3f x a scan's p50)\n",
            "counting window: the others' counts read", qlonglong(warm.depts.size()), poll50, poll99,
            p50 > 0 ? poll50 / p50 : 0);
    }

    // Count files: read, checked and counted in one transaction, against a bare batched insert.
    for (const char* kind : {"csv", "xlsx"}) {
        const bool csv = QLatin1String(kind) == QLatin1String("csv");
        const QList<QStringList> file = countFileRows(dm, id, fileRows, 4, csv ? 1 : 2);
        if (file.size() < fileRows) {
            std::printf("  too few rows for the count file: %lld\n", qlonglong(file.size()));
            return false;
        }
        const QString path
            = QDir(bench.baseDir()).filePath(QStringLiteral("count.%1").arg(QLatin1String(kind)));
        TableDescription table;
        table.title = QStringLiteral("盘点");
        table.columns = {
            {QStringLiteral("资产编号"), 0}, {QStringLiteral("盘点地点"), 1}, {QStringLiteral("盘点人"), 2}};
        table.rowCount = int(file.size());
        table.value = [&file](int r, int c) { return QVariant(file[r][c]); };
        QString error;
        if (!TableWriter::write(table, path, &error)) {
            std::printf("  the count file was not written: %s\n", qPrintable(error));
            return false;
        }
        const double floorInsert = bareInsert(dm, file);
        // The reading and checking alone, as the count does it first.
        double readAlone = -1;
        {
            QElapsedTimer r;
            r.start();
            std::unique_ptr<SpreadsheetReader> reader = SpreadsheetReader::open(path, &error);
            SheetTable sheet;
            QList<StocktakeCountFile::Refusal> refused;
            if (reader && sheet.load(*reader, 0, {}, &error)
                && StocktakeCountFile::Read(sheet, {}, &refused).size() == file.size())
                readAlone = seconds(r);
        }
        QElapsedTimer t;
        t.start();
        const StocktakeCountFile::Outcome o = StocktakeCountFile::Run(dm, admin, id, path);
        const double took = seconds(t);
        QFile::remove(path);
        if (!o.ok || floorInsert <= 0) {
            std::printf("  THE COUNT FILE WAS NOT COUNTED: %s\n", qPrintable(o.message));
            return false;
        }
        const double ratio = took / floorInsert;
        std::printf("  %-44s %8lld rows  bare insert %6.3f s  counted %7.3f s  %5.2f x  (of which read and "
                    "checked %.3f s; %s)\n",
            qPrintable(QStringLiteral("count file (%1), read, checked, counted").arg(QLatin1String(kind))),
            qlonglong(file.size()), floorInsert, took, ratio, readAlone, qPrintable(o.message));
    }
    if (!keep)
        clearStocktakes(dm);
    restoreSqliteMode(dm);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmark(argc, argv,
        {{"rows", "Number of generated assets.", "N", "1000000"},
            {"scans", "Scans of each connection.", "N", "2000"},
            {"file-rows", "Rows of the count files.", "N", "200000"},
            {"sqlite-journal", "SQLite journal mode measured (delete, truncate, persist, wal).", "MODE"},
            {"sqlite-sync", "SQLite synchronous setting measured (full, normal).", "MODE"},
            {"scans-only", "Measure the scans alone."},
            {"templates", "Folder of the report templates.", "FOLDER"}},
        [](const QCommandLineParser& parser) {
            const QString folder = parser.isSet("templates")
                ? parser.value("templates")
                : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Qr"));
            ReportTemplate report;
            QString error;
            QStringList notes;
            if (!TemplateXml::load(folder, QStringLiteral("frStocktakeDiff"), &report, &error, &notes)) {
                std::printf("The template frStocktakeDiff was not found in %s %s\n", qPrintable(folder),
                    qPrintable(error));
                return 1;
            }
            const int rows = parser.value("rows").toInt();
            const int scans = qMax(10, parser.value("scans").toInt());
            const int fileRows = qMax(10, parser.value("file-rows").toInt());
            g_journal = parser.value("sqlite-journal");
            g_scansOnly = parser.isSet("scans-only");
            g_sync = parser.value("sqlite-sync");
            for (const QString& v : {g_journal, g_sync})
                if (!v.isEmpty()
                    && !QStringList({"delete", "truncate", "persist", "wal", "full", "normal"}).contains(v)) {
                    std::printf("unknown SQLite setting %s\n", qPrintable(v));
                    return 1;
                }
            return ForEachEngine(parser,
                       [&](Engine e, const QString& dir, bool keep) {
                           return runEngine(e, rows, scans, fileRows, dir, keep, report);
                       })
                ? 0
                : 1;
        });
}
