/*
 * Checks depreciation totals of assets grouped by one column. SetUp writes four assets to
 * t_assets; grouped() turns a position into a column, runs the groups of March 2021 over a scope
 * made from the operator and the disposal switch, and flattens the rows into strings, which two of
 * the tests compare whole and in order. The captions test stays off this path and reads the
 * caption list before and after a row is added to cfg_stat.
 */
#include "DepreciationGroups.h"
#include "ColumnStoreRowSource.h"
#include "DepreciationRun.h"
#include "OperState.h"
#include "SqlValue.h"
#include "TestDb.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// Straight line over five years, no residual value. In March 2021 an asset in use since
// January 2020 has written off 14/60 of its value, one since January 2021 2/60, so a group's
// rate from its sums differs from the sum of its assets' rates.
struct Asset
{
    const char *code, *type, *name, *addtype, *dept, *state, *address, *user; // nullptr: NULL
    double amount, original;
    QDate begin;
    bool disposed;
};
// G3 is worth 0, so a group holding it alone has no value to divide by and is expected at rate
// 0.00. G4 repeats G1 except for code, amount and department, and is the disposed one.
const Asset kAssets[] = {
    {"G1", "电子", "电脑", "购入", "技术部", "在用", "一楼", "张三", 1, 6000, {2020, 1, 5}, false},
    {"G2", "电子", "打印机", "调入", "财务部", "在用", nullptr, "李四", 2, 12000, {2021, 1, 5}, false},
    {"G3", "家具", "电脑", "购入", "技术部", "闲置", "二楼", nullptr, 3, 0, {2020, 1, 5}, false},
    {"G4", "电子", "电脑", "购入", "财务部", "在用", "一楼", "张三", 4, 6000, {2020, 1, 5}, true},
};

// nullptr gives an invalid QVariant, so the column is bound as NULL and not as an empty string.
QVariant Text(const char* text)
{
    return text ? QVariant(u8(text)) : QVariant();
}

OperState Oper(int mode = 0, const char* dept = "")
{
    OperState oper;
    oper.DeptFlag = mode;
    oper.OperDept = u8(dept);
    return oper;
}

} // namespace

class DepreciationGroupsTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so the
        // inserts have to be held back here.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const Asset& a : kAssets)
            ASSERT_TRUE(t.dm().ExecSql(
                "insert into t_assets (F_code, F_type, F_name, F_addtype, F_useDept, F_useState, F_address, "
                "F_user, F_amount, F_OriginValue, F_endValue, F_useYears, F_method, F_begDate, F_delFlag) "
                "values (:c, :t, :n, :a, :d, :s, :p, :u, :q, :o, 0, 5, :m, :b, :x)",
                {{"c", a.code}, {"t", Text(a.type)}, {"n", Text(a.name)}, {"a", Text(a.addtype)},
                    {"d", Text(a.dept)}, {"s", Text(a.state)}, {"p", Text(a.address)}, {"u", Text(a.user)},
                    {"q", a.amount}, {"o", a.original}, {"m", u8("平均年限法")}, {"b", a.begin},
                    {"x", a.disposed ? 1 : 0}}));
    }

    // The groups of March 2021 as "label amount original accumulated rate"; "(none)" when the
    // position groups nothing.
    QStringList grouped(int position, const OperState& oper = Oper(), bool includeDisposed = false)
    {
        // Resolved before the run, which needs a column; positions 7 and -1 return here without
        // reading any asset.
        const QString column = DepreciationGroups::columnOf(position);
        if (column.isEmpty())
            return {QStringLiteral("(none)")};
        DepreciationRun run;
        QString error;
        // ASSERT_EQ can't be used in a function that returns a value, so a failed run carries on
        // and takeRows() may give null below.
        EXPECT_EQ(run.runGroups(
                      t.dm(), DepreciationGroups::scope(oper, includeDisposed), column, 2021, 3, {}, &error),
            DepreciationRun::Outcome::Done)
            << error.toStdString();
        std::unique_ptr<RowSource> groups = run.takeRows();
        if (!groups)
            return {QStringLiteral("(no run)")};
        QStringList out;
        for (int r = 0; r < groups->count(); ++r) {
            // The label is read from F_name whichever column formed the groups.
            QStringList cells {groups->value(r, groups->fieldIndex("F_name")).toString()};
            for (const char* f : {"F_amount", "F_OriginValue", "F_leijiZJ", "F_rate"})
                cells << QString::number(SqlValue::toDouble(groups->value(r, groups->fieldIndex(f))), 'f', 2);
            out << cells.join(QLatin1Char(' '));
        }
        return out;
    }
};

