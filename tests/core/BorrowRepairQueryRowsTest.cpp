/*
 * Runs the lending and repair queries on a seeded register and checks which rows they list, in
 * what order and through which column they search. SetUp inserts four assets, remembers their ids
 * by code in m_asset, and only then adds lendings and repairs, whose helpers look the owner up
 * there. The tests build a filter and an operator state; borrows reduces the result to lending
 * codes such as JY-1 and repairs to labels such as X1. The two queries treat a record without an
 * asset differently: a repair is listed, a lending is not.
 */
#include "BorrowRepairQuery.h"
#include "KeyedRowSource.h"
#include "OperState.h"
#include "TestDb.h"

#include <QDateTime>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// The register: ZC-001 of 技术部, ZC-002 of 财务部 (NULL disposal flag), XZC-003 of 财务部 in a
// category whose name begins like ZC-002's, and ZC-004 disposed.
struct Asset
{
    const char *code, *name, *type, *spec, *factory, *gbCode, *config, *dept, *state, *user, *address;
    int disposed; // -1 NULL
};
// 联想 and 联想集团 share their beginning, as do 在用 and 在用中, to show which fields match from the
// beginning. The texts with %, _ and a quote must be searched as they stand.
const Asset kAssets[] = {
    {"ZC-001", "笔记本电脑", "\\\\电子设备\\计算机", "X1 50%", "联想", "GB-7", "CPU i5", "技术部", "在用",
        "张三", "一楼", 0},
    {"ZC-002", "台式_电脑", "\\\\电子设备", "T'2", "戴尔", "GB-8", "内存8G", "财务部", "闲置", "李四",
        "二楼 O'Hara", -1},
    {"XZC-003", "电脑桌", "\\\\电子设备X", "1200", "联想集团", "GB-9", "", "财务部", "在用中", "王五", "三楼",
        0},
    {"ZC-004", "电脑", "\\\\电子设备", "X1", "联想", "GB-7", "CPU", "技术部", "在用", "张三", "一楼", 1},
};

// dept is used with mode 1. list is used with mode 2 and takes quoted items, as in '财务部'.
OperState restricted(int mode, const char* dept, const char* list)
{
    OperState oper;
    oper.DeptFlag = mode;
    oper.OperDept = u8(dept);
    oper.DeptQX = u8(list);
    return oper;
}

} // namespace

class BorrowRepairQueryRowsTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Without this the inserts would run after the base had already skipped or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const Asset& a : kAssets) {
            ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code, F_name, F_type, F_spec, F_factory, "
                                       "F_GBcode, F_memo1, F_useDept, "
                                       "F_useState, F_user, F_Address, F_delFlag) values (:c, :n, :t, :s, "
                                       ":f, :g, :m, :d, :st, :u, :a, "
                                       ":x)",
                {{"c", u8(a.code)}, {"n", u8(a.name)}, {"t", u8(a.type)}, {"s", u8(a.spec)},
                    {"f", u8(a.factory)}, {"g", u8(a.gbCode)}, {"m", u8(a.config)}, {"d", u8(a.dept)},
                    {"st", u8(a.state)}, {"u", u8(a.user)}, {"a", u8(a.address)},
                    {"x", a.disposed < 0 ? QVariant() : QVariant(a.disposed)}}));
        }
        // Every card is its own main row, as the register saves it.
        ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_mainID = F_ID", {}));
        // Has to come before the borrow and repair calls: they take the owner's id from m_asset
        // and would otherwise link to 999.
        QSqlQuery q(t.db());
        ASSERT_TRUE(q.exec("select F_code, F_ID from t_assets"));
        while (q.next())
            m_asset.insert(q.value(0).toString(), q.value(1).toInt());

        // The lendings keep copies of the asset's columns; searches read the copies.
        borrow("ZC-001",
            {{"F_ZCcode", "JY-1"}, {"F_ZCname", "笔记本电脑"}, {"F_spec", "X1 50%"}, {"F_GBcode", "GB-7"},
                {"F_useState", "在用"}, {"F_user", "张三"}, {"F_useDept", "技术部"}, {"F_JYname", "O'Brien"},
                {"F_JYdept", "销售部"}, {"F_JYdate", QDate(2024, 3, 5)}, {"F_NHdate", QDate(1900, 8, 14)},
                {"F_flag", 0}, {"F_amount", 1.0}});
        // The lending codes differ from the asset codes, so a result shows which of the two was
        // searched. This one is returned: it has a planned date of 1 February in F_NHdate and 3
        // February in F_GHdate, which tells the two columns apart in a range.
        borrow("ZC-002",
            {{"F_ZCcode", "JY-2"}, {"F_ZCname", "台式_电脑"}, {"F_spec", "T'2"}, {"F_GBcode", "GB-8"},
                {"F_useState", "闲置"}, {"F_user", "李四"}, {"F_useDept", "财务部"}, {"F_JYname", "赵六"},
                {"F_JYdept", "市场部"}, {"F_JYdate", QDate(2024, 1, 10)}, {"F_NHdate", QDate(2024, 2, 1)},
                {"F_GHdate", QDate(2024, 2, 3)}, {"F_flag", 1}, {"F_amount", 2.0}});
        // Has no F_GBcode although its asset has GB-9, so a search for GB- must not find it. The
        // time 23:30 tests that the last day of a range counts in full.
        borrow("XZC-003",
            {{"F_ZCcode", "JX-3"}, {"F_ZCname", "电脑桌"}, {"F_user", "王五"}, {"F_useDept", "财务部"},
                {"F_JYname", "赵六"}, {"F_JYdept", "销售部二组"},
                {"F_JYdate", QDateTime(QDate(2024, 2, 20), QTime(23, 30))}, {"F_flag", 0}});
        // Never listed: the disposed asset's and one whose asset is gone.
        borrow("ZC-004",
            {{"F_ZCcode", "JY-0"}, {"F_ZCname", "电脑"}, {"F_JYname", "赵六"},
                {"F_JYdate", QDate(2024, 2, 2)}, {"F_flag", 0}});
        // The null code is in no asset, so the lending is linked to 999.
        borrow(QString(), {{"F_ZCcode", "JY-9"}, {"F_JYname", "赵六"}, {"F_JYdate", QDate(2024, 2, 2)}});

        repair("ZC-001", "X1",
            {{"F_sendDate", QDate(2024, 3, 1)}, {"F_memo1", "屏幕 闪烁"}, {"F_wxDate", QDate(2024, 3, 3)},
                {"F_wxPrice", 100.5}, {"F_memo2", "更换屏幕"}});
        // The fault text has a percent sign and the repair text ends in a blank, for searches that
        // take the typed text as it is.
        repair("ZC-002", "X2",
            {{"F_sendDate", QDate(2024, 1, 5)}, {"F_memo1", "50% 电量"}, {"F_wxDate", QDate(2024, 1, 9)},
                {"F_wxPrice", 20.0}, {"F_memo2", "换 电池 "}});
        // Not repaired yet: without F_wxDate it is in no result that bounds the repair date.
        repair("XZC-003", "X3",
            {{"F_sendDate", QDate(2024, 2, 10)}, {"F_memo1", "桌腿_断"}, {"F_wxPrice", 0.0}});
        repair("ZC-004", "X4", {{"F_sendDate", QDate(2024, 2, 11)}, {"F_memo1", "屏幕"}});
        // Its asset does not exist, but unlike such a lending it is expected in the unfiltered
        // list.
        repair(QString(), "X9", {{"F_sendDate", QDate(2024, 4, 1)}, {"F_memo1", "无"}, {"F_wxPrice", 7.0}});
    }

    // Builds one insert from column and value pairs. The columns are bound as p0, p1 and so on, so
    // the values need no quoting.
    void insert(const char* table, QList<std::pair<const char*, QVariant>> values)
    {
        QStringList names, holders;
        SqlParams params;
        for (const auto& [column, value] : values) {
            names << column;
            holders << QStringLiteral(":p%1").arg(holders.size());
            // Text goes through UTF-8 into a QString, whether it was given as a string or as
            // bytes, so Chinese literals are bound as text. Dates and numbers keep their type.
            params.insert(QStringLiteral("p%1").arg(params.size()),
                value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray
                    ? QVariant(QString::fromUtf8(value.toByteArray()))
                    : value);
        }
        // A fatal failure returns from this helper only. SetUp goes on with its next insert, but
        // the test body is then not run.
        ASSERT_TRUE(t.dm().ExecSql(
            QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(','), holders.join(',')),
            params));
    }
    // A lending of the asset with that code (a link to no asset without one).
    void borrow(const QString& asset, QList<std::pair<const char*, QVariant>> values)
    {
        // A code that is not in the register gets 999 without complaint, so a typing error in a
        // seed row turns it into a row without an asset.
        values.prepend({"F_mainID", m_asset.value(asset, 999)});
        insert("t_AssetJY", values);
    }
    // A repair labelled in its F_PZemp, so that rows without an asset can be told apart.
    void repair(const QString& asset, const char* label, QList<std::pair<const char*, QVariant>> values)
    {
        values.prepend({"F_PZemp", label});
        values.prepend({"F_mainID", m_asset.value(asset, 999)});
        insert("t_AssetXL", values);
    }

    // The values of one field of the rows, in the statement's order.
    QStringList values(const RowQuery& rq, const char* field)
    {
        QSqlQuery q(t.db());
        QString error;
        EXPECT_TRUE(t.dm().run(q, rq.statement(), rq.params, &error)) << error.toStdString();
        QStringList out;
        // A NULL becomes an empty string here; a test that cares about NULL has to run the query
        // itself.
        while (q.next())
            out << q.value(field).toString();
        return out;
    }
    QStringList borrows(const BorrowQueryFilter& f, const OperState& oper = OperState())
    {
        return values(BorrowQueryRows(f, oper, t.dialect()), "F_ZCcode");
    }
    QStringList repairs(const RepairQueryFilter& f, const OperState& oper = OperState())
    {
        return values(RepairQueryRows(f, oper, t.dialect()), "F_PZemp");
    }

    // Asset code to F_ID, filled by SetUp before the first lending.
    QHash<QString, int> m_asset;
};

