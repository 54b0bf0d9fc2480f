/*
 * Checks the rules for saving operators and changing passwords, and the department picker that
 * builds the restriction list. Most checks come in pairs: the returned result or message tells
 * what the caller sees, and a query on OperList tells what was stored. Passwords are kept as
 * hashes, so a test either verifies a plain text against the stored value or compares two stored
 * values to show that nothing was rewritten. Within a test the steps build on each other, since
 * later saves and changes work on the row that the first save made.
 */
#include "OperatorAdmin.h"
#include "PasswordHash.h"
#include "ScriptedHost.h"
#include "TDLGselectDeptSTR.h"
#include "TestDb.h"
#include "TfrmModPass.h"

#include <QListWidget>
#include <gtest/gtest.h>

using OperatorAdmin::Record;
using OperatorAdmin::SaveResult;

class OperatorAdminTest : public DbTest
{
protected:
    // The name is bound as a parameter, so a name with a quote in it, such as the one in the first
    // test, can be looked up like any other.
    QString storedPassword(const QString& name)
    {
        return t.dm().QueryString("select F_PassWord from OperList where F_Name = :n", {{"n", name}});
    }
    ScriptedHost host;
};

TEST_P(OperatorAdminTest, SavingChecksNamePasswordAndDuplicates)
{
    DataServices& dm = t.dm();
    Record r;
    r.name = "  ";
    EXPECT_EQ(OperatorAdmin::Save(dm, r, "", false, {}), SaveResult::EmptyName);
    // The quote and the percent sign would break or widen a statement that had the name pasted
    // into its text.
    r.name = QStringLiteral("王'五 100%");
    // The trailing blank is part of the password: "pw" is refused as the repetition, and "pw " is
    // what verifies afterwards.
    r.password = "pw ";
    EXPECT_EQ(OperatorAdmin::Save(dm, r, "pw", false, {}), SaveResult::PasswordMismatch)
        << "exact comparison";
    // Unlike the password, the department loses its outer blanks when it is stored.
    r.dept = QStringLiteral(" 财务部 ");
    EXPECT_EQ(OperatorAdmin::Save(dm, r, "pw ", false, {QStringLiteral("新增"), QStringLiteral("修改")}),
        SaveResult::Saved);
    EXPECT_TRUE(PasswordHash::verify(storedPassword(r.name), "pw "));
    EXPECT_EQ(dm.QueryString("select F_dept from OperList where F_Name = :n", {{"n", r.name}}),
        QStringLiteral("财务部"));
    EXPECT_EQ(
        OperatorAdmin::Grants(dm, r.name), QStringList({QStringLiteral("新增"), QStringLiteral("修改")}));

    Record other;
    other.name = QStringLiteral("ADMIN");
    EXPECT_EQ(OperatorAdmin::Save(dm, other, "", false, {}), SaveResult::Duplicate)
        << "names that differ only in letter case are the same operator";
    EXPECT_EQ(host.texts(),
        QStringList({QStringLiteral("操作员名称不能为空！"), QStringLiteral("验正码不正确，请重新确认输入！"),
            QStringLiteral("操作员名称重复，请重新输入！")}));
}

TEST_P(OperatorAdminTest, EditingKeepsThePasswordAndReplacesRightsAndRestriction)
{
    DataServices& dm = t.dm();
    Record r;
    r.name = "clerk";
    r.password = "old";
    r.deptFlag = 2;
    r.deptQX = QStringLiteral("'财务部'");
    ASSERT_EQ(OperatorAdmin::Save(dm, r, "old", false, {QStringLiteral("新增")}), SaveResult::Saved);
    // An edit needs the id of the stored row, because the name itself may be what changes, as in
    // the last step of this test.
    r.id = dm.QueryInt("select F_ID from OperList where F_Name = 'clerk'");
    const QString before = storedPassword("clerk");

    // deptQX still holds its list here, so the empty value read back below can come only from the
    // change of mode.
    r.password.clear();
    r.deptFlag = 1;
    ASSERT_EQ(OperatorAdmin::Save(dm, r, "", true, {}), SaveResult::Saved);
    EXPECT_EQ(storedPassword("clerk"), before) << "both password fields empty keep the stored password";
    EXPECT_EQ(dm.QueryString("select F_deptQX from OperList where F_Name = 'clerk'"), "")
        << "a mode other than 2 clears the list";
    EXPECT_TRUE(OperatorAdmin::Grants(dm, "clerk").isEmpty());

    // Renaming to the same name in another letter case is not a duplicate of itself.
    r.name = "Clerk";
    EXPECT_EQ(OperatorAdmin::Save(dm, r, "", true, {}), SaveResult::Saved);
}

