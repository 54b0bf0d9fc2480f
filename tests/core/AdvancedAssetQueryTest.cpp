/*
 * Checks the statements built for the advanced asset search and for the asset picker by running
 * them against real rows, instead of comparing SQL text. A filter and an OperState go into the
 * builder, the resulting select is wrapped as a subquery, and the listed codes are compared with
 * the expected ones. Rows are chosen so that a likely mistake, such as a wrong column, a live
 * wildcard or a lost NULL, changes the list. Text and dates must travel as parameters, and
 * ScriptedHost would record a failing statement as a message.
 */
#include "AdvancedAssetQuery.h"
#include "OperState.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <iterator>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Reads yyyy-MM-dd; a mistyped literal would give an invalid date instead of an error.
QDate day(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

} // namespace

class AdvancedAssetQueryTest : public DbTest
{
protected:
    void insert(const QString& columns, const QString& holders, const SqlParams& values)
    {
        ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (" + columns + ") values (" + holders + ")", values))
            << t.dm().lastError().toStdString();
    }
    // The chosen column of the rows a statement lists, sorted so tests compare sets.
    QStringList listed(const QString& statement, const SqlParams& params, const QString& column = "F_code")
    {
        // The statement is wrapped as a subquery so that one column can be picked and sorted from
        // outside. Checking ok separately keeps a failed query from passing as an empty list.
        bool ok = false;
        QStringList out = t.dm().ComboItems(
            "select " + column + " from (" + statement + ") x order by " + column, params, &ok);
        EXPECT_TRUE(ok) << statement.toStdString();
        return out;
    }
    QStringList listed(const AdvancedQueryFilter& f, const OperState& oper = OperState())
    {
        // Despite its name, where holds a complete select, which is why it can stand in a from
        // clause. The default OperState puts no department limit on the result.
        const AssetListStatement s = BuildAdvancedQuery(f, oper, t.dialect());
        EXPECT_FALSE(s.where.contains("order by", Qt::CaseInsensitive))
            << "the advanced statement has no order";
        return listed(s.where, s.params);
    }

    ScriptedHost host; // a failing statement would show up as a message
};

