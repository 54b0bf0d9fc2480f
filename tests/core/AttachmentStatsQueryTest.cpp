/*
 * Runs the statistics queries over accessories and documents on a seeded register and checks which
 * records they list and in what order. SetUp inserts four assets and, for accessories and
 * documents alike, one record per asset and one without an owner; each record carries a number
 * such as P1 or D1. The tests build a filter and an operator state, and accessories or documents
 * turns the resulting rows into those numbers. An expectation such as 3, 1, 2, 9 is therefore the
 * row order by asset code, with the ownerless record last.
 */
#include "AttachmentStatsQuery.h"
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

// ZC-001 of 技术部, ZC-002 of 财务部 (NULL disposal flag), XZC-003 of 财务部 in a category whose
// name begins like ZC-002's, and ZC-004 disposed.
struct Asset
{
    const char *code, *name, *type, *spec, *gbCode, *dept, *state, *user;
    int disposed; // -1 NULL
};
// The texts hold the characters that could go wrong in a search: 50% and 台式_电脑 have LIKE
// wildcards, T'2 has a quote. 在用中 begins with 在用, which tells matching from the beginning apart
// from equality.
const Asset kAssets[] = {
    {"ZC-001", "笔记本电脑", "\\\\设备\\计算机", "X1 50%", "GB-7", "技术部", "在用", "张三", 0},
    {"ZC-002", "台式_电脑", "\\\\设备", "T'2", "GB-8", "财务部", "闲置", "李四", -1},
    {"XZC-003", "电脑桌", "\\\\设备X", "1200", "GB-9", "财务部", "在用中", "王五", 0},
    {"ZC-004", "电脑", "\\\\设备", "X1", "GB-7", "技术部", "在用", "张三", 1},
};

// One accessory and one document per asset (numbered like it), and a ninth of each whose asset
// is gone. The number is kept in a column no filter reads: s_memo1 and fl_memo2.
struct Accessory
{
    int asset; // index into kAssets, -1 none
    const char *code, *name, *spec, *address;
    double amount, total;
};
// The fourth row belongs to the disposed asset and repeats 内存条 and PJ-, so a filter that forgot
// the disposal flag would show a 4.
const Accessory kAccessories[] = {
    {0, "PJ-01", "内存条 8G", "DDR4 50%", "O'Hara 厂", 2, 200},
    {1, "PJ_02", "硬盘", "1T", "深圳", 1, 350.5},
    {2, "XP-03", "键盘_无线", "K'1", "上海", 3, 90},
    {3, "PJ-04", "内存条", "DDR3", "深圳", 1, 10},
    {-1, "PJ-09", "内存条", "DDR2", "深圳", 4, 40},
};
struct Document
{
    int asset;
    // A QVariant, so that a row can hold a plain date or a date with a time.
    QVariant date;
    const char *type, *name, *emp, *address, *content;
};
// The third row is dated 23:30 on 20 February. A range ending on that day finds it only if the end
// covers the whole day.
const Document kDocuments[] = {
    {0, QDate(2024, 3, 5), "说明书", "用户手册 50%", "张三", "柜'A", "保修_条款"},
    {1, QDate(2024, 1, 10), "合同", "采购合同", "李四", "二楼", "价格"},
    {2, QDateTime(QDate(2024, 2, 20), QTime(23, 30)), "说明书副本", "安装图", "王五", "三楼", "图纸"},
    {3, QDate(2024, 2, 1), "说明书", "旧手册", "张三", "一楼", "旧"},
    {-1, QDate(2024, 4, 1), "说明书", "无主手册", "张三", "一楼", "无"},
};

// Mode 1 goes with the single department in dept, mode 2 with list, which is written as quoted SQL
// items such as '技术部','财务部'. The tests leave the other one empty.
OperState restricted(int mode, const char* dept, const char* list)
{
    OperState oper;
    oper.DeptFlag = mode;
    oper.OperDept = u8(dept);
    oper.DeptQX = u8(list);
    return oper;
}

} // namespace

class AttachmentStatsQueryTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // ASSERT and skip in the base SetUp do not end this function, so the seeding has to stop
        // here by itself.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const Asset& a : kAssets)
            ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code, F_name, F_type, F_spec, F_GBcode, "
                                       "F_useDept, F_useState, F_user, F_delFlag) values (:c, :n, :t, :s, "
                                       ":g, :d, :st, :u, :x)",
                {{"c", u8(a.code)}, {"n", u8(a.name)}, {"t", u8(a.type)}, {"s", u8(a.spec)},
                    {"g", u8(a.gbCode)}, {"d", u8(a.dept)}, {"st", u8(a.state)}, {"u", u8(a.user)},
                    {"x", a.disposed < 0 ? QVariant() : QVariant(a.disposed)}}));
        // Every card is its own main row, as the register saves it; the offset keeps F_ID and
        // F_mainID apart, so a join on the wrong one finds nothing.
        ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_mainID = F_ID + 100", {}));
        QSqlQuery q(t.db());
        // The ids are given by the database, so the owners are looked up by code and not assumed.
        ASSERT_TRUE(q.exec("select F_code, F_mainID from t_assets"));
        QHash<QString, int> mainId;
        while (q.next())
            mainId.insert(q.value(0).toString(), q.value(1).toInt());
        // 999 is no F_mainID of the four assets, so a record with it joins to none.
        const auto owner = [&](int asset) { return asset < 0 ? 999 : mainId.value(kAssets[asset].code); };
        // Counts only the records that have an asset: ++n is not evaluated for an ownerless one,
        // which gets 9. The numbers thus match the position in kAssets plus one.
        int n = 0;
        for (const Accessory& a : kAccessories)
            ASSERT_TRUE(t.dm().ExecSql("insert into t_setREC (F_mainID, F_code, F_name, F_spec, F_address, "
                                       "F_amount, F_totalprice, F_memo1) values (:m, :c, :n, :s, :a, :q, :t, "
                                       ":l)",
                {{"m", owner(a.asset)}, {"c", u8(a.code)}, {"n", u8(a.name)}, {"s", u8(a.spec)},
                    {"a", u8(a.address)}, {"q", a.amount}, {"t", a.total},
                    {"l", QStringLiteral("P%1").arg(a.asset < 0 ? 9 : ++n)}}));
        // Starts over, so that documents are numbered like the accessories.
        n = 0;
        for (const Document& d : kDocuments)
            ASSERT_TRUE(t.dm().ExecSql("insert into t_FileREC (F_mainID, F_FileDate, F_FileType, F_FileName, "
                                       "F_empName, F_Address, F_memo1, F_memo2) values (:m, :d, :t, :n, :e, "
                                       ":a, :c, :l)",
                {{"m", owner(d.asset)}, {"d", d.date}, {"t", u8(d.type)}, {"n", u8(d.name)}, {"e", u8(d.emp)},
                    {"a", u8(d.address)}, {"c", u8(d.content)},
                    {"l", QStringLiteral("D%1").arg(d.asset < 0 ? 9 : ++n)}}));
    }

    // The numbers of the rows in the statement's order, the record without an asset (whose NULL
    // code sorts where the engine puts NULLs) moved to the end.
    QStringList numbers(const RowQuery& rq, const char* field)
    {
        // The field must be one that the query returns under that name, hence s_memo1 and fl_memo2
        // in the two callers below.
        QSqlQuery q(t.db());
        QString error;
        EXPECT_TRUE(t.dm().run(q, rq.statement(), rq.params, &error)) << error.toStdString();
        QStringList out;
        int orphans = 0;
        while (q.next()) {
            // Drops the leading letter: P3 and D3 both become 3, so one expected list serves both
            // queries.
            const QString number = q.value(field).toString().mid(1);
            // Set aside and added after the loop, because engines differ on whether NULL sorts
            // first or last.
            if (number == "9")
                ++orphans;
            else
                out << number;
        }
        for (; orphans > 0; --orphans)
            out << "9";
        return out;
    }
    QStringList accessories(const AccessoryStatsFilter& f, const OperState& oper = OperState())
    {
        return numbers(AccessoryStatsRows(f, oper, t.dialect()), "s_memo1");
    }
    QStringList documents(const DocumentStatsFilter& f, const OperState& oper = OperState())
    {
        return numbers(DocumentStatsRows(f, oper, t.dialect()), "fl_memo2");
    }
};

