/*
 * Checks the operator list: which rows it shows, what its edit and delete buttons refuse or ask,
 * and that its fields keep their places when the department list appears. SetUp adds an active
 * operator with one granted right and a disabled one beside the built-in "admin". The tests read
 * rows from the grid to see what the user sees, and query the tables to see what was really kept
 * or removed.
 */
#include "DataGrid.h"
#include "ScriptedHost.h"
#include "SqlValue.h"
#include "TFrmLimitGl.h"
#include "TestDb.h"
#include "TfrmOperGl.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <functional>

class OperatorListTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(t.dm().ExecSql("insert into OperList (F_Name, F_PassWord, F_Flag, F_dept) values "
                                   "('clerk', '', 0, '财务部'), ('gone', '', 1, '')"));
        // The grant refers to the operator by name, not by id, which is how the deletion test
        // finds it after the operator is gone.
        ASSERT_TRUE(t.dm().ExecSql("insert into OperLimit (F_OperName, F_lmtName) values ('clerk', '新增')"));
    }

    QStringList names(TfrmOperGl& form)
    {
        QStringList out;
        for (int r = 0; r < form.DBGridEh1->rowCount(); ++r)
            out << SqlValue::text(form.DBGridEh1->value(r, "F_Name"));
        return out;
    }
    ScriptedHost host;
};

TEST_P(OperatorListTest, DisabledOperatorsAreListedOnlyWhenAskedAndInRed)
{
    TfrmOperGl form(t.dm());
    EXPECT_EQ(names(form), QStringList({"admin", "clerk"}));
    form.CheckBox1->setChecked(true);
    // This has to be a fatal check: the lines below take row 2 to be "gone" and row 1 to be
    // "clerk".
    ASSERT_EQ(names(form), QStringList({"admin", "clerk", "gone"}));
    const QModelIndex disabled = form.DBGridEh1->model()->index(2, 0);
    EXPECT_EQ(disabled.data(Qt::ForegroundRole).value<QColor>(), DataGrid::alertColors().text);
    EXPECT_NE(form.DBGridEh1->model()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(),
        DataGrid::alertColors().text);
}

TEST_P(OperatorListTest, TheAdministratorCannotBeEditedOrDeleted)
{
    TfrmOperGl form(t.dm());
    // The buttons act on the grid's current row, so the row must be found before they are pressed.
    ASSERT_TRUE(form.DBGridEh1->locate("F_Name", "admin"));
    form.Button2Click();
    form.Button3Click();
    EXPECT_EQ(host.texts(),
        QStringList({QStringLiteral("此用户为系统默认用户，不能修改和编辑！"),
            QStringLiteral("此用户为系统默认用户，不能删除！")}));
    EXPECT_EQ(t.dm().QueryInt("select count(*) from OperList where F_Name = 'admin'"), 1);
}

TEST_P(OperatorListTest, DeletingAsksByNameAndLeavesTheGrants)
{
    TfrmOperGl form(t.dm());
    ASSERT_TRUE(form.DBGridEh1->locate("F_Name", "clerk"));
    // No leaves the list as it was, and Yes to the second question removes the row.
    host.answers = {MessNo, MessYes};
    form.Button3Click();
    EXPECT_EQ(names(form), QStringList({"admin", "clerk"}));
    form.Button3Click();
    EXPECT_EQ(host.texts().last(), QStringLiteral("真的要删除当前操作员 \"clerk\" 吗？"));
    EXPECT_EQ(names(form), QStringList({"admin"}));
    EXPECT_EQ(t.dm().QueryInt("select count(*) from OperLimit where F_OperName = 'clerk'"), 1);
}

// googletest expands parameters when it is initialised, after the tests have been registered, so
// the test below this line is run for the engines as well.
QX_INSTANTIATE_ENGINES(OperatorListTest);

TEST_P(OperatorListTest, ChoosingADepartmentModeMovesNoField)
{
    // The list of departments shows only in the third mode; the fields around it stay put.
    ASSERT_TRUE(t.dm().ExecSql("update OperList set F_deptFlag = 2, F_deptQX = :q where F_Name = 'clerk'",
        {{"q", QStringLiteral("'财务部'")}}));
    TFrmLimitGl editor(t.dm(), 0);
    TfrmOperGl list(t.dm());
    struct Case
    {
        QWidget* form;
        std::function<void()> chooseThirdMode;
        QList<QWidget*> fields;
    };
    // The editor reaches the third mode by a click on its button, the list by moving to row 1,
    // "clerk", whose mode was set to 2 above.
    const Case cases[] = {{&editor, [&] { editor.rgDeptFlag->button(2)->click(); },
                              {editor.edtPassWord, editor.Mem1, editor.CheckBox1}},
        {&list, [&] { list.DBGridEh1->setCurrentRow(1); }, {list.memMem, list.CheckBox1}}};
    for (const Case& c : cases) {
        // A form that has never been shown may not have laid out its children, and the positions
        // taken next would then mean nothing.
        c.form->show();
        QList<QPoint> before;
        // Positions are taken relative to the form, so a field also counts as moved when a
        // container around it moves.
        for (QWidget* f : c.fields)
            before << f->mapTo(c.form, QPoint(0, 0));
        c.chooseThirdMode();
        // A layout change is normally applied later through the event loop; this applies it at
        // once, before the second measurement.
        c.form->layout()->activate();
        for (int i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(c.fields[i]->mapTo(c.form, QPoint(0, 0)), before[i])
                << c.form->metaObject()->className() << " field " << i;
        c.form->hide();
    }
    // The form is hidden again by now, so isVisible() would be false in any case; isHidden() tells
    // whether the widget itself was hidden.
    EXPECT_FALSE(editor.cbeDeptQX->isHidden());
}