TEST_P(AdvancedAssetQueryTest, EachFieldMatchesItsOwnColumnFromTheStartOrAnywhere)
{
    // Row r4 tells the two apart: its value is "B" followed by the tag, so a search from the start
    // must miss it and a search anywhere must find it.
    enum Match { Begins, Contains };
    struct Case
    {
        AdvancedField field;
        const char* column;
        Match match;
    };
    const Case cases[] = {
        {AdvancedField::Code, "F_code", Begins},
        {AdvancedField::Name, "F_name", Contains},
        {AdvancedField::Type, "F_type", Contains},
        {AdvancedField::Spec, "F_spec", Contains},
        {AdvancedField::Factory, "F_factory", Begins},
        {AdvancedField::GBcode, "F_GBcode", Contains},
        {AdvancedField::Memo1, "F_memo1", Begins},
        {AdvancedField::UseDept, "F_useDept", Contains},
        {AdvancedField::UseState, "F_useState", Begins},
        {AdvancedField::User, "F_user", Contains},
        {AdvancedField::Address, "F_Address", Contains},
        {AdvancedField::Memo2, "F_memo2", Contains},
        {AdvancedField::ZF1, "F_ZF1", Contains},
        {AdvancedField::ZF2, "F_ZF2", Contains},
        {AdvancedField::ZF3, "F_ZF3", Contains},
        {AdvancedField::ZF4, "F_ZF4", Contains},
        {AdvancedField::ZF5, "F_ZF5", Contains},
        {AdvancedField::ZF6, "F_ZF6", Contains},
    };
    // Every column holds, per row, its own tag T, T + "0", T + "-x", "B" + T and NULL; the asset
    // code's tag is A1. A field searched in the wrong column finds nothing.
    auto tag
        = [](int i) { return i == 0 ? QString("A1") : QString::fromUtf8("甲%1").arg(i, 2, 10, QChar('0')); };
    const char* rows[] = {"r1", "r2", "r3", "r4", "r5"};
    for (int r = 0; r < 5; ++r) {
        // F_unit names the row here because F_code is itself one of the searched columns.
        QStringList columns = {"F_unit"}, holders = {":unit"};
        SqlParams values = {{"unit", rows[r]}};
        for (int i = 0; i < int(std::size(cases)); ++i) {
            // For i = 3, the F_spec column, the rows hold 甲03, 甲030, 甲03-x, B甲03 and NULL. Two
            // digits keep tag 1 from being the beginning of tag 10, which would let a wrong column
            // match.
            const QString v[] = {tag(i), tag(i) + "0", tag(i) + "-x", "B" + tag(i), QString()};
            columns << cases[i].column;
            holders << QString(":v%1").arg(i);
            values.insert(QString("v%1").arg(i), r == 4 ? QVariant() : QVariant(v[r]));
        }
        insert(columns.join(','), holders.join(','), values);
    }

    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.column);
        AdvancedQueryFilter f;
        // Listing every disposal state leaves the text condition as the only thing that can drop a
        // row.
        f.disposal = AdvancedQueryFilter::All;
        // The blanks around the tag must be trimmed by the builder, since no stored value contains
        // them.
        f.text(c.field) = " " + tag(i) + " ";
        const AssetListStatement s = BuildAdvancedQuery(f, OperState(), t.dialect());
        EXPECT_EQ(listed(s.where, s.params, "F_unit"),
            c.match == Begins ? QStringList({"r1", "r2", "r3"}) : QStringList({"r1", "r2", "r3", "r4"}));
        EXPECT_FALSE(s.where.contains(tag(i))) << "typed text never enters the statement";
        // Blanks alone count as no input. Row r5 proves that the condition is left out: even "like
        // '%'" is not true for NULL and would list four rows instead of five.
        f.text(c.field) = "  ";
        const AssetListStatement blank = BuildAdvancedQuery(f, OperState(), t.dialect());
        EXPECT_EQ(listed(blank.where, blank.params, "F_unit").size(), 5) << "a blank field adds nothing";
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(AdvancedAssetQueryTest, TypedTextIsMatchedLiterally)
{
    // L1 stores 300 characters and L2 only 299. Searching for 300 must find L1 alone, and adding
    // an "x" must find nothing, so text cut short on the way to the database would show up.
    const QString longText = QString(300, QChar(0x957F)); // 300 × "长"
    // Special characters are paired with look-alikes that a live wildcard would also match: 50%折扣
    // with 50折扣, a_b with axb, [x] with x. Codes follow the order of this list, from N1 to N9.
    const char* names[] = {"50%折扣", "50折扣", "a_b", "axb", "O'Brien 的椅子", "[x]", "x", "!注意", "注意"};
    int n = 0;
    for (const char* name : names)
        insert("F_code, F_name", ":c, :n", {{"c", QString("N%1").arg(++n)}, {"n", text(name)}});
    insert("F_code, F_name, F_memo2", ":c, :n, :m", {{"c", "L1"}, {"n", ""}, {"m", longText}});
    insert("F_code, F_memo2", ":c, :m", {{"c", "L2"}, {"m", longText.left(299)}});
    // The begins-with fields take % and _ literally too.
    const char* factories[] = {"50%厂", "50厂", "a_b厂", "axb厂"};
    n = 0;
    for (const char* factory : factories)
        insert("F_code, F_factory", ":c, :f", {{"c", QString("F%1").arg(++n)}, {"f", text(factory)}});

    struct Case
    {
        AdvancedField field;
        QString typed;
        QStringList codes;
    };
    // As a wildcard, "%" would list every named row, but taken literally it finds only N1. For the
    // factory field "%" and "_" find nothing, because no factory begins with them. The lower-case
    // "o'brien" also shows that case is ignored and that a quote does not end the statement.
    const Case cases[] = {
        {AdvancedField::Name, "%", {"N1"}},
        {AdvancedField::Name, "50%", {"N1"}},
        {AdvancedField::Name, "_", {"N3"}},
        {AdvancedField::Name, "o'brien", {"N5"}},
        {AdvancedField::Name, "[x]", {"N6"}},
        {AdvancedField::Name, "[", {"N6"}},
        {AdvancedField::Name, "!", {"N8"}},
        {AdvancedField::Name, text("椅"), {"N5"}},
        {AdvancedField::Code, "N1", {"N1"}},
        {AdvancedField::Factory, "50%", {"F1"}},
        {AdvancedField::Factory, "a_", {"F3"}},
        {AdvancedField::Factory, "%", {}},
        {AdvancedField::Factory, "_", {}},
        {AdvancedField::Memo2, longText, {"L1"}},
        {AdvancedField::Memo2, longText + "x", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.left(20).toStdString());
        AdvancedQueryFilter f;
        // The disposal state stays at its default, which must still list these rows although their
        // F_delFlag was never set.
        f.text(c.field) = c.typed;
        EXPECT_EQ(listed(f), c.codes);
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(AdvancedAssetQueryTest, TheRadioGroupChoosesTheDisposalState)
{
    insert("F_code, F_delFlag", ":c, :f", {{"c", "K0"}, {"f", 0}});
    // An asset whose flag was never set counts as in use. A plain comparison with 0 would lose it,
    // since NULL equals nothing.
    insert("F_code, F_delFlag", ":c, :f", {{"c", "KN"}, {"f", QVariant()}});
    insert("F_code, F_delFlag", ":c, :f", {{"c", "K1"}, {"f", 1}});
    struct Case
    {
        int disposal;
        QStringList codes;
    };
    const Case cases[] = {
        {AdvancedQueryFilter::All, {"K0", "K1", "KN"}},
        {AdvancedQueryFilter::InUse, {"K0", "KN"}},
        {AdvancedQueryFilter::Disposed, {"K1"}},
    };
    for (const Case& c : cases) {
        AdvancedQueryFilter f;
        f.disposal = c.disposal;
        EXPECT_EQ(listed(f), c.codes) << c.disposal;
    }
}

TEST_P(AdvancedAssetQueryTest, DateRangesCompareWholeDaysOnTheirOwnColumns)
{
    // The order must follow the values of AdvancedDate, because the loops below turn the index
    // into that enum with a cast.
    const char* columns[] = {"F_buildDate", "F_begDate", "F_RQ1", "F_RQ2", "F_RQ3"};
    // Each row carries its date in one date column only and its code names that column, so a
    // range on the wrong column lists the wrong codes.
    struct Row
    {
        const char* code;
        QVariant date;
    };
    // D3 lies late in the afternoon of the 15th and D4 at the start of the 16th. An upper bound of
    // midnight on the 15th would lose D3, and one that included the next midnight would add D4.
    const Row rows[] = {
        {"D0", QDate(1900, 8, 14)},
        {"D1", QDate(2024, 2, 29)},
        {"D2", QDate(2024, 3, 1)},
        {"D3", QDateTime(QDate(2024, 3, 15), QTime(17, 45))},
        {"D4", QDate(2024, 3, 16)},
        {"D5", QVariant()},
    };
    // Five columns times six rows give 30 assets. Code D3-2, for example, has its date in F_RQ1
    // and NULL in the other four date columns.
    for (int c = 0; c < 5; ++c) {
        for (const Row& r : rows) {
            QStringList names = {"F_code"}, holders = {":c"};
            SqlParams values = {{"c", QString("%1-%2").arg(r.code).arg(c)}};
            for (int k = 0; k < 5; ++k) {
                names << columns[k];
                holders << QString(":d%1").arg(k);
                values.insert(QString("d%1").arg(k), k == c ? r.date : QVariant());
            }
            insert(names.join(','), holders.join(','), values);
        }
    }

    struct Case
    {
        bool fromOn;
        const char* from;
        bool toOn;
        const char* to;
        QStringList rows;
    };
    // An end that is not marked keeps its date but must be ignored. The third case therefore goes
    // on past the 15th to D4, and the fourth reaches back to D0 although its unused start lies
    // after its end.
    const Case cases[] = {
        {true, "2024-03-01", true, "2024-03-15", {"D2", "D3"}},
        {true, "2024-03-15", true, "2024-03-15", {"D3"}},
        {true, "2024-03-01", false, "2024-03-15", {"D2", "D3", "D4"}},
        {false, "2024-03-01", true, "2024-02-29", {"D0", "D1"}},
    };
    for (int c = 0; c < 5; ++c) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(columns[c]) + " " + k.from + " " + k.to);
            AdvancedQueryFilter f;
            // range() returns a reference, so the assignment changes the filter itself. The values
            // are the range's check box, then a mark and a day for each end.
            AdvancedDateRange& r = f.range(AdvancedDate(c));
            r = {true, k.fromOn, day(k.from), k.toOn, day(k.to)};
            QStringList want;
            for (const QString& row : k.rows)
                want << QString("%1-%2").arg(row).arg(c);
            EXPECT_EQ(listed(f), want);
            EXPECT_FALSE(BuildAdvancedQuery(f, OperState(), t.dialect()).where.contains("2024"))
                << "dates are parameters";
        }
        AdvancedQueryFilter f;
        f.range(AdvancedDate(c)) = {true, false, day("2024-03-01"), false, day("2024-03-15")};
        // All 30 include the assets with NULL in this column, 25 from the other columns plus D5.
        // Any comparison on the date, however wide, would drop them.
        EXPECT_EQ(listed(f).size(), 30) << "a range with both ends unmarked adds nothing";
        f.range(AdvancedDate(c)) = {false, true, day("2024-03-01"), true, day("2024-03-15")};
        EXPECT_EQ(listed(f).size(), 30) << "an unchecked range adds nothing";
    }
}