TEST_P(AttachmentStatsQueryTest, WithoutFiltersTheRecordsOfCurrentAssetsAndOrphansAreListedByAssetCode)
{
    // XZC-003 sorts before ZC-001 and ZC-002, hence 3, 1, 2. Asset 2 is listed although its
    // disposal flag is NULL, so NULL counts as not disposed.
    EXPECT_EQ(accessories({}), QStringList({"3", "1", "2", "9"})) << "not the disposed asset's";
    EXPECT_EQ(documents({}), QStringList({"3", "1", "2", "9"}));
    for (const RowQuery& rq :
        {AccessoryStatsRows({}, OperState(), t.dialect()), DocumentStatsRows({}, OperState(), t.dialect())}) {
        QSqlQuery q(t.db());
        ASSERT_TRUE(t.dm().run(q, rq.statement(), rq.params));
        int orphans = 0;
        while (q.next()) {
            // The label column depends on the query, which is recognised by the table in its SQL.
            const QString label = q.value(rq.sql.contains("t_setREC") ? "s_memo1" : "fl_memo2").toString();
            if (label.endsWith('9')) {
                ++orphans;
                // The ownerless record is kept by the join, with NULL in the asset columns.
                for (const char* column : {"F_code", "F_name", "F_type", "F_useDept"})
                    EXPECT_TRUE(q.value(column).isNull()) << column;
            } else {
                EXPECT_FALSE(q.value("F_code").isNull()) << label.toStdString();
            }
        }
        EXPECT_EQ(orphans, 1);
        // A large list is held as its keys only.
        KeyedRowSource rows;
        QString error;
        EXPECT_EQ(rows.open(t.dm(), rq, {}, &error), KeyedRowSource::Outcome::Ok) << error.toStdString();
        // Three records of current assets and the ownerless one.
        EXPECT_EQ(rows.count(), 4);
    }
}

TEST_P(AttachmentStatsQueryTest, ADepartmentRestrictionKeepsToTheAssetsDepartmentAndDropsOrphans)
{
    struct Case
    {
        OperState oper;
        QStringList numbers;
    };
    // Record 9 has no department and appears in none of the results, even with both departments
    // allowed. An empty list in mode 2 allows nothing; it does not mean unrestricted.
    const Case cases[] = {
        {restricted(1, "技术部", ""), {"1"}},
        {restricted(2, "", "'财务部'"), {"3", "2"}},
        {restricted(2, "", "'技术部','财务部'"), {"3", "1", "2"}},
        {restricted(2, "", ""), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oper.DeptFlag == 1 ? c.oper.OperDept.toStdString() : c.oper.DeptQX.toStdString());
        EXPECT_EQ(accessories({}, c.oper), c.numbers);
        EXPECT_EQ(documents({}, c.oper), c.numbers);
    }
}

