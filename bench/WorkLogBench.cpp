// Measures the work log viewer over 1,000,000 log lines on SQLite and on PostgreSQL (the server
// named by QUORVEX_TEST_PG, as for the tests): the list with no filter and with a typical one (a
// month of dates and an operator), each opened as the viewer opens it (a grid keyed by F_ID in
// the order of date and time) and set against a bare count(*) of the same statement in the same
// run. The plan of the unfiltered statement is printed, to show that the order comes from an
// index.
//
//   worklog_bench [--lines N] [--engine sqlite|postgres|both] [--dir FOLDER] [--keep]
#include "BenchLists.h"
#include "BenchRegister.h"
#include "DataGrid.h"
#include "DataServices.h"
#include "WorkLogQuery.h"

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

// The register under the log is small: the viewer reads only the log.
constexpr int Assets = 1000;

class Lines : Dice
{
public:
    Lines()
        : Dice(20270101)
    {
    }

    QVariantList row()
    {
        static const QStringList people = {"admin", "王伟", "李芳", "张娜", "刘敏", "陈静", "杨丽", "黄强",
            "赵磊", "吴军", "周洋", "徐勇", "孙艳", "马杰", "朱娟", "胡涛"};
        static const QStringList operations = {"登录系统", "退出系统", "增加资产", "修改资产", "删除资产",
            "资产变更", "资产借出", "资产归还", "资产维修", "打印报表", "数据备份", "操作员日志管理！",
            "自定义设置", "公司信息", "导入资产资料"};
        const QDate day = QDate(2022, 1, 1).addDays(pick(3 * 365));
        const QTime time = QTime(0, 0).addSecs(pick(86400));
        return {people[pick(people.size())], operations[pick(operations.size())], day.toString(Qt::ISODate),
            time.toString(QStringLiteral("hh:mm:ss"))};
    }
};

// Multi-row inserts prepared once, in one transaction, unless a kept run left the lines there.
bool fill(QSqlDatabase db, const Dialect& d, int lines)
{
    Lines gen;
    return KeepOrFill(db, d, QStringLiteral("LogREC"),
        {QStringLiteral("F_EmpName"), QStringLiteral("F_OperType"), QStringLiteral("F_OperDate"),
            QStringLiteral("F_OperTime")},
        lines, 250, [&gen] { return gen.row(); });
}

bool measure(DataServices& dm, const char* label, const RowQuery& rq, int runs)
{
    int rows = 0;
    const double floor = CountFloor(dm, rq, &rows);
    DataGrid grid;
    grid.setColumns({{"F_EmpName", "操作员"}, {"F_OperType", "操作类型"}, {"F_OperDate", "操作日期"},
        {"F_OperTime", "操作时间"}});
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!grid.open(dm, rq)) {
            std::printf("  %s: THE LIST DID NOT OPEN\n", label);
            return false;
        }
        // The first screen of lines, as the viewer shows them.
        for (int r = 0; r < qMin(40, grid.rowCount()); ++r)
            (void)grid.value(r, QStringLiteral("F_OperType"));
        const double s = seconds(t);
        best = best < 0 ? s : qMin(best, s);
    }
    const double ratio = floor > 0 ? best / floor : 0;
    std::printf("  %-40s %8d lines  count(*) %7.3f s  opened %7.3f s  %5.2f x  %s\n", label, grid.rowCount(),
        floor, best, ratio, ratio <= 2 ? "ok" : "OVER");
    return grid.rowCount() == rows;
}

bool runEngine(Engine engine, int lines, int runs, const QString& dir, bool keep)
{
    BenchDatabase bench(engine, Assets, dir, keep);
    if (!bench.open())
        return bench.skipped();
    DataServices dm(bench.db(), bench.dialect());
    if (!fill(bench.db(), bench.dialect(), lines))
        return false;
    std::printf("\n%s, %d log lines\n", bench.engineName(), lines);

    const Dialect& d = dm.dialect();
    WorkLogFilter all;
    WorkLogFilter typical;
    typical.from = QDate(2023, 5, 1);
    typical.to = QDate(2023, 5, 31);
    typical.operatorName = QStringLiteral("王伟");
    std::printf("  plan of the unfiltered list:\n%s", qPrintable(Plan(dm, WorkLogQuery::List(d, all))));
    bool ok = measure(dm, "work log, no filter", WorkLogQuery::List(d, all), runs);
    ok = measure(dm, "work log, a month and an operator", WorkLogQuery::List(d, typical), runs) && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmark(argc, argv,
        {{"lines", "Number of generated log lines.", "N", "1000000"},
            {"runs", "Timed openings of each list (the best counts).", "N", "3"}},
        [](const QCommandLineParser& parser) {
            const int lines = parser.value("lines").toInt();
            const int runs = qMax(1, parser.value("runs").toInt());
            return ForEachEngine(parser,
                       [&lines, &runs](Engine e, const QString& dir, bool keep) {
                           return runEngine(e, lines, runs, dir, keep);
                       })
                ? 0
                : 1;
        });
}