TEST_P(AdvancedAssetQueryTest, TheDepartmentRestrictionAppliesToEveryQuery)
{
    const char* cards[][2] = {{"A1", "技术部"}, {"A2", "技术部二室"}, {"A3", "财务部"}, {"A4", nullptr}};
    for (const auto& c : cards)
        insert("F_code, F_useDept", ":c, :d", {{"c", c[0]}, {"d", c[1] ? QVariant(text(c[1])) : QVariant()}});
    OperState oper;
    // Flag 1 limits the list to the operator's own department by exact name: 技术部二室 begins with 技术部
    // but is not listed.
    oper.DeptFlag = 1;
    oper.OperDept = text("技术部");
    AdvancedQueryFilter f;
    EXPECT_EQ(listed(f, oper), QStringList({"A1"}));
    f.text(AdvancedField::UseDept) = text("财务");
    EXPECT_EQ(listed(f, oper), QStringList()) << "the drop-down cannot widen the restriction";
    oper.DeptFlag = 2;
    // Flag 2 takes a ready-made list of quoted names. It allows A2 and A3, and the filter on 财务,
    // still set from above, narrows that to A3. A4 has no department and appears under neither
    // flag.
    oper.DeptQX = text("'技术部二室','财务部'");
    EXPECT_EQ(listed(f, oper), QStringList({"A3"}));
}

