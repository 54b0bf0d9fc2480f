/*
 * Runs the disposal of assets and the history of disposed ones against a test database, on each
 * engine the last line instantiates. SetUp stores six rows; disposed() and listed() run the
 * history query and the register's list and return codes, so a test can watch an asset move from
 * one to the other. DisposeAsset takes a RowRef, the row's id with the version seen, which
 * current() must read before the call and again after every change of the row. What the operator
 * would be told is collected by the ScriptedHost member.
 */
#include "AssetDisposal.h"
#include "AssetCard.h"
#include "AssetListQuery.h"
#include "DateText.h"
#include "OperState.h"
#include "ScriptedHost.h"
#include "SqlValue.h"
#include "TestDb.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

struct Asset
{
    const char* code;
    const char* name;
    const char* type; // nullptr: NULL
    const char* dept; // nullptr: NULL
    int disposed; // -1: NULL
    // Stored as text, with or without a time of day; nullptr becomes NULL.
    const char* delDate;
};

} // namespace

class AssetDisposalTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A fatal failure or a skip in the base SetUp only leaves that function, so it has to be
        // asked for here; otherwise the inserts would run without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The rows come in near-pairs: 办公设备类 and 财务部二 begin like another row's category and
        // department, the codes B2% and C_3 hold LIKE wildcards, and C_3 was disposed of in the
        // afternoon. Changing a value can empty a case below of its meaning.
        const Asset assets[] = {
            {"A1", "笔记本电脑", R"(\\办公设备)", "财务部", 1, "2024-01-10"},
            {"B2%", "50%硬盘", R"(\\办公设备\存储)", "财务部", 1, "2024-02-20"},
            {"C_3", "O'Brien 的椅子", R"(\\办公设备类)", "财务部二", 1, "2024-03-31 15:30:00"},
            {"D4", "打印机", nullptr, nullptr, 1, "2023-12-31"},
            {"E5", "在用硬盘", R"(\\办公设备)", "财务部", 0, nullptr},
            {"F6", "在用电脑", R"(\\办公设备)", "财务部", -1, nullptr},
        };
        // An invalid QVariant is bound as NULL, which keeps a missing type or department apart
        // from an empty text.
        auto value = [](const char* s) { return s ? QVariant(text(s)) : QVariant(); };
        for (const Asset& a : assets)
            ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code, F_name, F_type, F_useDept, F_delFlag, "
                                       "F_delDate) values (:c, :n, :t, :d, :f, :dd)",
                {{"c", text(a.code)}, {"n", text(a.name)}, {"t", value(a.type)}, {"d", value(a.dept)},
                    {"f", a.disposed < 0 ? QVariant() : QVariant(a.disposed)}, {"dd", value(a.delDate)}}));
    }

    // The codes keep the order in which the statement delivers them, so comparing lists also
    // checks the sorting. A statement that fails is reported here and gives an empty list.
    QStringList disposed(const DisposedAssetFilter& f, const OperState& oper = OperState())
    {
        const SqlStatement s = BuildDisposedAssets(f, oper, t.dialect());
        QSqlQuery q(t.db());
        QStringList codes;
        EXPECT_TRUE(t.dm().run(q, s.sql, s.params)) << t.dm().lastError().toStdString();
        while (q.next())
            codes << q.record().value("F_code").toString();
        return codes;
    }

    // Wrapping the list's statement in a subquery picks out the code column whatever else it
    // selects. The default filter leaves disposed assets out.
    QStringList listed()
    {
        const AssetListStatement s = BuildAssetList(AssetListFilter(), OperState(), t.dialect());
        return t.dm().ComboItems("select F_code from (" + s.sql() + ") x", s.params);
    }

    int id(const QString& code)
    {
        return t.dm().QueryInt("select F_ID from t_assets where F_code = :c", {{"c", code}});
    }
    // Pairs the id with the version as it stands now. Any later write that raises F_rowver makes
    // the pair stale, which the tests use on purpose.
    RowRef current(const QString& code)
    {
        return RowRef {
            id(code), t.dm().QueryInt("select F_rowver from t_assets where F_code = :c", {{"c", code}})};
    }
    // An unknown code gives an empty record, whose values are all invalid QVariants.
    QSqlRecord row(const QString& code)
    {
        QSqlQuery q(t.db());
        EXPECT_TRUE(t.dm().run(q, "select * from t_assets where F_code = :c", {{"c", code}}));
        return q.next() ? q.record() : QSqlRecord();
    }

    // It is not passed to DisposeAsset, yet receives its messages. As a fixture member it starts
    // empty in each test.
    ScriptedHost host;
};

