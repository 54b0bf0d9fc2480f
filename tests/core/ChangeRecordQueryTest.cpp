/*
 * Runs the statements of BuildChangeList and BuildChangeQuery against one small set of rows and
 * compares the codes that come back, order included. SetUp stores five assets and seven change
 * records, of which four belong to current assets and can be listed. The helpers list and query
 * build a statement and hand it to codes, which executes it and collects F_ZCcode. The tests add
 * no rows of their own, so every expected list follows from SetUp, and a changed or added record
 * there affects many of them.
 */
#include "ChangeRecordQuery.h"
#include "OperState.h"
#include "TestDb.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// Assets by F_mainID: 1 and 2 of 技术部 (2 with a NULL disposal flag), 3 of 财务部, 4 of 财务部
// but disposed, 5 without a department.
struct Asset
{
    int mainId;
    const char* dept;
    int disposed; // -1 NULL
};
// The NULL flag of asset 2 has to count as not disposed. A bare comparison with 0 is not true for
// NULL in SQL and would lose record R2.
const Asset kAssets[] = {{1, "技术部", 0}, {2, "技术部", -1}, {3, "财务部", 0}, {4, "财务部", 1}, {5, "", 0}};

ChangeListFilter listOf(int queryType, const char* text)
{
    ChangeListFilter f;
    f.queryType = queryType;
    f.text = QString::fromUtf8(text);
    return f;
}

// Turns listAll off, because while it is on the value is ignored.
ChangeListFilter valueOf(int listType, const QString& value)
{
    ChangeListFilter f;
    f.listType = listType;
    f.listAll = false;
    f.listValue = value;
    return f;
}

} // namespace

class ChangeRecordQueryTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure inside the base SetUp only leaves that function, so it has to be
        // checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A negative disposed becomes an empty QVariant and is stored as NULL.
        for (const Asset& a : kAssets)
            ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_mainID, F_code, F_useDept, F_delFlag) "
                                       "values (:m, :c, :d, :f)",
                {{"m", a.mainId}, {"c", QStringLiteral("A%1").arg(a.mainId)},
                    {"d", QString::fromUtf8(a.dept)},
                    {"f", a.disposed < 0 ? QVariant() : QVariant(a.disposed)}}));

        // R1 has different values before and after the change, such as user 张三 and then 李四, so a
        // search can be shown to reach either side. The percent sign and the apostrophe are there
        // for the literal searches.
        record({{"F_mainID", 1}, {"F_ZCcode", "R1"}, {"F_ZCname", "笔记本电脑"}, {"F_spec", "X1"},
            {"F_GBcode", "GB-7"}, {"F_BGdate", QDate(2024, 3, 5)}, {"F_BGmem", "调岗 50%"},
            {"F_user", "张三"}, {"F_BGuser", "李四"}, {"F_useState", "在用"}, {"F_BGuseState", "闲置"},
            {"F_useDept", "技术部"}, {"F_BGuseDept", "财务部"}, {"F_Address", "一楼"},
            {"F_BGaddress", "二楼"}, {"F_QTmem", "换电池"}, {"F_STemp", "王五"}, {"F_PZemp", "admin"},
            {"F_Memo1", "O'Brien 备注"}, {"F_OriginValue", 100.0}, {"F_BGoriginValue", 120.0},
            {"F_amount", 1.0}, {"F_BGamount", 2.0}});
        // Its reason is elsewhere: "其他变更信息" searches the reason, not F_QTmem.
        record({{"F_mainID", 2}, {"F_ZCcode", "R2"}, {"F_ZCname", "台式_电脑"},
            {"F_BGdate", QDate(2024, 1, 10)}, {"F_BGmem", "报修"}, {"F_user", "李四"}, {"F_useState", "闲置"},
            {"F_BGaddress", "三楼"}, {"F_QTmem", "调岗 50%"}, {"F_OriginValue", 200.0}, {"F_amount", 3.0}});
        // Dated late in the evening, so an end date of 20 February finds it only if the whole day
        // counts. F_PZemp is an empty string here but left out of R2, and both must count as
        // empty.
        record({{"F_mainID", 3}, {"F_ZCcode", "R3"}, {"F_ZCname", "电脑桌"},
            {"F_BGdate", QDateTime(QDate(2024, 2, 20), QTime(23, 30))}, {"F_user", "赵六"},
            {"F_BGuser", "张三"}, {"F_useDept", "财务部"}, {"F_STemp", "王五"}, {"F_PZemp", ""},
            {"F_Memo1", "50"}});
        // The lower-case code tests the ordering: by character code r10 would come after R3,
        // without regard to case it follows R1.
        record({{"F_mainID", 5}, {"F_ZCcode", "r10"}, {"F_ZCname", "椅子"}, {"F_BGdate", QDate(2024, 4, 1)},
            {"F_user", ""}});
        // Never listed: a disposed asset, no asset picked, an asset that is gone.
        record({{"F_mainID", 4}, {"F_ZCcode", "R0"}, {"F_ZCname", "电脑"}, {"F_BGdate", QDate(2024, 2, 1)},
            {"F_user", "张三"}, {"F_useState", "闲置"}});
        record({{"F_mainID", -1}, {"F_ZCcode", "R8"}, {"F_BGdate", QDate(2024, 2, 2)}});
        record({{"F_mainID", 99}, {"F_ZCcode", "R9"}, {"F_BGdate", QDate(2024, 2, 3)}});
    }

    // Inserts one change record from the columns given; columns left out get the table's default.
    // Being void, it may use ASSERT_TRUE, which leaves only this helper, but GoogleTest does not
    // run the test body after a fatal failure during SetUp.
    void record(const QList<std::pair<const char*, QVariant>>& values)
    {
        QStringList names, holders;
        SqlParams params;
        for (const auto& [column, value] : values) {
            names << column;
            // Placeholder and parameter key are each numbered by the size before the insertion, so
            // they stay in step: the first column gets :p0 and p0. A column given twice would
            // still get its own number.
            holders << QStringLiteral(":p%1").arg(holders.size());
            params.insert(QStringLiteral("p%1").arg(params.size()),
                value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray
                    ? QVariant(QString::fromUtf8(value.toByteArray()))
                    : value);
        }
        ASSERT_TRUE(t.dm().ExecSql(
            "insert into t_BGrec (" + names.join(',') + ") values (" + holders.join(',') + ")", params));
    }

    // The F_ZCcode of the statement's rows, in the statement's order.
    QStringList codes(const SqlStatement& s)
    {
        QSqlQuery q(t.db());
        QString error;
        // A failed statement is reported and yields an empty list, so a test expecting no rows
        // still fails here.
        EXPECT_TRUE(t.dm().run(q, s.sql, s.params, &error)) << error.toStdString();
        QStringList out;
        while (q.next())
            out << q.value("F_ZCcode").toString();
        return out;
    }
    QStringList list(const ChangeListFilter& f, const OperState& oper = OperState())
    {
        return codes(BuildChangeList(f, oper, t.dialect()));
    }
    QStringList query(const ChangeQueryFilter& f, const OperState& oper = OperState())
    {
        return codes(BuildChangeQuery(f, oper, t.dialect()));
    }
};

TEST_P(ChangeRecordQueryTest, WithoutFiltersBothListAllRecordsOfCurrentAssetsInTheirOrder)
{
    // The dates run 10 January, 20 February, 5 March and 1 April.
    EXPECT_EQ(list({}), QStringList({"R2", "R3", "R1", "r10"})) << "by change date";
    EXPECT_EQ(query({}), QStringList({"R1", "r10", "R2", "R3"})) << "by asset code, without regard to case";
    const SqlStatement s = BuildChangeQuery({}, OperState(), t.dialect());
    EXPECT_TRUE(s.sql.startsWith("select * from t_BGrec where")) << "F_ID and F_rowver come along";
}

