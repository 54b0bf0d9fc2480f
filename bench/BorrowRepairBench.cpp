// Measures the borrowing and repair lists over 1,000,000 lendings and 1,000,000 repairs of a
// generated register of 200,000 assets, on SQLite and on PostgreSQL (the server named by
// QUORVEX_TEST_PG, as for the tests): both management lists with no filter and with a typical one
// (a year of dates and a value of the value list), and both queries with no filter and with one
// typed field. Each is opened as its form opens it (a grid keyed by F_ID with the quantity or
// cost total in its footer) and set against a bare count(*) of the same statement in the same
// run: the time until the count, the sum and the first screen of rows are there. Beside it, with
// no target, what the list reads only when it is needed: a jump to the last row (the whole key
// list) and a title-click sort and back.
//
//   borrow_bench [--records N] [--engine sqlite|postgres|both] [--dir FOLDER] [--keep] [--only TEXT]
#include "BenchLists.h"
#include "BenchRegister.h"
#include "BorrowRepairQuery.h"
#include "DataGrid.h"
#include "DataServices.h"
#include "OperState.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <functional>
#include <random>

using namespace Bench;

namespace {

// Also the row count passed to BenchDatabase, so the ids 1 to 200000 drawn for the records all
// exist in the register. A million records make about five per asset.
constexpr int Assets = 200000;

// The order matches the values of Records::borrow(): nine copied from the asset, then twelve of
// the lending. F_ID is not among them, so the database numbers the records itself.
const QStringList BorrowColumns = {"F_mainID", "F_ZCcode", "F_ZCname", "F_spec", "F_GBcode", "F_useState",
    "F_user", "F_useDept", "F_PZmem", "F_JYname", "F_JYdept", "F_JYdate", "F_NHdate", "F_amount", "F_empname",
    "F_memo1", "F_flag", "F_GHdate", "F_empname1", "F_memo2", "F_OperFlag"};
// Matches Records::repair() in the same way: the nine asset columns, then eight of the repair.
const QStringList RepairColumns = {"F_mainID", "F_ZCcode", "F_ZCname", "F_spec", "F_GBcode", "F_useState",
    "F_user", "F_useDept", "F_PZmem", "F_sendDate", "F_memo1", "F_wxDate", "F_wxPrice", "F_memo2", "F_memo3",
    "F_STemp", "F_PZemp"};

// Rows of both tables with the asset copies the forms keep and people's names from the same
// 20 x 22 x 23 names as the register's keepers.
class Records : public Dice
{
public:
    Records()
        : Dice(20240507)
    {
    }

    // The asset columns a record copies: F_mainID to F_PZmem.
    QVariantList asset()
    {
        // Only the id and the code agree with the register. Name, state, keeper and department are
        // drawn afresh, so a copy usually differs from the card it points to.
        static const QStringList names = {"台式电脑", "笔记本电脑", "激光打印机", "投影仪", "复印机",
            "小轿车", "数控机床", "交换机", "摄像头", "空调"};
        static const QStringList states = {"在用", "闲置", "维修", "借出", "封存"};
        static const QStringList depts = RegisterTexts::departments();
        const int id = 1 + pick(Assets);
        // The code is built from the id just as the register's generator does it, so 42 becomes
        // ZC00000042 in both.
        return {id, QStringLiteral("ZC%1").arg(id, 8, 10, QLatin1Char('0')), names[pick(names.size())],
            QStringLiteral("XH-%1").arg(pick(5000)), QStringLiteral("%1").arg(10000000 + pick(89999999)),
            states[pick(states.size())], person(), depts[pick(depts.size())],
            pick(4) == 0 ? QVariant(QStringLiteral("CPU i5/内存8G")) : QVariant()};
    }

    QVariantList borrow()
    {
        static const QStringList depts = RegisterTexts::departments();
        // Spread over 3650 days, so one year holds about a tenth of the lendings. With one of 24
        // departments on top, about 1 in 240 is left, some 4,200 of a million.
        const QDate lent = QDate(2015, 1, 1).addDays(pick(3650));
        // Nine lendings in ten are returned. The flag, the return date and the person who took the
        // asset back follow this one value, so the rows agree with themselves; about 100,000 of a
        // million are still out.
        const bool returned = pick(10) != 0;
        const QVariant none = QStringLiteral("1900-08-14");
        QVariantList row = asset();
        row << person() << depts[pick(depts.size())] << lent.toString(Qt::ISODate)
            << (pick(5) == 0 ? none : QVariant(lent.addDays(7 + pick(60)).toString(Qt::ISODate)))
            << double(1 + pick(3)) << (pick(2) == 0 ? QStringLiteral("admin") : QString())
            << (pick(4) == 0 ? QVariant(QStringLiteral("备注%1").arg(pick(1000))) : QVariant())
            << (returned ? 1 : 0)
            << (returned ? QVariant(lent.addDays(pick(90)).toString(Qt::ISODate)) : QVariant())
            << (returned ? QVariant(person()) : QVariant()) << QVariant() << 0;
        return row;
    }