TEST_P(BorrowRepairQueryRowsTest, WithoutFiltersTheCurrentAssetsRowsAreListedByCode)
{
    // JY-0 of the disposed asset and JY-9 without an asset must both be absent.
    EXPECT_EQ(borrows({}), QStringList({"JX-3", "JY-1", "JY-2"})) << "lent and returned alike";
    // The repair whose asset is gone comes with empty asset columns; where its NULL code sorts is
    // the engine's affair.
    QStringList all = repairs({});
    EXPECT_EQ(all.count("X9"), 1);
    // Taken out before the order is compared, because its place depends on how the engine sorts
    // NULL. The others follow the asset code: XZC-003, ZC-001, ZC-002.
    all.removeAll("X9");
    EXPECT_EQ(all, QStringList({"X3", "X1", "X2"}));
    // Run once more, since repairs returns only the label and the asset columns are needed here.
    const RowQuery rq = RepairQueryRows({}, OperState(), t.dialect());
    QSqlQuery q(t.db());
    ASSERT_TRUE(t.dm().run(q, rq.statement(), rq.params));
    while (q.next())
        if (q.value("F_PZemp").toString() == "X9")
            EXPECT_TRUE(q.value("F_code").isNull() && q.value("F_name").isNull());
    // The key must identify the repair and not the asset, whose columns can be NULL.
    EXPECT_EQ(rq.keyField, "F_ID");
}

TEST_P(BorrowRepairQueryRowsTest, ADepartmentRestrictionKeepsToTheAssetsDepartment)
{
    struct Case
    {
        OperState oper;
        QStringList borrows;
        QStringList repairs;
    };
    // One operator state is applied to both queries. In mode 2 an empty list lets no row through.
    const Case cases[] = {
        {restricted(1, "技术部", ""), {"JY-1"}, {"X1"}},
        {restricted(2, "", "'财务部'"), {"JX-3", "JY-2"}, {"X3", "X2"}},
        {restricted(2, "", ""), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oper.DeptFlag == 1 ? c.oper.OperDept.toStdString() : c.oper.DeptQX.toStdString());
        EXPECT_EQ(borrows({}, c.oper), c.borrows);
        EXPECT_EQ(repairs({}, c.oper), c.repairs) << "a repair whose asset is gone has no department";
    }
}

