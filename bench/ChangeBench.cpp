// Measures the two lists of change records over 1,000,000 records of a generated register of
// 200,000 assets, on SQLite and on PostgreSQL (the server named by QUORVEX_TEST_PG, as for the
// tests): the management list with no filter and with a typical one (a year of dates and a
// keeper of the value list), the change query with no filter and with a keeper typed in. Each is
// opened as its form opens it (a grid keyed by F_ID with the query's four footer sums) and set
// against a bare count(*) of the same statement in the same run: the time until the count, the
// sums and the first screen of rows are there, which is what a person waits for. Beside it, with
// no target, what the list reads only when it is needed: a jump to the last row (the whole key
// list) and a title-click sort and back. The plan of the unfiltered statement is printed, to show
// how the current-asset condition is answered.
//
//   change_bench [--records N] [--engine sqlite|postgres|both] [--dir FOLDER] [--keep]
#include "BenchLists.h"
#include "BenchRegister.h"
#include "ChangeRecordQuery.h"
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
#include <random>

using namespace Bench;

namespace {

// Size of the register, and the upper bound of the asset numbers that row() draws for F_mainID (1
// to 200,000).
constexpr int Assets = 200000;

// The order is a contract with Records::row(), which returns its 23 values by position. A column
// added, removed or moved here needs the same change there, or values land in the wrong columns.
const QStringList Columns
    = {"F_mainID", "F_ZCcode", "F_ZCname", "F_spec", "F_GBcode", "F_BGdate", "F_BGmem", "F_user", "F_BGuser",
        "F_useDept", "F_BGuseDept", "F_useState", "F_BGuseState", "F_Address", "F_BGaddress", "F_OriginValue",
        "F_BGoriginValue", "F_amount", "F_BGamount", "F_QTmem", "F_STemp", "F_PZemp", "F_Memo1"};

// The keepers of the records: the same 20 x 22 x 23 names as the register's keepers.
class Records : public Dice
{
public:
    Records()
        : Dice(20240506)
    {
    }