TEST_P(DepreciationGroupsTest, EachPositionGroupsByItsColumn)
{
    struct Case
    {
        int position;
        // Compared in order: the empty label first, then the names by pinyin, as 财务部 (cai) before
        // 技术部 (ji).
        QStringList groups;
    };
    // 电子: 1400 + 400 written off of 18000 is 10%, not 14/60 + 2/60 = 26.67%.
    const Case cases[] = {
        {0, {u8("电子 3.00 18000.00 1800.00 10.00"), u8("家具 3.00 0.00 0.00 0.00")}},
        {1, {u8("打印机 2.00 12000.00 400.00 3.33"), u8("电脑 4.00 6000.00 1400.00 23.33")}},
        {2, {u8("调入 2.00 12000.00 400.00 3.33"), u8("购入 4.00 6000.00 1400.00 23.33")}},
        {3, {u8("财务部 2.00 12000.00 400.00 3.33"), u8("技术部 4.00 6000.00 1400.00 23.33")}},
        {4, {u8("闲置 3.00 0.00 0.00 0.00"), u8("在用 3.00 18000.00 1800.00 10.00")}},
        // An asset without a place is a group of its own with an empty label.
        {5,
            {u8(" 2.00 12000.00 400.00 3.33"), u8("二楼 3.00 0.00 0.00 0.00"),
                u8("一楼 1.00 6000.00 1400.00 23.33")}},
        {6,
            {u8(" 3.00 0.00 0.00 0.00"), u8("李四 2.00 12000.00 400.00 3.33"),
                u8("张三 1.00 6000.00 1400.00 23.33")}},
        {7, {u8("(none)")}},
        {-1, {u8("(none)")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grouped(c.position), c.groups) << c.position;
}

// Position 3 groups by department. With G4 included, 财务部 holds G2 and G4: amount 2 + 4 = 6, value
// 12000 + 6000 = 18000, written off 400 + 1400 = 1800, which is 10%. 技术部 stays the same in the
// last case because G4 doesn't belong to it.
TEST_P(DepreciationGroupsTest, RestrictionAndDisposedAssetsChangeTheGroups)
{
    struct Case
    {
        OperState oper;
        bool includeDisposed;
        QStringList groups;
    };
    const Case cases[] = {
        {Oper(1, "技术部"), false, {u8("技术部 4.00 6000.00 1400.00 23.33")}},
        // The disposed asset is depreciated like the others once it is included.
        {Oper(), true, {u8("财务部 6.00 18000.00 1800.00 10.00"), u8("技术部 4.00 6000.00 1400.00 23.33")}},
        {Oper(1, "技术部"), true, {u8("技术部 4.00 6000.00 1400.00 23.33")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grouped(3, c.oper, c.includeDisposed), c.groups) << c.includeDisposed;
}

// The captions must stand in the order of the positions 0 to 6 in the first test, from type to
// user, as a caption's index is only useful as a position if both agree.
TEST_P(DepreciationGroupsTest, TheCaptionsComeInTheirOrderAndAtMostSeven)
{
    QStringList captions;
    ASSERT_TRUE(DepreciationGroups::captions(t.dm(), &captions));
    EXPECT_EQ(captions,
        QStringList({u8("资产类别"), u8("资产名称"), u8("增加方式"), u8("使用部门"), u8("使用情况"),
            u8("存放地点"), u8("保管人员")}));
    // One more row must not lengthen the list, since position 7 has no column to group by.
    ASSERT_TRUE(t.dm().ExecSql("insert into cfg_stat (F_name) values (:n)", {{"n", u8("规格型号")}}));
    ASSERT_TRUE(DepreciationGroups::captions(t.dm(), &captions));
    EXPECT_EQ(captions.size(), DepreciationGroups::Groupings);
}

// The bodies of TEST_P run only once their suite is instantiated with parameters.
QX_INSTANTIATE_ENGINES(DepreciationGroupsTest);