TEST_P(BorrowRepairQueryRowsTest, EachBorrowFieldSearchesItsColumnLiterally)
{
    struct Case
    {
        QString BorrowQueryFilter::*field;
        const char* text;
        QStringList codes;
    };
    // The search reads the lending's own copies: ZC- finds nothing because the copied code is
    // JY-1, not ZC-001, and gb- leaves out JX-3, which has no copied number. The address is the
    // exception, as no lending above stores one: o'hara can only come from the asset. Codes are
    // trimmed and ignore case, and blanks alone leave the list unfiltered.
    const Case cases[] = {
        {&BorrowQueryFilter::code, " jy- ", {"JY-1", "JY-2"}},
        {&BorrowQueryFilter::code, "ZC-", {}},
        {&BorrowQueryFilter::name, "电脑", {"JX-3", "JY-1", "JY-2"}},
        {&BorrowQueryFilter::name, "_", {"JY-2"}},
        {&BorrowQueryFilter::name, "%", {}},
        {&BorrowQueryFilter::spec, "50%", {"JY-1"}},
        {&BorrowQueryFilter::spec, "'", {"JY-2"}},
        {&BorrowQueryFilter::gbCode, "gb-", {"JY-1", "JY-2"}},
        {&BorrowQueryFilter::useState, "闲置", {"JY-2"}},
        {&BorrowQueryFilter::user, "张", {"JY-1"}},
        {&BorrowQueryFilter::useDept, "财务", {"JX-3", "JY-2"}},
        {&BorrowQueryFilter::address, "o'hara", {"JY-2"}},
        {&BorrowQueryFilter::address, "楼", {"JX-3", "JY-1", "JY-2"}},
        {&BorrowQueryFilter::borrower, "o'brien", {"JY-1"}},
        {&BorrowQueryFilter::borrower, "赵六", {"JX-3", "JY-2"}},
        {&BorrowQueryFilter::borrowDept, "销售部", {"JX-3", "JY-1"}},
        {&BorrowQueryFilter::borrowDept, "   ", {"JX-3", "JY-1", "JY-2"}},
    };
    for (const Case& c : cases) {
        // Starts empty for each case, so no earlier field narrows the result.
        BorrowQueryFilter f;
        f.*c.field = u8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(borrows(f), c.codes);
    }
    // 赵六 finds JX-3 and JY-2, the department 财务部 keeps both, and 桌 in the name leaves JX-3.
    BorrowQueryFilter both;
    both.borrower = u8("赵六");
    both.useDept = u8("财务部");
    both.name = u8("桌");
    EXPECT_EQ(borrows(both), QStringList({"JX-3"})) << "the fields combine";
}

TEST_P(BorrowRepairQueryRowsTest, EachRepairFieldMatchesAsItsRuleSays)
{
    struct Case
    {
        QString RepairQueryFilter::*field;
        const char* text;
        QStringList labels;
    };
    // Fault and repair text are not trimmed: " 闪烁" is found in 屏幕 闪烁, but " 屏幕" is not, as no
    // blank stands before it. The code is trimmed. Manufacturer, configuration and status match
    // from the beginning, so 联想 finds 联想集团 while 想 and i5 find nothing; the GB code matches
    // anywhere, so b-8 finds GB-8. A category includes what lies below it but not a sibling with a
    // longer name.
    const Case cases[] = {
        {&RepairQueryFilter::fault, "50%", {"X2"}},
        {&RepairQueryFilter::fault, " 闪烁", {"X1"}},
        {&RepairQueryFilter::fault, " 屏幕", {}}, // as typed, the blank included
        {&RepairQueryFilter::fault, "_", {"X3"}},
        {&RepairQueryFilter::repairText, "电池 ", {"X2"}},
        {&RepairQueryFilter::repairText, "%", {}},
        {&RepairQueryFilter::code, " zc-00 ", {"X1", "X2"}},
        {&RepairQueryFilter::code, "C-00", {}}, // from the beginning only
        {&RepairQueryFilter::name, "电脑", {"X3", "X1", "X2"}},
        {&RepairQueryFilter::name, "_", {"X2"}},
        {&RepairQueryFilter::category, "\\\\电子设备", {"X1", "X2"}}, // not the sibling 电子设备X
        {&RepairQueryFilter::category, "\\\\电子设备\\计算机", {"X1"}},
        {&RepairQueryFilter::category, "\\\\电子设备X", {"X3"}},
        {&RepairQueryFilter::spec, "'", {"X2"}},
        {&RepairQueryFilter::factory, "联想", {"X3", "X1"}},
        {&RepairQueryFilter::factory, "想", {}},
        {&RepairQueryFilter::gbCode, "b-8", {"X2"}},
        {&RepairQueryFilter::config, "cpu", {"X1"}},
        {&RepairQueryFilter::config, "i5", {}},
        {&RepairQueryFilter::useDept, "财务", {"X3", "X2"}},
        {&RepairQueryFilter::useState, "在用", {"X3", "X1"}},
        {&RepairQueryFilter::useState, "用", {}},
        {&RepairQueryFilter::user, "李", {"X2"}},
        {&RepairQueryFilter::address, "o'hara", {"X2"}},
    };
    for (const Case& c : cases) {
        RepairQueryFilter f;
        f.*c.field = u8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(repairs(f), c.labels);
    }
}