// Builds on the advanced fixture for its insert helper and database, and adds the cards that the
// picker tests choose from. Its own statement helper is needed because the picker has a fixed
// order and a separate filter type.
class PickerQueryTest : public AdvancedAssetQueryTest
{
protected:
    void SetUp() override
    {
        AdvancedAssetQueryTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function. Without this check
        // the inserts below would run on a database that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        struct Card
        {
            const char* code;
            const char* type;
            const char* name;
            const char* spec;
            const char* dept;
            int disposed; // -1 NULL
        };
        // Inserted out of code order; the picker lists by code.
        const Card cards[] = {
            {"P3", "\\\\电子设备\\电脑\\笔记本", "笔记本电脑", "X1 Carbon", "技术部", -1},
            {"P1", "\\\\电子设备", "交换机", "24口_千兆", "技术部", 0},
            {"P2", "\\\\电子设备\\电脑", "台式电脑", "i5", "财务部", 0},
            {"P4", "\\\\家具", "电脑桌", nullptr, "财务部", 0},
            {"P5", nullptr, "无分类", "", "技术部", 0},
            {"P0", "\\\\电子设备\\电脑", "报废电脑", "i3", "技术部", 1},
            {"P6", "\\\\电子设备\\电脑配件", "鼠标", "M1", "技术部", 0},
        };
        for (const Card& c : cards) {
            // A null pointer is stored as NULL while "" stays an empty text, so P4 and P5 cover
            // both kinds of missing specification.
            auto opt = [](const char* s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(); };
            insert("F_code, F_type, F_name, F_spec, F_useDept, F_delFlag", ":c, :t, :n, :s, :d, :f",
                {{"c", c.code}, {"t", opt(c.type)}, {"n", opt(c.name)}, {"s", opt(c.spec)},
                    {"d", opt(c.dept)}, {"f", c.disposed < 0 ? QVariant() : QVariant(c.disposed)}});
        }
    }
    // Codes in the picker's own order.
    QStringList picked(const PickerFilter& f, const OperState& oper = OperState())
    {
        // where carries no order, so the helper repeats the one that sql() appends. The endsWith
        // check in the first test keeps the two in step.
        const PickerStatement s = BuildPickerQuery(f, oper, t.dialect());
        bool ok = false;
        const QStringList out = t.dm().ComboItems(
            "select F_code from (" + s.where + ") x order by F_code, F_type", s.params, &ok);
        EXPECT_TRUE(ok);
        return out;
    }
};