    // Builds one record in the order of Columns. A braced list is evaluated left to right, so
    // inserting or moving a value also shifts the random draws of those after it and changes the
    // generated data.
    QVariantList row()
    {
        static const QStringList names = {"台式电脑", "笔记本电脑", "激光打印机", "办公桌", "文件柜", "空调",
            "投影仪", "复印机", "小轿车", "数控机床", "电动机", "交换机"};
        static const QStringList states = {"在用", "闲置", "维修", "借出", "封存"};
        static const QStringList reasons
            = {"部门调整", "人员变动", "调拨", "维修后重新启用", "盘点更正", "搬迁"};
        static const QStringList depts = RegisterTexts::departments();
        const int asset = 1 + pick(Assets);
        // Drawn once and used twice, so a new department and a new address appear in the same
        // records.
        const bool moved = pick(2) == 0;
        const bool keeper = pick(2) == 0;
        // Dividing by 10.0 keeps one decimal: a draw of 12345 gives 1334.5. The range is 100.0 to
        // 200099.9.
        const double value = 100 + pick(2000000) / 10.0;
        auto place = [this] { return QStringLiteral("%1号楼%2室").arg(1 + pick(9)).arg(100 + pick(400)); };
        // Asset 42 gets the code ZC00000042. Dates cover 3650 days from 2015-01-01 to 2024-12-28,
        // so the year 2023 holds about a tenth of the records.
        return {asset, QStringLiteral("ZC%1").arg(asset, 8, 10, QLatin1Char('0')), names[pick(names.size())],
            QStringLiteral("XH-%1").arg(pick(5000)), QStringLiteral("%1").arg(10000000 + pick(89999999)),
            QDate(2015, 1, 1).addDays(pick(3650)).toString(Qt::ISODate), reasons[pick(reasons.size())],
            person(), keeper ? QVariant(person()) : QVariant(QString()), depts[pick(depts.size())],
            moved ? QVariant(depts[pick(depts.size())]) : QVariant(QString()), states[pick(states.size())],
            pick(3) == 0 ? QVariant(states[pick(states.size())]) : QVariant(QString()), place(),
            moved ? QVariant(place()) : QVariant(QString()), value, pick(10) == 0 ? value * 1.1 : 0.0,
            double(1 + pick(3)), pick(10) == 0 ? double(1 + pick(3)) : 0.0,
            pick(5) == 0 ? QVariant(QStringLiteral("更换配件")) : QVariant(), person(),
            pick(2) == 0 ? QStringLiteral("admin") : QString(),
            pick(4) == 0 ? QVariant(QStringLiteral("备注%1").arg(pick(1000))) : QVariant()};
    }
};

bool measure(DataServices& dm, const char* label, const RowQuery& rq, bool sums)
{
    int rows = 0;
    const double floor = CountFloor(dm, rq, &rows);
    DataGrid grid;
    QList<GridColumn> columns
        = {{"F_ZCcode", "资产编号"}, {"F_ZCname", "资产名称"}, {"F_BGdate", "变更日期"}};
    if (sums)
        for (const char* f : {"F_OriginValue", "F_BGoriginValue", "F_amount", "F_BGamount"}) {
            GridColumn c {QString::fromLatin1(f), QString::fromLatin1(f)};
            c.footerKind = FooterKind::Sum;
            columns << c;
        }
    grid.setColumns(columns);
    const int sumColumn = sums ? 3 : -1;
    const Timings t = TimeOpen(dm, grid, rq, sumColumn);
    if (t.open < 0) {
        std::printf("  %s: THE LIST DID NOT OPEN\n", label);
        return false;
    }
    int summed = 0;
    const double sumsFloor = sums
        ? CountFloor(dm, rq, &summed, {"F_OriginValue", "F_BGoriginValue", "F_amount", "F_BGamount"})
        : -1;
    PrintOpen(label, grid.rowCount(), floor, t, sumsFloor);
    return grid.rowCount() == rows;
}

bool runEngine(Engine engine, int records, const QString& dir, bool keep)
{
    BenchDatabase bench(engine, Assets, dir, keep);
    if (!bench.open())
        return bench.skipped();
    DataServices dm(bench.db(), bench.dialect());
    Records gen;
    if (!KeepOrFill(bench.db(), bench.dialect(), QStringLiteral("t_BGrec"), Columns, records, 200,
            [&gen] { return gen.row(); }))
        return false;
    std::printf("\n%s, %d change records over %d assets\n", bench.engineName(), records, Assets);

    const OperState oper;
    const Dialect& d = dm.dialect();
    ChangeListFilter list;
    ChangeListFilter typical;
    typical.dates = {true, QDate(2023, 1, 1), true, QDate(2023, 12, 31)};
    typical.listType = 1;
    typical.listAll = false;
    typical.listValue = QStringLiteral("王伟");
    ChangeQueryFilter query;
    ChangeQueryFilter keeper;
    keeper.user = QStringLiteral("王伟");

    std::printf(
        "  plan of the unfiltered management list:\n%s", qPrintable(Plan(dm, ChangeListRows(list, oper, d))));
    std::printf(
        "  plan of the change query by keeper:\n%s", qPrintable(Plan(dm, ChangeQueryRows(keeper, oper, d))));
    bool ok = measure(dm, "management list, no filter", ChangeListRows(list, oper, d), false);
    ok = measure(dm, "management list, a year and a keeper", ChangeListRows(typical, oper, d), false) && ok;
    ok = measure(dm, "change query, no filter", ChangeQueryRows(query, oper, d), true) && ok;
    ok = measure(dm, "change query, keeper 王伟", ChangeQueryRows(keeper, oper, d), true) && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmark(argc, argv,
        {{"records", "Number of generated change records.", "N", "1000000"}},
        [](const QCommandLineParser& parser) {
            const int records = parser.value("records").toInt();
            return ForEachEngine(parser,
                       [&records](Engine e, const QString& dir, bool keep) {
                           return runEngine(e, records, dir, keep);
                       })
                ? 0
                : 1;
        });
}
