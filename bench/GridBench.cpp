// Measures the data grid on a register of N generated assets, on SQLite and on PostgreSQL (the
// server named by QUORVEX_TEST_PG, as for the tests): opening the asset list with its count and
// footer sums, scrolling to its end, sorting it by a text column and selecting every row, each
// set against a bare scan of the same rows through the same driver in the same run, and the
// peak memory of the grid's work.
//
//   grid_bench [--rows N] [--engine sqlite|postgres|both] [--dir FOLDER] [--keep] [--compact]
//
// --dir keeps the SQLite file there and, with --keep, the PostgreSQL database too, so a second
// run reuses the filled register. --compact also measures the grid without a key (all rows
// loaded into column storage).
#include "ConnectionSettings.h"
#include "DataGrid.h"
#include "DataGridLayout.h"
#include "DataServices.h"
#include "DbConnection.h"
#include "SchemaManager.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

namespace {

// The asset list as the main window opens it before any filter: assets not disposed, by F_ID.
const QString ListStatement
    = QStringLiteral("select * from t_Assets where (1=1) and isNull(F_delFlag,0) = 0 order by F_ID");

long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

long currentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Starts a new high-water mark, so a phase's peak is its own.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double seconds(QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

struct Generator
{
    std::mt19937 rng {20120301};
    int pick(int n) { return int(rng() % unsigned(n)); }

    QVariantList row(int i)
    {
        static const QStringList depts = {"财务部", "人事部", "办公室", "技术部", "生产一车间", "生产二车间",
            "销售部", "采购部", "仓储部", "后勤部", "研发中心", "质检部", "信息中心", "法务部", "市场部",
            "客服部", "行政部", "物流部", "审计部", "工会"};
        static const QStringList states = {"在用", "闲置", "维修", "借出", "封存"};
        static const QStringList names = {"台式电脑", "笔记本电脑", "激光打印机", "复印机", "投影仪",
            "办公桌", "文件柜", "空调", "服务器", "交换机", "叉车", "数控机床", "电动机", "变压器", "小轿车",
            "货车", "冰箱", "扫描仪", "会议桌", "保险柜"};
        static const QStringList types
            = {"\\\\电子设备\\计算机", "\\\\电子设备\\网络设备", "\\\\办公设备", "\\\\家具",
                "\\\\运输工具\\汽车", "\\\\机器设备\\机床", "\\\\机器设备\\动力设备", "\\\\房屋建筑"};
        static const QStringList methods = {"平均年限法", "年数总和法", "双倍余额递减法"};
        static const QStringList units = {"台", "套", "辆", "张", "个"};
        const QDate base(2000, 1, 1);
        const QDate buy = base.addDays(pick(8500));
        const double price = 100 + pick(2000000) / 10.0;
        const int amount = 1 + pick(5);
        const QVariant placeholder = QStringLiteral("1900-08-14");
        return {QStringLiteral("ZC%1").arg(i, 8, 10, QLatin1Char('0')),
            names[pick(names.size())] + QString::number(pick(1000)), types[pick(types.size())],
            QStringLiteral("型号-%1").arg(pick(500)), QStringLiteral("厂家%1").arg(pick(300)),
            QStringLiteral("GB%1").arg(pick(99999)),
            pick(4) == 0 ? QStringLiteral("配置说明%1").arg(pick(10000)) : QString(),
            pick(20) == 0 ? placeholder : QVariant(buy.addDays(-pick(400)).toString(Qt::ISODate)),
            depts[pick(depts.size())], states[pick(states.size())],
            QStringLiteral("%1号楼%2室").arg(1 + pick(9)).arg(100 + pick(400)),
            QStringLiteral("员工%1").arg(pick(200)), double(amount), units[pick(units.size())], price,
            QStringLiteral("购入"), buy.toString(Qt::ISODate), buy.addDays(pick(60)).toString(Qt::ISODate),
            price * amount, 5 + pick(16), price * amount * (pick(100) / 100.0),
            methods[pick(methods.size())], 5,
            pick(3) == 0 ? QStringLiteral("备注%1").arg(pick(1000)) : QString(), pick(20) == 0 ? 1 : 0};
    }
};

const QStringList InsertColumns = {"F_code", "F_name", "F_type", "F_spec", "F_factory", "F_GBcode",
    "F_memo1", "F_buildDate", "F_useDept", "F_useState", "F_Address", "F_user", "F_amount", "F_unit",
    "F_price", "F_addtype", "F_buyDate", "F_begDate", "F_OriginValue", "F_UseYears", "F_EndValue",
    "F_Method", "F_Rate", "F_memo2", "F_delFlag"};

bool fill(QSqlDatabase db, const Dialect& dialect, int rows, QString* error)
{
    constexpr int Batch = 200;
    const QString one
        = QLatin1Char('(') + QStringList(InsertColumns.size(), QStringLiteral("?")).join(',') + ')';
    auto statement = [&](int n) {
        return QStringLiteral("insert into t_assets (%1) values ").arg(InsertColumns.join(','))
            + QStringList(n, one).join(',');
    };
    Generator gen;
    QElapsedTimer t;
    t.start();
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery full(db);
    full.prepare(statement(Batch));
    for (int done = 0; done < rows;) {
        const int n = qMin(Batch, rows - done);
        QSqlQuery partial(db);
        QSqlQuery& q = n == Batch ? full : partial;
        if (n != Batch)
            q.prepare(statement(n));
        int p = 0;
        for (int r = 0; r < n; ++r)
            for (const QVariant& v : gen.row(done + r))
                q.bindValue(p++, dialect.bindable(v));
        if (!q.exec()) {
            *error = q.lastError().text();
            db.rollback();
            return false;
        }
        done += n;
        if (done % 100000 == 0)
            std::fprintf(stderr, "  %d rows (%.0f s)\n", done, seconds(t));
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("update t_assets set F_mainID = F_ID")) || !db.commit()) {
        *error = q.lastError().text().isEmpty() ? db.lastError().text() : q.lastError().text();
        return false;
    }
    if (dialect.isPostgres())
        q.exec(QStringLiteral("analyze t_assets"));
    std::fprintf(stderr, "  filled %d rows in %.1f s\n", rows, seconds(t));
    return true;
}

