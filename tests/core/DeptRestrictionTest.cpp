/*
 * Checks how an operator's department restriction is read from text, turned into SQL and offered
 * in a picker. ParseList is tested alone, without a database. The other tests set the mode in
 * DeptFlag: 0 restricts nothing, 1 uses the operator's own department in OperDept, 2 the list in
 * DeptQX. The SQL from Condition is appended to a query that already has a where clause, and its
 * params are bound with it.
 */
#include "DeptRestriction.h"
#include "OperState.h"
#include "TestDb.h"

#include <gtest/gtest.h>

TEST(DeptRestriction, ReadsListsTheWayAPersonMeansThem)
{
    struct Case
    {
        const char* text;
        QStringList names;
    };
    // A separator inside quotes belongs to the name. A quote within a quoted name stays part of it
    // when no separator follows, as in 'O'Neil', and a doubled one counts once. A quote that is
    // never closed runs to the end; empty entries and repeats are dropped.
    const Case cases[] = {
        {"'财务部','技术部'", {"财务部", "技术部"}},
        {"财务部，技术部", {"财务部", "技术部"}},
        {" '财务部' , 技术部 ,", {"财务部", "技术部"}},
        {"财务部、技术部；仓库", {"财务部", "技术部", "仓库"}},
        {"'财务部,北京',技术部", {"财务部,北京", "技术部"}},
        {"“财务部”,‘技术部’", {"财务部", "技术部"}},
        {"'财务部,技术部'", {"财务部,技术部"}},
        {"'财务部", {"财务部"}},
        {"'O''Brien'", {"O'Brien"}},
        {"'O'Neil','B'", {"O'Neil", "B"}},
        {"", {}},
        {" , ,, ", {}},
        {"A,A", {"A"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeptRestriction::ParseList(QString::fromUtf8(c.text)), c.names) << c.text;
}

class DeptRestrictionTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        DataServices& dm = t.dm();
        // Counts on across the departments, two assets each: A0 and A1 are in 技术部, A2 and A3 in
        // 技术部二室, A4 and A5 in 财务部, A6 and A7 in O'Neil 100%, and A8 and A9 have NULL.
        int i = 0;
        // "技术部" is contained in "技术部二室"; quotes and percent signs are plain text.
        for (const QString& dept : {QStringLiteral("技术部"), QStringLiteral("技术部二室"),
                 QStringLiteral("财务部"), QStringLiteral("O'Neil 100%"), QString()}) {
            for (int k = 0; k < 2; ++k) {
                ASSERT_TRUE(dm.ExecSql("insert into t_assets (F_code, F_useDept) values (:c, :d)",
                    {{"c", QString("A%1").arg(i++)}, {"d", dept.isEmpty() ? QVariant() : dept}}));
            }
            // The NULL department gets no entry in t_code, which leaves four names for the picker.
            if (!dept.isEmpty()) {
                ASSERT_TRUE(
                    dm.ExecSql("insert into t_code (F_name, F_type) values (:d, 'usedept')", {{"d", dept}}));
            }
        }
    }

    // select has to end inside a where clause, because the condition and then the order by are
    // simply added to it.
    QStringList listed(const OperState& s, const QString& select = "select F_code from t_assets where (1=1)")
    {
        const SqlCondition c = DeptRestriction::Condition(s);
        return t.dm().ComboItems(select + c.sql + " order by F_code", c.params);
    }
};

TEST_P(DeptRestrictionTest, EachModeListsExactlyItsDepartments)
{
    OperState s;
    EXPECT_EQ(listed(s).size(), 10) << "mode 0 adds no condition";

    s.DeptFlag = 1;
    s.OperDept = QStringLiteral("技术部");
    EXPECT_EQ(listed(s), QStringList({"A0", "A1"})) << "not the department whose name contains it";
    s.OperDept = QString();
    EXPECT_EQ(listed(s), QStringList({"A8", "A9"})) << "an empty own department matches NULL";

    s.DeptFlag = 2;
    s.DeptQX = QStringLiteral("'技术部二室','O''Neil 100%'");
    EXPECT_EQ(listed(s), QStringList({"A2", "A3", "A6", "A7"})) << "quotes, percent signs are plain text";
    s.DeptQX = QStringLiteral("'技术部二室','O'Neil 100%'");
    EXPECT_EQ(listed(s), QStringList({"A2", "A3", "A6", "A7"}))
        << "as the picker writes a name with an apostrophe";
    s.DeptQX = QStringLiteral("财务部，技术部二室");
    EXPECT_EQ(listed(s), QStringList({"A2", "A3", "A4", "A5"}));
    s.DeptQX = QString();
    EXPECT_TRUE(listed(s).isEmpty()) << "an empty list shows no assets";
}

TEST_P(DeptRestrictionTest, TheAliasedFormServesJoinedQueries)
{
    OperState s;
    s.DeptFlag = 2;
    s.DeptQX = QStringLiteral("'财务部'");
    // The caller names the column with its alias, as a bare F_useDept would be ambiguous once a
    // joined table has one too.
    const SqlCondition c = DeptRestriction::Condition(s, QStringLiteral("t.F_useDept"));
    EXPECT_EQ(t.dm().ComboItems(
                  "select t.F_code from t_assets t where (1=1)" + c.sql + " order by t.F_code", c.params),
        QStringList({"A4", "A5"}));
}

TEST_P(DeptRestrictionTest, DepartmentPickerFollowsTheMode)
{
    OperState s;
    DeptRestriction::Picker p = DeptRestriction::DeptPicker(t.dm(), s);
    EXPECT_EQ(p.items.size(), 4);
    EXPECT_TRUE(p.enabled);

    s.DeptFlag = 1;
    s.OperDept = QStringLiteral("财务部");
    p = DeptRestriction::DeptPicker(t.dm(), s);
    // In mode 1 there is nothing to choose: the own department is shown as fixed text and the
    // picker is disabled.
    EXPECT_TRUE(p.items.isEmpty());
    EXPECT_EQ(p.text, QStringLiteral("财务部"));
    EXPECT_FALSE(p.enabled);

    s.DeptFlag = 2;
    s.DeptQX = QStringLiteral("'技术部','仓库'");
    p = DeptRestriction::DeptPicker(t.dm(), s);
    // 仓库 is allowed by the list but has no entry in t_code, so it isn't offered.
    EXPECT_EQ(p.items, QStringList {QStringLiteral("技术部")});
    EXPECT_TRUE(p.enabled);
}

QX_INSTANTIATE_ENGINES(DeptRestrictionTest);
