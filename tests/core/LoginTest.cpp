#include "DataServices.h"
#include "IniFile.h"
#include "LoginCheck.h"
#include "OperState.h"
#include "PasswordHash.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QDir>
#include <gtest/gtest.h>

class LoginTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or failed assertion in the base SetUp() returns from that function only, so it
        // must be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The name holds a blank, a quote and a percent sign, so it is found only if it reaches
        // the database as a plain value.
        ASSERT_TRUE(
            t.dm().ExecSql("insert into OperList (F_Name, F_PassWord, F_Flag, F_dept, F_deptFlag, F_deptQX) "
                           "values (:n, :p, 0, '财务部', 2, :q), ('gone', '', 1, '', 0, '')",
                {{"n", QStringLiteral("张 三'%")}, {"p", PasswordHash::hash(QStringLiteral("Pw 1"))},
                    {"q", QStringLiteral("'财务部','技术部'")}}));
    }
};

TEST_P(LoginTest, ThreeWrongPasswordsAreAnsweredTheFourthRefused)
{
    LoginCheck check(t.dm());
    using O = LoginCheck::Outcome;
    EXPECT_EQ(check.check("  ", "x"), O::EmptyName);
    EXPECT_EQ(check.check("nobody", "x"), O::NoSuchOperator);
    EXPECT_EQ(check.check("gone", ""), O::NoSuchOperator)
        << "a disabled operator does not exist for the login";
    // Neither an empty name nor an unknown or disabled operator uses up a try.
    EXPECT_EQ(check.failCount(), 0);
    // Passwords must match in case and in trailing blanks, whereas the name on the successful try
    // below is accepted with blanks around it.
    EXPECT_EQ(check.check(QStringLiteral("张 三'%"), "pw 1"), O::WrongPassword);
    EXPECT_EQ(check.check(QStringLiteral("张 三'%"), "Pw 1 "), O::WrongPassword);
    EXPECT_EQ(check.check(QStringLiteral("张 三'%"), ""), O::WrongPassword);
    EXPECT_EQ(check.check(QStringLiteral(" 张 三'% "), "Pw 1"), O::Success)
        << "the fourth try may still succeed";

    LoginCheck again(t.dm());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(again.check(QStringLiteral("张 三'%"), "bad"), O::WrongPassword);
    EXPECT_EQ(again.check(QStringLiteral("张 三'%"), "bad"), O::Refused);
    EXPECT_EQ(LoginCheck(t.dm()).check("ADMIN", ""), O::Success)
        << "the administrator starts without password";
}

TEST_P(LoginTest, AnUnreadablePasswordRefusesEvenAnEmptyEntry)
{
    ScriptedHost host;
    ASSERT_TRUE(t.dm().ExecSql("update OperList set F_PassWord = '' where F_Name = 'admin'"));
    LoginCheck check(t.dm());
    ASSERT_EQ(check.check("admin", ""), LoginCheck::Outcome::Success);
    // The operator is found but the stored password cannot be read: the failure must not be
    // taken for an empty password.
    ASSERT_TRUE(t.dm().ExecSql("alter table OperList rename column F_PassWord to F_Hidden"));
    // An empty entry succeeded a moment ago, so this result can come only from the failed read.
    EXPECT_EQ(check.check("admin", ""), LoginCheck::Outcome::WrongPassword);
    EXPECT_EQ(check.failCount(), 1);
    EXPECT_EQ(host.texts(), QStringList {DataServices::failText()});
}

TEST_P(LoginTest, LoginStateComesFromTheOperatorAndTheSettings)
{
    ASSERT_TRUE(
        t.dm().ExecSql("update KeyValue set F_Value = '3' where F_ID = (select max(F_ID) from KeyValue)"));
    ASSERT_TRUE(
        t.dm().ExecSql("update SysInfo set F_Code = :c, F_awokeFlag = 1", {{"c", QStringLiteral("某公司")}}));
    IniFile ini(QDir(t.dir()).filePath("Config.ini"));
    OperState s;
    s.ImeName = "ime";
    LoadOperState(t.dm(), &ini, QStringLiteral(" 张 三'% "), &s);
    EXPECT_EQ(s.OperName, QStringLiteral("张 三'%"));
    EXPECT_EQ(s.OperDept, QStringLiteral("财务部"));
    EXPECT_EQ(s.DeptFlag, 2);
    EXPECT_EQ(s.DeptQX, QStringLiteral("'财务部','技术部'"));
    EXPECT_EQ(s.CompanyName, QStringLiteral("某公司"));
    EXPECT_TRUE(s.AutoCodeFlag);
    EXPECT_EQ(s.keyValue(1), QStringLiteral("字符项一"));
    EXPECT_EQ(s.AmountFormat, "0.##");
    EXPECT_EQ(s.TotalFormat, QStringLiteral("￥,0.00#"));
    EXPECT_EQ(s.ImeName, "ime");
    EXPECT_EQ(IniFile(ini.path()).readString("config", "curopername"), QStringLiteral("张 三'%"));

    // Read again for the operator the state holds (after a reconnect): the name is its own.
    ASSERT_TRUE(t.dm().ExecSql("update SysInfo set F_Code = :c", {{"c", QStringLiteral("恢复后")}}));
    LoadOperState(t.dm(), &ini, s.OperName, &s);
    EXPECT_EQ(s.OperName, QStringLiteral("张 三'%"));
    EXPECT_EQ(s.OperDept, QStringLiteral("财务部"));
    EXPECT_EQ(s.CompanyName, QStringLiteral("恢复后"));

    // An operator without a row gets no restriction data.
    LoadOperState(t.dm(), &ini, "ghost", &s);
    EXPECT_EQ(s.DeptFlag, 0);
    EXPECT_TRUE(s.OperDept.isEmpty());
}

QX_INSTANTIATE_ENGINES(LoginTest);