int countRows(QSqlDatabase db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select count(*) from t_assets")) && q.next() ? q.value(0).toInt() : -1;
}

// Reads every value of every row, as any consumer of the rows must at least do.
double bareScan(DataServices& dm, int* rows)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(dm.database());
    q.setForwardOnly(true);
    if (!dm.run(q, ListStatement, {}))
        return -1;
    const int n = q.record().count();
    int count = 0;
    qint64 touched = 0;
    while (q.next()) {
        for (int f = 0; f < n; ++f)
            touched += q.value(f).isNull() ? 0 : 1;
        ++count;
    }
    *rows = count;
    return touched >= 0 ? seconds(t) : -1;
}

// What the operator first sees: the rows of one screen, every column's text.
void firstScreen(DataGrid& grid, int from)
{
    for (int r = from; r < qMin(grid.rowCount(), from + 40); ++r)
        for (int c = 0; c < grid.columnCount(); ++c)
            (void)grid.text(r, c);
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
    grid.open(dm, ListStatement, {}, key);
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

    t.restart();
    grid.sortBy({{QStringLiteral("F_name"), false}});
    firstScreen(grid, 0);
    report("sort by F_name (text)", seconds(t), scan, 3);

    t.restart();
    grid.sortBy({{QStringLiteral("F_useDept"), false}, {QStringLiteral("F_OriginValue"), true}});
    firstScreen(grid, 0);
    report("sort by dept, value desc", seconds(t), scan, 3);

    // Typing the start of the last row's code: the search walks the whole order to find it.
    const QString code = grid.value(grid.rowCount() - 1, QStringLiteral("F_code")).toString().left(8);
    t.restart();
    DataGridRows* rows = grid.model()->rows();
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
    const Dialect dialect(engine);
    ConnectionSettings s;
    s.engine = engine;
    QTemporaryDir tmp;
    QString base = dir.isEmpty() ? tmp.path() : dir;
    if (engine == Engine::SQLite) {
        s.database = QStringLiteral("bench%1").arg(rows);
    } else {
        const QStringList hp = qEnvironmentVariable("QUORVEX_TEST_PG").split(QLatin1Char(':'));
        if (hp.value(0).isEmpty()) {
            std::printf("PostgreSQL: skipped, QUORVEX_TEST_PG names no server\n");
            return true;
        }
        s.server = hp.value(0);
        s.port = hp.value(1, QStringLiteral("5432")).toInt();
        s.user = qEnvironmentVariable("QUORVEX_TEST_PG_USER", QStringLiteral("sa"));
        s.password = qEnvironmentVariable("QUORVEX_TEST_PG_PASSWORD");
        s.database = QStringLiteral("qx_bench_%1").arg(rows);
    }
    QString error;
    const QString conn = QStringLiteral("bench");
    if (!DbConnection::createDatabase(s, base, &error)
        || !DbConnection::open(s, base, conn, DbConnection::Need::Server, &error)) {
        std::printf("%s: cannot open: %s\n", qPrintable(dialect.name()), qPrintable(error));
        return false;
    }
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::database(conn);
        SchemaManager schema(db, dialect);
        if (schema.version() < 0 || countRows(db) != rows) {
            QSqlQuery q(db);
            if (schema.version() >= 0)
                q.exec(QStringLiteral("delete from t_assets"));
            std::fprintf(stderr, "%s: generating %d assets\n", qPrintable(dialect.name()), rows);
            ok = schema.upgrade(&error) && fill(db, dialect, rows, &error);
        }
        if (!ok) {
            std::printf("%s: cannot fill: %s\n", qPrintable(dialect.name()), qPrintable(error));
        } else {
            DataServices dm(db, dialect);
            int listed = 0;
            bareScan(dm, &listed); // warms the caches, so both sides read from memory
            resetPeak();
            double scan = bareScan(dm, &listed);
            scan = qMin(scan, bareScan(dm, &listed));
            std::printf("%s, %d assets (%d not disposed)\n",
                engine == Engine::SQLite ? "SQLite" : "PostgreSQL", rows, listed);
            std::printf("  %-30s %8.3f s  (peak %ld MB)\n", "bare scan of the list", scan, peakKb() / 1024);
            measureGrid(dm, "keyed by F_ID", QStringLiteral("F_ID"), scan, listed);
            if (compact)
                measureGrid(dm, "rows loaded (no key)", QString(), scan, listed);
        }
    }
    DbConnection::close(conn);
    if (engine == Engine::PostgreSQL && !keep) {
        ConnectionSettings admin = s;
        admin.database = QStringLiteral("postgres");
        if (DbConnection::open(admin, base, conn, DbConnection::Need::Server, &error)) {
            QSqlQuery q(QSqlDatabase::database(conn));
            q.exec(QStringLiteral("drop database if exists %1").arg(s.database));
        }
        DbConnection::close(conn);
    }
    if (engine == Engine::SQLite && dir.isEmpty())
        QFile::remove(s.sqliteFile(base));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"rows", "Number of generated assets.", "N", "200000"});
    parser.addOption({"engine", "sqlite, postgres or both.", "ENGINE", "both"});
    parser.addOption({"dir", "Folder that keeps the SQLite file between runs.", "FOLDER"});
    parser.addOption({"keep", "Keep the PostgreSQL database for the next run."});
    parser.addOption({"compact", "Also measure the grid without a key."});
    parser.process(app);
    const int rows = parser.value("rows").toInt();
    const QString engine = parser.value("engine");
    if (!parser.value("dir").isEmpty())
        QDir().mkpath(parser.value("dir"));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bool ok = true;
    if (engine == "sqlite" || engine == "both")
        ok = runEngine(
                 Engine::SQLite, rows, parser.value("dir"), parser.isSet("keep"), parser.isSet("compact"))
            && ok;
    if (engine == "postgres" || engine == "both")
        ok = runEngine(Engine::PostgreSQL, rows, parser.value("dir"), parser.isSet("keep"),
                 parser.isSet("compact"))
            && ok;
    return ok ? 0 : 1;
}