    QVariantList repair()
    {
        static const QStringList faults = {"无法开机", "屏幕闪烁", "异响", "漏水", "卡纸", "发动机故障"};
        static const QStringList works = {"更换电源", "更换屏幕", "更换轴承", "清洁保养", "更换配件"};
        const QDate sent = QDate(2015, 1, 1).addDays(pick(3650));
        // Seven repairs in eight are finished and have a date, a cost from 50.00 to 5049.99 and
        // the work done. An unfinished one has a cost of 0 and not null, so it adds nothing to the
        // sum.
        const bool done = pick(8) != 0;
        QVariantList row = asset();
        row << sent.toString(Qt::ISODate) << faults[pick(faults.size())]
            << (done ? QVariant(sent.addDays(pick(30)).toString(Qt::ISODate)) : QVariant())
            << (done ? 50 + pick(500000) / 100.0 : 0.0)
            << (done ? QVariant(works[pick(works.size())]) : QVariant())
            << (pick(5) == 0 ? QVariant(QStringLiteral("备注%1").arg(pick(1000))) : QVariant()) << person()
            << (pick(2) == 0 ? QStringLiteral("admin") : QString());
        return row;
    }
};

// Measurements whose label holds this text (--only); all when empty.
QString Only;

// Opens the rows in a grid of a few columns and the sum of one, as the form does.
bool measure(
    DataServices& dm, const char* label, const RowQuery& rq, const QStringList& shown, const char* sum)
{
    if (!QString::fromUtf8(label).contains(Only))
        return true;
    int rows = 0;
    const double floor = CountFloor(dm, rq, &rows);
    DataGrid grid;
    QList<GridColumn> columns;
    for (const QString& f : shown)
        columns << GridColumn {f, f};
    GridColumn total {QString::fromLatin1(sum), QString::fromLatin1(sum)};
    total.footerKind = FooterKind::Sum;
    columns << total;
    grid.setColumns(columns);
    const Timings t = TimeOpen(dm, grid, rq, int(columns.size()) - 1);
    if (t.open < 0) {
        std::printf("  %s: THE LIST DID NOT OPEN\n", label);
        return false;
    }
    int summed = 0;
    PrintOpen(label, grid.rowCount(), floor, t, CountFloor(dm, rq, &summed, {QString::fromLatin1(sum)}));
    return grid.rowCount() == rows;
}

bool runEngine(Engine engine, int records, const QString& dir, bool keep)
{
    BenchDatabase bench(engine, Assets, dir, keep);
    if (!bench.open())
        return bench.skipped();
    DataServices dm(bench.db(), bench.dialect());
    Records gen;
    if (!KeepOrFill(bench.db(), bench.dialect(), QStringLiteral("t_AssetJY"), BorrowColumns, records, 200,
            [&gen] { return gen.borrow(); }))
        return false;
    if (!KeepOrFill(bench.db(), bench.dialect(), QStringLiteral("t_AssetXL"), RepairColumns, records, 200,
            [&gen] { return gen.repair(); }))
        return false;
    std::printf(
        "\n%s, %d lendings and %d repairs over %d assets\n", bench.engineName(), records, records, Assets);

    const OperState oper;
    const Dialect& d = dm.dialect();
    const DateRangeFilter year {true, QDate(2023, 1, 1), true, QDate(2023, 12, 31)};
    BorrowListFilter borrowList;
    BorrowListFilter borrowTypical;
    borrowTypical.dates = year;
    borrowTypical.includeReturned = true;
    borrowTypical.listType = 3;
    borrowTypical.listAll = false;
    borrowTypical.listValue = QStringLiteral("财务部");
    RepairListFilter repairList;
    RepairListFilter repairTypical;
    repairTypical.dates = year;
    repairTypical.listType = 1;
    repairTypical.listAll = false;
    repairTypical.listValue = QStringLiteral("王伟");
    BorrowQueryFilter borrowQuery;
    BorrowQueryFilter borrower;
    borrower.borrower = QStringLiteral("王伟");
    RepairQueryFilter repairQuery;
    RepairQueryFilter keeper;
    keeper.user = QStringLiteral("王伟");

    const QStringList borrowShown = {"F_ZCcode", "F_ZCname", "F_JYname", "F_JYdate", "F_NHdate"};
    const QStringList repairListShown = {"F_ZCcode", "F_ZCname", "F_sendDate", "F_memo1"};
    const QStringList repairShown = {"F_code", "F_name", "F_type", "F_sendDate", "F_memo1"};
    bool ok = measure(
        dm, "borrow list, not returned", BorrowListRows(borrowList, oper, d), borrowShown, "F_amount");
    ok = measure(dm, "borrow list, a year and a borrowing dept", BorrowListRows(borrowTypical, oper, d),
             borrowShown, "F_amount")
        && ok;
    ok = measure(
             dm, "repair list, no filter", RepairListRows(repairList, oper, d), repairListShown, "F_wxPrice")
        && ok;
    ok = measure(dm, "repair list, a year and a keeper", RepairListRows(repairTypical, oper, d),
             repairListShown, "F_wxPrice")
        && ok;
    ok = measure(
             dm, "borrow query, no filter", BorrowQueryRows(borrowQuery, oper, d), borrowShown, "F_amount")
        && ok;
    ok = measure(
             dm, "borrow query, borrower 王伟", BorrowQueryRows(borrower, oper, d), borrowShown, "F_amount")
        && ok;
    ok = measure(
             dm, "repair query, no filter", RepairQueryRows(repairQuery, oper, d), repairShown, "F_wxprice")
        && ok;
    ok = measure(dm, "repair query, keeper 王伟", RepairQueryRows(keeper, oper, d), repairShown, "F_wxprice")
        && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmark(argc, argv,
        {{"records", "Number of generated lendings and of generated repairs.", "N", "1000000"},
            {"only", "Only the measurements whose label holds this text.", "TEXT"}},
        [](const QCommandLineParser& parser) {
            Only = parser.value("only");
            const int records = parser.value("records").toInt();
            return ForEachEngine(parser,
                       [&records](Engine e, const QString& dir, bool keep) {
                           return runEngine(e, records, dir, keep);
                       })
                ? 0
                : 1;
        });
}
