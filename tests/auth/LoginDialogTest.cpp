/*
 * Drives the login dialog through its click handlers and checks what each attempt leaves in the
 * dialog's result, the current operator, the ini file, the log table and the recorded messages.
 * SetUp adds an active and a disabled operator and resets CurOper and the data services' operator
 * name, because a login in one test would otherwise show up in the next. The tests type into the
 * dialog's fields through attempt(), so no event loop runs and results can be read straight after
 * the call.
 */
#include "IniFile.h"
#include "OperState.h"
#include "PasswordHash.h"
#include "ScriptedHost.h"
#include "TestDb.h"
#include "TfrmOperLogin.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSqlQuery>
#include <gtest/gtest.h>

class LoginDialogTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A return inside DbTest::SetUp leaves that function alone, so a skip or fatal failure
        // there has to be asked for here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(t.dm().ExecSql("insert into OperList (F_Name, F_PassWord, F_Flag) values "
                                   "('clerk', :p, 0), ('gone', '', 1)",
            {{"p", PasswordHash::hash("secret")}}));
        ini.open(QDir(t.dir()).filePath("Config.ini"));
        CurOper() = OperState();
        t.dm().setOperName(QString());
    }

    // Types a name and a password and presses 确定.
    void attempt(TfrmOperLogin& dlg, const QString& name, const QString& password)
    {
        dlg.cbbOperName->setEditText(name);
        dlg.edtPassWord->setText(password);
        dlg.btnOkClick();
    }

    QStringList logLines() { return t.dm().ComboItems("select F_EmpName || '|' || F_OperType from LogREC"); }

    IniFile ini;
    ScriptedHost host;
};

TEST_P(LoginDialogTest, OffersActiveOperatorsAndPresetsTheLastOne)
{
    ini.writeString("Config", "CurOperName", "clerk");
    TfrmOperLogin dlg(t.dm(), &ini, false);
    QStringList offered;
    for (int i = 0; i < dlg.cbbOperName->count(); ++i)
        offered << dlg.cbbOperName->itemText(i);
    offered.sort();
    EXPECT_EQ(offered, QStringList({"admin", "clerk"})) << "a disabled operator is not offered";
    EXPECT_EQ(dlg.cbbOperName->currentText(), "clerk");
}

TEST_P(LoginDialogTest, ThreeWrongPasswordsThenTheRightOneLogsIn)
{
    TfrmOperLogin dlg(t.dm(), &ini, false);
    int applied = 0;
    dlg.onLoggedIn = [&] { applied++; };
    attempt(dlg, "", "x");
    attempt(dlg, "gone", "");
    // "Secret" differs from the stored "secret" in one letter's case, so these attempts also show
    // that passwords are compared exactly. The two attempts above do not use up tries: this makes
    // five failures, yet the sixth attempt still logs in.
    for (int i = 0; i < 3; ++i)
        attempt(dlg, "clerk", "Secret");
    // The blanks around the name are dropped before the lookup, as the stored "clerk" below shows.
    attempt(dlg, " clerk ", "secret");
    EXPECT_EQ(dlg.result(), TfrmOperLogin::Result::LoggedIn);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(host.texts(),
        QStringList({QStringLiteral("请选择用户！"), QStringLiteral("此操作员并不存在，请重新选择操作员！"),
            QStringLiteral("用户名或密码不正确，请重新输入！"),
            QStringLiteral("用户名或密码不正确，请重新输入！"),
            QStringLiteral("用户名或密码不正确，请重新输入！")}));
    EXPECT_EQ(CurOper().OperName, "clerk");
    EXPECT_EQ(t.dm().operName(), "clerk");
    // A second IniFile on the same path shows that the name reached the file and not just the
    // object the dialog holds.
    EXPECT_EQ(IniFile(ini.path()).readString("config", "CurOperName"), "clerk");
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_P(LoginDialogTest, TheFourthWrongPasswordAtStartUpIsRefusedAndLogged)
{
    TfrmOperLogin dlg(t.dm(), &ini, false);
    // Three wrong passwords leave the dialog open and the fourth ends it, so four is the smallest
    // count that gives Refused.
    for (int i = 0; i < 4; ++i)
        attempt(dlg, "clerk", "bad");
    EXPECT_EQ(dlg.result(), TfrmOperLogin::Result::Refused);
    EXPECT_EQ(host.messages.last(), qMakePair(QStringLiteral("非法操作员!"), int(MessError)));
    EXPECT_EQ(logLines(), QStringList {QStringLiteral("|登录失败！")}) << "no operator is logged in yet";
    EXPECT_TRUE(CurOper().OperName.isEmpty());
}

TEST_P(LoginDialogTest, AFailedReLoginKeepsTheCurrentOperator)
{
    {
        TfrmOperLogin first(t.dm(), &ini, false);
        // The name is found in any letter case, but the session keeps it as typed. That is why the
        // log line and CurOper below say "ADMIN" and not "admin".
        attempt(first, "ADMIN", "");
        ASSERT_EQ(first.result(), TfrmOperLogin::Result::LoggedIn);
    }
    TfrmOperLogin dlg(t.dm(), &ini, true);
    for (int i = 0; i < 4; ++i)
        attempt(dlg, "clerk", "bad");
    EXPECT_EQ(dlg.result(), TfrmOperLogin::Result::Refused);
    EXPECT_EQ(host.messages.last(), qMakePair(QStringLiteral("更换操作员失败!"), int(MessError)));
    EXPECT_EQ(logLines(), QStringList {QStringLiteral("ADMIN|更换操作员失败！")});
    EXPECT_EQ(CurOper().OperName, "ADMIN");

    TfrmOperLogin cancelled(t.dm(), &ini, true);
    // A name that is merely chosen must not reach CurOper; cancelling leaves the earlier login in
    // force.
    cancelled.cbbOperName->setEditText("clerk");
    cancelled.btnCancelClick();
    EXPECT_EQ(cancelled.result(), TfrmOperLogin::Result::Cancelled);
    EXPECT_EQ(CurOper().OperName, "ADMIN");
}

QX_INSTANTIATE_ENGINES(LoginDialogTest);