TEST_P(ChangeRecordQueryTest, OnlyTheOperatorsDepartmentsAreListed)
{
    struct Case
    {
        int mode;
        const char* dept;
        const char* list;
        QStringList byDate;
    };
    // The asset's department counts, not the departments the record names.
    const Case cases[] = {
        {1, "技术部", "", {"R2", "R1"}},
        {1, "", "", {"r10"}},
        {2, "", "'财务部'", {"R3"}},
        {2, "", "'财务部','技术部'", {"R2", "R3", "R1"}},
        {2, "", "", {}},
    };
    for (const Case& c : cases) {
        OperState oper;
        oper.DeptFlag = c.mode;
        oper.OperDept = QString::fromUtf8(c.dept);
        oper.DeptQX = QString::fromUtf8(c.list);
        SCOPED_TRACE(c.mode == 1 ? c.dept : c.list);
        EXPECT_EQ(list({}, oper), c.byDate);
        // The cases are written in date order, while the query sorts by code: R2, R3, R1 becomes
        // R1, R2, R3.
        QStringList byCode = c.byDate;
        std::sort(byCode.begin(), byCode.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        EXPECT_EQ(query({}, oper), byCode);
    }
}

TEST_P(ChangeRecordQueryTest, TheManagementListSearchesTheQueryTypesColumnLiterally)
{
    struct Case
    {
        ChangeListFilter filter;
        QStringList codes;
    };
    // The text is trimmed and found anywhere in the column without regard to case, so " r1 " gives
    // R1 and r10. "_" and "%" stand for themselves; as a wildcard "_" would match all four names.
    // Type 4 looks at the address before and after the change. An empty text, or a type outside 0
    // to 6, sets no condition.
    const Case cases[] = {
        {listOf(0, " r1 "), {"R1", "r10"}},
        {listOf(1, "电脑"), {"R2", "R3", "R1"}},
        {listOf(1, "_"), {"R2"}},
        {listOf(2, "x1"), {"R1"}},
        {listOf(3, "gb-7"), {"R1"}},
        {listOf(4, "一楼"), {"R1"}},
        {listOf(4, "二楼"), {"R1"}},
        {listOf(4, "楼"), {"R2", "R1"}},
        {listOf(5, "50%"), {"R1"}},
        {listOf(5, "%"), {"R1"}},
        {listOf(5, "换电池"), {}},
        {listOf(6, "o'brien"), {"R1"}},
        {listOf(6, "50"), {"R3"}},
        {listOf(1, ""), {"R2", "R3", "R1", "r10"}},
        {listOf(-1, "电脑"), {"R2", "R3", "R1", "r10"}},
        {listOf(7, "电脑"), {"R2", "R3", "R1", "r10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 '%2'").arg(c.filter.queryType).arg(c.filter.text).toStdString());
        EXPECT_EQ(list(c.filter), c.codes);
    }
}

TEST_P(ChangeRecordQueryTest, TheValueListMatchesTheValueBeforeOrAfterTheChange)
{
    struct Case
    {
        ChangeListFilter filter;
        QStringList codes;
    };
    // The whole value must match, so 财务 finds nothing, though case is ignored, as ADMIN shows. An
    // empty value finds records where either side is empty: R2 has a user before the change but
    // none after it, and so appears for type 1.
    const Case cases[] = {
        {valueOf(0, "闲置"), {"R2", "R1"}},
        {valueOf(0, "在用"), {"R1"}},
        {valueOf(1, "张三"), {"R3", "R1"}},
        {valueOf(1, "李四"), {"R2", "R1"}},
        {valueOf(1, ""), {"R2", "r10"}},
        {valueOf(2, "财务部"), {"R3", "R1"}},
        {valueOf(2, "财务"), {}},
        {valueOf(3, "王五"), {"R3", "R1"}},
        {valueOf(4, "ADMIN"), {"R1"}},
        {valueOf(4, ""), {"R2", "R3", "r10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 '%2'").arg(c.filter.listType).arg(c.filter.listValue).toStdString());
        EXPECT_EQ(list(c.filter), c.codes);
        // The value stays in the filter, which shows that listAll overrides it.
        ChangeListFilter all = c.filter;
        all.listAll = true;
        EXPECT_EQ(list(all), QStringList({"R2", "R3", "R1", "r10"})) << "全部 sets no value condition";
    }
}

TEST_P(ChangeRecordQueryTest, TheChangeQuerySearchesEachFieldAndKeepersOnEitherSide)
{
    struct Case
    {
        // A member pointer lets one loop fill a single field per case and leave the others empty.
        QString ChangeQueryFilter::*field;
        const char* text;
        QStringList codes;
    };
    // Unlike the value list, parts of a value match here: 财务 finds both records of 财务部. A search
    // for "%" finds nothing because no name contains that sign, and a text of blanks sets no
    // condition.
    const Case cases[] = {
        {&ChangeQueryFilter::code, " r1 ", {"R1", "r10"}},
        {&ChangeQueryFilter::name, "电脑", {"R1", "R2", "R3"}},
        {&ChangeQueryFilter::name, "_", {"R2"}},
        {&ChangeQueryFilter::name, "%", {}},
        {&ChangeQueryFilter::spec, "x1", {"R1"}},
        {&ChangeQueryFilter::gbCode, "GB-", {"R1"}},
        {&ChangeQueryFilter::useState, "闲置", {"R1", "R2"}},
        {&ChangeQueryFilter::user, "张三", {"R1", "R3"}},
        {&ChangeQueryFilter::user, "李", {"R1", "R2"}},
        {&ChangeQueryFilter::useDept, "财务", {"R1", "R3"}},
        {&ChangeQueryFilter::address, "一楼", {"R1"}},
        {&ChangeQueryFilter::address, "三楼", {"R2"}},
        {&ChangeQueryFilter::applicant, "王", {"R1", "R3"}},
        {&ChangeQueryFilter::user, "   ", {"R1", "r10", "R2", "R3"}},
    };
    for (const Case& c : cases) {
        ChangeQueryFilter f;
        f.*c.field = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(query(f), c.codes);
    }

    ChangeQueryFilter both;
    both.user = QStringLiteral("张三");
    both.useDept = QStringLiteral("财务部");
    // The fields may match on different sides of the change: R1 has 张三 before and 财务部 after, R3
    // the other way round.
    EXPECT_EQ(query(both), QStringList({"R1", "R3"}));
    both.name = QStringLiteral("桌");
    EXPECT_EQ(query(both), QStringList({"R3"})) << "the fields combine";
}

TEST_P(ChangeRecordQueryTest, TickedDateEndsBoundTheChangeDateAndTheWholeToDayCounts)
{
    struct Case
    {
        bool fromOn;
        QDate from;
        bool toOn;
        QDate to;
        QStringList codes;
    };
    // Both ends are inclusive: R3 at 23:30 is inside a range ending on 20 February, and R1 is
    // inside one starting on its own day. An unticked date is ignored even when it contradicts the
    // other, as 1 March does in the second case. The disposed asset's record R0 falls in the first
    // range and still stays out.
    const Case cases[] = {
        {true, QDate(2024, 2, 1), true, QDate(2024, 2, 20), {"R3"}},
        {true, QDate(2024, 3, 5), false, QDate(2024, 3, 1), {"R1", "r10"}},
        {false, QDate(2024, 3, 5), true, QDate(2024, 3, 4), {"R2", "R3"}},
        {false, QDate(2030, 1, 1), false, QDate(2000, 1, 1), {"R2", "R3", "R1", "r10"}},
    };
    for (const Case& c : cases) {
        ChangeListFilter f;
        f.dates = {c.fromOn, c.from, c.toOn, c.to};
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(list(f), c.codes);
        ChangeQueryFilter q;
        q.dates = f.dates;
        QStringList byCode = c.codes;
        std::sort(byCode.begin(), byCode.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        EXPECT_EQ(query(q), byCode);
    }
}

TEST_P(ChangeRecordQueryTest, TypedValuesNeverEnterTheStatement)
{
    OperState oper;
    oper.DeptFlag = 1;
    oper.OperDept = QStringLiteral("技'术部");
    ChangeQueryFilter q;
    // Fills all the text fields at once, so that one value placed in the SQL text is enough to
    // fail the test.
    for (QString* field :
        {&q.code, &q.name, &q.spec, &q.gbCode, &q.useState, &q.user, &q.useDept, &q.address, &q.applicant})
        *field = QStringLiteral("x'y");
    ChangeListFilter l = valueOf(1, QStringLiteral("x'y"));
    l.queryType = 4;
    l.text = QStringLiteral("x'y");
    for (const SqlStatement& s :
        {BuildChangeQuery(q, oper, t.dialect()), BuildChangeList(l, oper, t.dialect())}) {
        // The second character searched for comes from the operator's department, which has to be
        // a parameter too. Running the statements afterwards shows that the apostrophes do not
        // break them.
        EXPECT_FALSE(s.sql.contains("x'y") || s.sql.contains("术")) << s.sql.toStdString();
        EXPECT_TRUE(codes(s).isEmpty());
    }
}

// The current-asset condition is answered from an F_mainID index on both engines (SQLite looks
// each record's asset up in t_assets; PostgreSQL may go either way), whatever else is filtered.
TEST_P(ChangeRecordQueryTest, TheCurrentAssetConditionUsesTheAssetsIndex)
{
    OperState oper;
    oper.DeptFlag = 2;
    oper.DeptQX = QStringLiteral("'财务部','技术部'");
    ChangeQueryFilter keeper;
    keeper.user = QStringLiteral("张三");
    // One statement has no filters and the other combines a keeper with a department list, to
    // cover the index use in the simplest and in a fuller condition.
    for (const SqlStatement& s :
        {BuildChangeList({}, OperState(), t.dialect()), BuildChangeQuery(keeper, oper, t.dialect())}) {
        QSqlQuery q(t.db());
        QString sql = t.dialect().translate(s.sql);
        QStringList names = s.params.keys();
        // Longer names are replaced first. Otherwise replacing :p1 would also hit the start of
        // :p10 and leave a stray 0 behind the literal.
        std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return a.size() > b.size(); });
        for (const QString& name : names)
            sql.replace(':' + name, '\'' + s.params.value(name).toString().replace('\'', "''") + '\'');
        // EXPLAIN cannot be prepared: the test's own values go in as literals.
        if (t.dialect().isPostgres()) {
            // On a table this small PostgreSQL would tend to read it through whether or not an
            // index fits. With sequential scans discouraged, the plan shows if the condition can
            // use one.
            ASSERT_TRUE(q.exec("set enable_seqscan = off"));
            ASSERT_TRUE(q.exec("explain " + sql)) << sql.toStdString();
        } else {
            ASSERT_TRUE(q.exec("explain query plan " + sql)) << sql.toStdString();
        }
        QString plan;
        // The plan text is in the last column on both engines: PostgreSQL returns a single column,
        // SQLite puts the detail after its numeric ones.
        while (q.next())
            plan += q.value(q.record().count() - 1).toString() + '\n';
        // PostgreSQL may start from either table, so only the ending of the index name is
        // required; for SQLite it must be the index of t_assets.
        const char* index = t.dialect().isPostgres() ? "_f_mainid" : "ix_t_assets_f_mainid";
        EXPECT_TRUE(plan.contains(index, Qt::CaseInsensitive)) << plan.toStdString();
    }
}

QX_INSTANTIATE_ENGINES(ChangeRecordQueryTest);