TEST_P(AttachmentStatsQueryTest, EachAssetFieldMatchesAsItsRuleSaysInBothLists)
{
    // The field is a pointer to a member of the shared asset filter, so one row of the table is
    // applied to the accessory filter and to the document filter.
    struct Case
    {
        QString AttachedAssetFilter::*field;
        const char* text;
        QStringList numbers;
    };
    // The code is trimmed, ignores case and matches from the beginning: zc-00 finds ZC-001 and
    // ZC-002 but not XZC-003. Blanks alone mean no filter, so 9 is back in the list. A category
    // takes itself and what lies below it after a backslash, and a status matches from the
    // beginning, so 在用 finds 在用中 but 用 finds nothing. A % or _ stands for itself.
    const Case cases[] = {
        {&AttachedAssetFilter::code, " zc-00 ", {"1", "2"}},
        {&AttachedAssetFilter::code, "C-00", {}}, // from the beginning only
        {&AttachedAssetFilter::code, "   ", {"3", "1", "2", "9"}},
        {&AttachedAssetFilter::name, "电脑", {"3", "1", "2"}},
        {&AttachedAssetFilter::name, "_", {"2"}},
        {&AttachedAssetFilter::name, "%", {}},
        {&AttachedAssetFilter::category, "\\\\设备", {"1", "2"}}, // not the sibling 设备X
        {&AttachedAssetFilter::category, "\\\\设备\\计算机", {"1"}},
        {&AttachedAssetFilter::category, "\\\\设备X", {"3"}},
        {&AttachedAssetFilter::spec, "50%", {"1"}},
        {&AttachedAssetFilter::spec, "'", {"2"}},
        {&AttachedAssetFilter::gbCode, "b-8", {"2"}},
        {&AttachedAssetFilter::useDept, "财务", {"3", "2"}},
        {&AttachedAssetFilter::useState, "在用", {"3", "1"}},
        {&AttachedAssetFilter::useState, "用", {}},
        {&AttachedAssetFilter::user, "四", {"2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new filter for each case, so that only the field under test is set.
        AccessoryStatsFilter a;
        a.asset.*c.field = u8(c.text);
        EXPECT_EQ(accessories(a), c.numbers);
        DocumentStatsFilter d;
        d.asset.*c.field = u8(c.text);
        EXPECT_EQ(documents(d), c.numbers);
    }
}

TEST_P(AttachmentStatsQueryTest, EachAccessoryFieldMatchesItsColumnLiterally)
{
    struct Case
    {
        QString AccessoryStatsFilter::*field;
        const char* text;
        QStringList numbers;
    };
    // These fields belong to the accessory itself, so the ownerless record 9 can match. PJ_ finds
    // only PJ_02, since as a wildcard the underscore would also match PJ-01. The name is searched
    // anywhere in the text, the code from its beginning, and o'hara finds O'Hara.
    const Case cases[] = {
        {&AccessoryStatsFilter::code, " pj", {"1", "2", "9"}},
        {&AccessoryStatsFilter::code, "PJ_", {"2"}},
        {&AccessoryStatsFilter::code, "J-", {}}, // from the beginning only
        {&AccessoryStatsFilter::name, "内存", {"1", "9"}},
        {&AccessoryStatsFilter::name, "_", {"3"}},
        {&AccessoryStatsFilter::spec, "50%", {"1"}},
        {&AccessoryStatsFilter::spec, "'", {"3"}},
        {&AccessoryStatsFilter::address, "o'hara", {"1"}},
        {&AccessoryStatsFilter::address, "%", {}},
    };
    for (const Case& c : cases) {
        AccessoryStatsFilter f;
        f.*c.field = u8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(accessories(f), c.numbers);
    }
    // 内存 alone gives 1 and 9; the department 技术 keeps 1, because 9 has no asset to take a
    // department from.
    AccessoryStatsFilter both;
    both.name = u8("内存");
    both.asset.useDept = u8("技术");
    EXPECT_EQ(accessories(both), QStringList({"1"})) << "the fields combine";
}

TEST_P(AttachmentStatsQueryTest, EachDocumentFieldMatchesItsColumnLiterally)
{
    struct Case
    {
        QString DocumentStatsFilter::*field;
        const char* text;
        QStringList numbers;
    };
    // Type and person match from the beginning, so 说明书 also finds 说明书副本 while 三 does not find 张三.
    // The other fields match anywhere. 手册% finds nothing because in 用户手册 50% a blank and digits
    // stand before the percent sign. The content field is looked up in the column F_memo1.
    const Case cases[] = {
        {&DocumentStatsFilter::fileType, "说明书", {"3", "1", "9"}},
        {&DocumentStatsFilter::fileType, "明书", {}}, // from the beginning only
        {&DocumentStatsFilter::fileName, "手册", {"1", "9"}},
        {&DocumentStatsFilter::fileName, "50%", {"1"}},
        {&DocumentStatsFilter::fileName, "手册%", {}},
        {&DocumentStatsFilter::empName, "张", {"1", "9"}},
        {&DocumentStatsFilter::empName, "三", {}},
        {&DocumentStatsFilter::address, "'", {"1"}},
        {&DocumentStatsFilter::address, "楼", {"3", "2", "9"}},
        {&DocumentStatsFilter::content, "_", {"1"}},
        {&DocumentStatsFilter::content, "价", {"2"}},
    };
    for (const Case& c : cases) {
        DocumentStatsFilter f;
        f.*c.field = u8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(documents(f), c.numbers);
    }
}

TEST_P(AttachmentStatsQueryTest, TickedDocumentDateEndsBoundTheDateAndTheWholeToDayCounts)
{
    // The four values of a range are: from ticked, from, to ticked, to.
    struct Case
    {
        DateRangeFilter dates;
        QStringList numbers;
    };
    // An end that is not ticked has no effect, whatever its date: in the second case the unused
    // end lies before the start and still 3, 1 and 9 are found. Both ends are inclusive, so 10
    // January to 5 March takes in the records dated on exactly those days, and an end on 20
    // February takes in the one at 23:30.
    const Case cases[] = {
        {{false, QDate(2024, 1, 1), true, QDate(2024, 2, 20)}, {"3", "2"}}, // only "至": all up to it
        {{true, QDate(2024, 2, 20), false, QDate(2024, 1, 1)}, {"3", "1", "9"}},
        {{true, QDate(2024, 1, 10), true, QDate(2024, 3, 5)}, {"3", "1", "2"}},
        {{true, QDate(2024, 3, 6), true, QDate(2024, 3, 31)}, {}},
        {{false, QDate(2024, 3, 6), false, QDate(2024, 1, 1)}, {"3", "1", "2", "9"}},
    };
    for (const Case& c : cases) {
        DocumentStatsFilter f;
        f.dates = c.dates;
        EXPECT_EQ(documents(f), c.numbers);
    }
}

TEST_P(AttachmentStatsQueryTest, TypedValuesNeverEnterTheStatement)
{
    // The department has a quote as well, since it reaches the query by another way than the typed
    // fields.
    const OperState oper = restricted(1, "技'术部", "");
    AccessoryStatsFilter a;
    DocumentStatsFilter d;
    // Fills all the text fields of both filters with a value that has a quote, so that one check
    // covers each of them.
    for (AttachedAssetFilter* asset : {&a.asset, &d.asset})
        for (QString* field : {&asset->code, &asset->name, &asset->category, &asset->spec, &asset->gbCode,
                 &asset->useDept, &asset->useState, &asset->user})
            *field = QStringLiteral("x'y");
    for (QString* field :
        {&a.code, &a.name, &a.spec, &a.address, &d.fileType, &d.fileName, &d.empName, &d.address, &d.content})
        *field = QStringLiteral("x'y");
    d.dates = {true, QDate(2024, 1, 1), true, QDate(2024, 12, 31)};
    for (const RowQuery& rq :
        {AccessoryStatsRows(a, oper, t.dialect()), DocumentStatsRows(d, oper, t.dialect())}) {
        // The three markers stand for the typed texts, the department and the dates. Finding one
        // in the SQL would mean it was written in and not passed as a parameter.
        EXPECT_FALSE(rq.sql.contains("x'y") || rq.sql.contains(u8("术")) || rq.sql.contains("2024"))
            << rq.sql.toStdString();
        // numbers also expects the statement to run, so this proves that the parameters bind
        // correctly with all filters set. No row holds x'y, hence the empty result.
        EXPECT_TRUE(numbers(rq, "F_ID").isEmpty());
    }
}

// TEST_P cases run only when instantiated, so this has to stay with the fixture.
QX_INSTANTIATE_ENGINES(AttachmentStatsQueryTest);