// D4 has neither type nor department, so it also shows that a condition left unset must not drop
// rows with NULL in its column.
TEST_P(AssetDisposalTest, WithoutConditionsEveryDisposedAssetIsListedByCode)
{
    EXPECT_EQ(disposed({}), QStringList({"A1", "B2%", "C_3", "D4"})) << "kept assets (0 or NULL) left out";
}

TEST_P(AssetDisposalTest, EachConditionNarrowsTheHistoryAsTheOperatorMeansIt)
{
    struct Case
    {
        const char* what;
        DisposedAssetFilter filter;
        QStringList codes;
    };
    // The braces fill the filter by position: dates, type, department, code, name. The last four
    // are all text, so reordering the members would still compile and test the wrong condition.
    auto codeIs = [](const char* s) { return DisposedAssetFilter {{}, {}, {}, text(s), {}}; };
    auto nameIs = [](const char* s) { return DisposedAssetFilter {{}, {}, {}, {}, text(s)}; };
    auto deptIs = [](const char* s) { return DisposedAssetFilter {{}, {}, text(s), {}, {}}; };
    auto typeIs = [](const char* s) { return DisposedAssetFilter {{}, text(s), {}, {}, {}}; };
    // Both dates are passed even when an end is off, so that only the flag can decide whether a
    // date counts.
    auto dates = [](bool fromOn, QDate from, bool toOn, QDate to) {
        return DisposedAssetFilter {{fromOn, from, toOn, to}, {}, {}, {}, {}};
    };
    const QDate jan(2024, 1, 10), feb(2024, 2, 1), mar(2024, 3, 31);
    // Both date ends are inclusive. C_3 is stored as 2024-03-31 15:30:00, so a to-date of 31 March
    // must reach to the end of that day; comparing with the bare date would lose it. From 10
    // January to 1 February only A1 remains, disposed of on the first day itself.
    const Case cases[] = {
        {"code substring, trimmed, any case", codeIs(" a "), {"A1"}},
        {"% in a code is a percent sign", codeIs("%"), {"B2%"}},
        {"_ in a code is an underscore", codeIs("_"), {"C_3"}},
        {"blank code sets no condition", codeIs("   "), {"A1", "B2%", "C_3", "D4"}},
        {"name substring", nameIs("电脑"), {"A1"}},
        {"a quote is plain text", nameIs("o'brien"), {"C_3"}},
        {"50% finds 50% only", nameIs("50%"), {"B2%"}},
        {"the department itself, not one whose name begins alike", deptIs("财务部"), {"A1", "B2%"}},
        {"the department as chosen, outer blanks dropped", deptIs(" 财务部二 "), {"C_3"}},
        {"a category and what lies below it", typeIs(R"(\\办公设备)"), {"A1", "B2%"}},
        {"not the sibling whose name begins alike", typeIs(R"(\\办公设备类)"), {"C_3"}},
        {"from-date only", dates(true, feb, false, jan), {"B2%", "C_3"}},
        {"to-date only, the to-day whole", dates(false, feb, true, mar), {"A1", "B2%", "C_3", "D4"}},
        {"to-date only", dates(false, feb, true, jan), {"A1", "D4"}},
        {"both ends", dates(true, jan, true, feb), {"A1"}},
        {"unticked ends set nothing", dates(false, mar, false, jan), {"A1", "B2%", "C_3", "D4"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(disposed(c.filter), c.codes) << c.what;
}

TEST_P(AssetDisposalTest, TheOperatorsDepartmentsLimitTheHistoryAndTypedTextStaysOutOfTheStatement)
{
    // DeptFlag 1 limits the history to the one department in OperDept, while 2 takes DeptQX, a
    // list whose names already carry their quotes.
    OperState own;
    own.DeptFlag = 1;
    own.OperDept = text("财务部二");
    EXPECT_EQ(disposed({}, own), QStringList({"C_3"}));
    OperState listed;
    listed.DeptFlag = 2;
    listed.DeptQX = text("'财务部'");
    DisposedAssetFilter f;
    f.name = text("硬盘");
    EXPECT_EQ(disposed(f, listed), QStringList({"B2%"}));

    // Every typed text contains 'x, so one search of the SQL finds whichever was pasted in instead
    // of bound; 2024 does the same for the dates.
    f = {{true, QDate(2024, 1, 1), true, QDate(2024, 12, 31)}, text("类'x"), text("部'x"), text("码'x"),
        text("名'x")};
    const SqlStatement s = BuildDisposedAssets(f, listed, t.dialect());
    EXPECT_FALSE(s.sql.contains(text("'x")) || s.sql.contains(text("财务部")) || s.sql.contains("2024"))
        << s.sql.toStdString();
    // No row can match, so what counts is the expectation inside disposed() that the statement
    // runs.
    EXPECT_TRUE(disposed(f, listed).isEmpty()) << "the statement runs with every condition at once";
}

TEST_P(AssetDisposalTest, DisposingWritesTheFourColumnsAndAdvancesTheVersion)
{
    struct Case
    {
        const char* code;
        const char* type;
        const char* storedType;
        const char* reason;
    };
    // F6 starts with a NULL flag, E5 with 0; both must be disposable. The kind loses its outer
    // blanks, while the reason keeps its blanks and line break.
    const Case cases[] = {
        {"E5", " 报废 ", "报废", "  损坏无法修复 \n"},
        {"F6", "   ", "", ""},
    };
    for (const Case& c : cases) {
        // Read before the disposal, because the version expected afterwards is this one plus 1.
        const RowRef seen = current(text(c.code));
        ASSERT_EQ(AssetDisposal::DisposeAsset(t.dm(), seen, QDate(2024, 5, 6), text(c.type), text(c.reason)),
            AssetDisposal::Outcome::Disposed);
        const QSqlRecord r = row(text(c.code));
        EXPECT_TRUE(SqlValue::toBool(r.value("F_delFlag"))) << c.code;
        EXPECT_EQ(DateText::Text(r.value("F_delDate")), "2024-05-06");
        EXPECT_EQ(SqlValue::text(r.value("F_delType")), text(c.storedType)) << "the kind trimmed";
        // A null QString equals an empty one, so the comparison above cannot tell NULL from an
        // empty text.
        EXPECT_FALSE(r.value("F_delType").isNull()) << "an empty kind is stored empty";
        EXPECT_EQ(SqlValue::text(r.value("F_delReason")), text(c.reason)) << "the reason as typed";
        EXPECT_EQ(SqlValue::toInt(r.value("F_rowver")), seen.version + 1);
        EXPECT_EQ(SqlValue::text(r.value("F_type")), text(R"(\\办公设备)")) << "nothing else touched";
    }
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(listed(), QStringList()) << "both gone from the register's list";
    // Four from SetUp and the two just disposed of.
    EXPECT_EQ(disposed({}).size(), 6);
}

TEST_P(AssetDisposalTest, ARowChangedOrDeletedMeanwhileIsLeftAloneAndTheOperatorTold)
{
    const RowRef seen = current("E5");
    // Stands for another operator's save: it raises F_rowver, so the version in seen no longer
    // matches.
    ASSERT_TRUE(t.dm().ExecSql(
        "update t_assets set F_name = 'other', F_rowver = F_rowver + 1 where F_ID = :i", {{"i", seen.id}}));
    EXPECT_EQ(AssetDisposal::DisposeAsset(t.dm(), seen, QDate(2024, 5, 6), "x", "y"),
        AssetDisposal::Outcome::Changed);
    EXPECT_FALSE(SqlValue::toBool(row("E5").value("F_delFlag")));
    EXPECT_TRUE(row("E5").value("F_delType").isNull());

    // Taken before the delete, since afterwards there is no row to read the id from.
    const RowRef gone = current("F6");
    ASSERT_TRUE(t.dm().DeleteById("t_assets", gone.id));
    EXPECT_EQ(
        AssetDisposal::DisposeAsset(t.dm(), gone, QDate(2024, 5, 6), "x", "y"), AssetDisposal::Outcome::Gone);
    // One message for each refused call, in call order.
    EXPECT_EQ(host.texts(),
        QStringList({text("该记录已被其他操作员修改，请重新打开后再保存。"),
            text("该记录已被其他操作员删除，无法保存。")}));
}

TEST_P(AssetDisposalTest, ADatabaseFailureWritesNothingAndIsReported)
{
    QSqlQuery q(t.db());
    // The trigger fires only on updates that set F_delFlag, so reads and the SetUp rows are
    // unaffected. PostgreSQL needs a function for the trigger to call, where SQLite takes the
    // statement inline.
    if (t.engine() == Engine::SQLite) {
        ASSERT_TRUE(q.exec("create trigger no_del before update of F_delFlag on t_assets "
                           "begin select raise(abort, 'refused'); end"));
    } else {
        ASSERT_TRUE(q.exec("create function no_del() returns trigger language plpgsql as "
                           "$$ begin raise exception 'refused'; end $$"));
        ASSERT_TRUE(q.exec("create trigger no_del before update of F_delFlag on t_assets "
                           "for each row execute function no_del()"));
    }
    EXPECT_EQ(AssetDisposal::DisposeAsset(t.dm(), current("E5"), QDate(2024, 5, 6), "x", "y"),
        AssetDisposal::Outcome::Failed);
    EXPECT_EQ(host.texts(), QStringList({text("保存失败，请检测数据库连接！")}));
    // PostgreSQL refuses further statements in a failed transaction until it is rolled back, so
    // these reads also show that the connection is still usable.
    EXPECT_EQ(listed(), QStringList({"E5", "F6"}));
    EXPECT_TRUE(row("E5").value("F_delType").isNull());
}

TEST_P(AssetDisposalTest, ClearingTheCardsDisposedBoxBringsTheAssetBack)
{
    ASSERT_EQ(AssetDisposal::DisposeAsset(t.dm(), current("E5"), QDate(2024, 5, 6), text("报废"), "r"),
        AssetDisposal::Outcome::Disposed);
    ASSERT_EQ(listed(), QStringList({"F6"}));

    const QDate today(2024, 6, 1);
    AssetCard card = LoadAssetCard(row("E5"), today);
    EXPECT_TRUE(card.delFlag);
    card.delFlag = false;
    card.useYears = 5; // the test's rows were stored without
    // The disposal raised the version, so the reference is read anew; one taken before it would be
    // stale.
    const AssetSaveResult r = SaveAssetCard(t.dm(), card, current("E5"), "clerk", today);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(listed(), QStringList({"E5", "F6"}));
    EXPECT_FALSE(disposed({}).contains("E5"));
    // The kind is still filled in although the asset is back in the list, so only F_delFlag tells
    // whether an asset is disposed of.
    EXPECT_EQ(SqlValue::text(row("E5").value("F_delType")), text("报废"))
        << "the disposal details stay stored";
}

QX_INSTANTIATE_ENGINES(AssetDisposalTest);