TEST_P(OperatorAdminTest, AnEmptyListInModeTwoIsSavedOnlyWhenConfirmed)
{
    Record r;
    r.name = "blind";
    r.deptFlag = 2;
    // A separator with blanks around it names no department, so this text counts as an empty list.
    r.deptQX = " , ";
    // The answers are used up in order: the first save meets No and writes no row, the second
    // meets Yes and goes through.
    host.answers = {MessNo, MessYes};
    EXPECT_EQ(OperatorAdmin::Save(t.dm(), r, "", false, {}), SaveResult::Declined);
    EXPECT_EQ(t.dm().QueryInt("select count(*) from OperList where F_Name = 'blind'"), 0);
    EXPECT_EQ(OperatorAdmin::Save(t.dm(), r, "", false, {}), SaveResult::Saved);
}

TEST_P(OperatorAdminTest, PasswordChangeRules)
{
    DataServices& dm = t.dm();
    Record r;
    r.name = "clerk";
    r.password = "old";
    ASSERT_EQ(OperatorAdmin::Save(dm, r, "old", false, {}), SaveResult::Saved);
    // Comparing this value after the two refused changes shows that neither of them rewrote the
    // password.
    const QString before = storedPassword("clerk");
    using OperatorAdmin::PasswordChange;
    auto change = [&dm](const char* old, const char* typed, const char* repeated) {
        return OperatorAdmin::ChangePassword(dm, "clerk", old, typed, repeated);
    };

    EXPECT_EQ(change("Old", "n", "n"), PasswordChange::WrongOldPassword);
    EXPECT_EQ(
        host.messages.last(), qMakePair(QStringLiteral("旧口令输入错误，不能更改！"), int(MessWarning)));
    EXPECT_EQ(change("old", "new", "newer"), PasswordChange::Mismatch);
    EXPECT_EQ(host.messages.last(), qMakePair(QStringLiteral("新口令错误，不能更改！"), int(MessInfo)));
    EXPECT_EQ(storedPassword("clerk"), before);

    // A trailing blank missing in the repetition is accepted, and stored with the blank.
    EXPECT_EQ(change("old", "new ", "new"), PasswordChange::Changed);
    EXPECT_EQ(host.messages.last().first, QStringLiteral("更改口令成功！"));
    EXPECT_TRUE(PasswordHash::verify(storedPassword("clerk"), "new "));
    EXPECT_FALSE(PasswordHash::verify(storedPassword("clerk"), "new"));
    // The old password must now be given with its blank, and an empty new password is allowed.
    EXPECT_EQ(change("new ", "", ""), PasswordChange::Changed);
    EXPECT_TRUE(PasswordHash::verify(storedPassword("clerk"), ""));
    EXPECT_EQ(OperatorAdmin::ChangePassword(dm, "ghost", "", "", ""), PasswordChange::Failed)
        << "no row, nothing happens";
}

TEST_P(OperatorAdminTest, DepartmentPickerTicksAndWritesTheList)
{
    DataServices& dm = t.dm();
    // This part has to run before the inserts below, as it needs a database without departments.
    TDLGselectDeptSTR empty;
    EXPECT_FALSE(empty.load(dm, "x"));
    EXPECT_EQ(SelectDeptString(dm, "'x'"), "'x'") << "no departments: the text stays";
    EXPECT_EQ(host.texts().last(), QStringLiteral("没有项目选择！"));

    // The picker lists the departments in the order they are inserted here, so items 1 and 3,
    // unticked further down, are "B" and "AB".
    for (const char* d : {"A", "B", "C", "AB"})
        ASSERT_TRUE(dm.ExecSql("insert into t_code (F_name, F_type) values (:d, 'usedept')", {{"d", d}}));
    TDLGselectDeptSTR dlg;
    // The names are parted by a full-width comma, which load() has to cope with. "A" and "B" are
    // not listed themselves, but both occur inside 'AB', so all four boxes start ticked.
    ASSERT_TRUE(dlg.load(dm, QStringLiteral("'AB'，'C'")));
    QStringList ticked;
    for (int i = 0; i < dlg.clbItemList->count(); ++i)
        if (dlg.clbItemList->item(i)->checkState() == Qt::Checked)
            ticked << dlg.clbItemList->item(i)->text();
    EXPECT_EQ(ticked, QStringList({"A", "B", "C", "AB"})) << "a name inside a listed name is ticked too";
    dlg.clbItemList->item(1)->setCheckState(Qt::Unchecked);
    dlg.clbItemList->item(3)->setCheckState(Qt::Unchecked);
    // The text is built anew from the ticked items, with quotes and a plain comma, whatever
    // separator the loaded text had.
    EXPECT_EQ(dlg.resultText(), "'A','C'");
    for (int i = 0; i < dlg.clbItemList->count(); ++i)
        dlg.clbItemList->item(i)->setCheckState(Qt::Unchecked);
    // With nothing ticked the result is an empty text, not a pair of quotes.
    EXPECT_EQ(dlg.resultText(), "");
}

QX_INSTANTIATE_ENGINES(OperatorAdminTest);