TEST_P(BorrowRepairQueryRowsTest, TickedDateEndsBoundTheirColumnAndTheWholeToDayCounts)
{
    struct Case
    {
        // first bounds the lending date or the date a repair was sent, second the return date or
        // the repair date.
        DateRangeFilter first, second;
        QStringList borrows, repairs;
    };
    // Neither end is ticked, so it puts no bound on its column.
    const DateRangeFilter none;
    // The first case ends on 20 February and must still find the lending at 23:30. In the third, a
    // return date from 3 February finds JY-2 only through F_GHdate, since its F_NHdate is 1
    // February. In the last, start and end are the same day, which finds X2; records without the
    // second date drop out as soon as that range is ticked.
    const Case cases[] = {
        {{true, QDate(2024, 2, 1), true, QDate(2024, 2, 20)}, none, {"JX-3"}, {"X3"}},
        {{false, {}, true, QDate(2024, 2, 10)}, none, {"JY-2"}, {"X3", "X2"}},
        {{true, QDate(2024, 1, 1), true, QDate(2024, 3, 31)}, {true, QDate(2024, 2, 3), false, {}}, {"JY-2"},
            {"X1"}},
        {none, {true, QDate(2024, 1, 9), true, QDate(2024, 1, 9)}, {}, {"X2"}},
    };
    for (const Case& c : cases) {
        BorrowQueryFilter b;
        b.dates = c.first;
        b.returnDates = c.second;
        EXPECT_EQ(borrows(b), c.borrows);
        RepairQueryFilter r;
        r.dates = c.first;
        r.repairDates = c.second;
        EXPECT_EQ(repairs(r), c.repairs);
    }
}

TEST_P(BorrowRepairQueryRowsTest, TypedValuesNeverEnterTheStatement)
{
    // The quote in the department would break a statement that had the name written into it.
    const OperState oper = restricted(1, "技'术部", "");
    BorrowQueryFilter b;
    // The loops set every text field of each filter, so one statement contains all the conditions
    // at once. A new text field has to be added here to be covered.
    for (QString* field : {&b.code, &b.name, &b.spec, &b.gbCode, &b.useState, &b.user, &b.useDept, &b.address,
             &b.borrower, &b.borrowDept})
        *field = QStringLiteral("x'y");
    RepairQueryFilter r;
    for (QString* field : {&r.fault, &r.repairText, &r.code, &r.name, &r.category, &r.spec, &r.factory,
             &r.gbCode, &r.config, &r.useDept, &r.useState, &r.user, &r.address})
        *field = QStringLiteral("x'y");
    for (const RowQuery& rq :
        {BorrowQueryRows(b, oper, t.dialect()), RepairQueryRows(r, oper, t.dialect())}) {
        // Looks for the typed text and for a character of the department, neither of which may
        // appear in the SQL.
        EXPECT_FALSE(rq.sql.contains("x'y") || rq.sql.contains(u8("术"))) << rq.sql.toStdString();
        // values expects the statement to run, so a wrong or unbound parameter fails here too.
        // Nothing matches x'y, so no row is left.
        EXPECT_TRUE(values(rq, "F_ID").isEmpty());
    }
}

// A million rows are held as their keys only: both queries must be readable that way.
TEST_P(BorrowRepairQueryRowsTest, BothQueriesAreReadByTheirKeys)
{
    for (const RowQuery& rq :
        {BorrowQueryRows({}, OperState(), t.dialect()), RepairQueryRows({}, OperState(), t.dialect())}) {
        KeyedRowSource rows;
        QString error;
        EXPECT_EQ(rows.open(t.dm(), rq, {}, &error), KeyedRowSource::Outcome::Ok) << error.toStdString();
        // Repairs are X1, X2, X3 and the ownerless X9; lendings are JX-3, JY-1 and JY-2. The table
        // name in the SQL tells which query it is.
        EXPECT_EQ(rows.count(), rq.sql.contains("t_assetXL") ? 4 : 3);
    }
}

// Without an instantiation the TEST_P cases above would not be run.
QX_INSTANTIATE_ENGINES(BorrowRepairQueryRowsTest);