TEST_P(PickerQueryTest, ListsNothingBeforeANodeAndTheSubtreeAfter)
{
    PickerFilter f;
    f.code = "P";
    // Without a chosen node there is no statement at all, even though a code was typed.
    EXPECT_TRUE(BuildPickerQuery(f, OperState(), t.dialect()).isEmpty());
    EXPECT_TRUE(BuildPickerQuery(f, OperState(), t.dialect()).sql().isEmpty());

    f = PickerFilter();
    // A default filter stands on the root. P5 has no category and is still listed, P3 counts as in
    // use with its NULL flag, and only the disposed P0 is missing.
    f.nodeSelected = true;
    EXPECT_EQ(picked(f), QStringList({"P1", "P2", "P3", "P4", "P5", "P6"}))
        << "root: every category, never disposed";
    EXPECT_TRUE(BuildPickerQuery(f, OperState(), t.dialect()).sql().endsWith("order by F_code, F_type"));

    struct Case
    {
        const char* path; // nullptr: the root
        const char* code;
        const char* name;
        const char* spec;
        QStringList codes;
    };
    // Path and text conditions must both hold: 电脑 as a name finds P2, P3 and P4 from the root but
    // only P2 and P3 under 电子设备. The code is matched from its start, so "2" finds nothing although
    // P2 contains it, while " p " is trimmed and ignores case. The "_" is literal and finds only
    // the specification 24口_千兆.
    const Case cases[] = {
        {"\\\\电子设备", "", "", "", {"P1", "P2", "P3", "P6"}},
        {"\\\\电子设备\\电脑", "", "", "", {"P2", "P3"}}, // not the look-alike 电脑配件
        {"\\\\电子设备\\电脑\\笔记本", "", "", "", {"P3"}},
        {nullptr, " p ", "", "", {"P1", "P2", "P3", "P4", "P5", "P6"}},
        {nullptr, "", "电脑", "", {"P2", "P3", "P4"}},
        {"\\\\电子设备", "", "电脑", "", {"P2", "P3"}},
        {nullptr, "", "", "_", {"P1"}},
        {nullptr, "", "", "x1 c", {"P3"}},
        {nullptr, "2", "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path ? c.path : "root") + "|" + c.code + "|" + c.name + "|" + c.spec);
        PickerFilter k;
        k.nodeSelected = true;
        k.root = !c.path;
        k.path = c.path ? text(c.path) : QString();
        k.code = text(c.code);
        k.name = text(c.name);
        k.spec = text(c.spec);
        EXPECT_EQ(picked(k), c.codes);
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(PickerQueryTest, ListsOnlyTheOperatorsDepartments)
{
    OperState oper;
    oper.DeptFlag = 1;
    oper.OperDept = text("财务部");
    PickerFilter f;
    f.nodeSelected = true;
    EXPECT_EQ(picked(f, oper), QStringList({"P2", "P4"}));
    oper.DeptFlag = 2;
    oper.DeptQX = text("'技术部'");
    // Node, department and disposal limits combine here: of the assets at or below 电脑, P2 belongs
    // to 财务部 and P0 is disposed, which leaves P3.
    f.root = false;
    f.path = text("\\\\电子设备\\电脑");
    EXPECT_EQ(picked(f, oper), QStringList({"P3"}));
}

QX_INSTANTIATE_ENGINES(AdvancedAssetQueryTest);
// The derived fixture forms a suite of its own, so it needs its own instantiation; the base tests
// are not repeated for it.
QX_INSTANTIATE_ENGINES(PickerQueryTest);
