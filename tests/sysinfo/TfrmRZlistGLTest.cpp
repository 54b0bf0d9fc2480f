#include "TfrmRZlistGL.h"

#include "CodeListCombo.h"
#include "DataGrid.h"
#include "GridPrint.h"
#include "ReportRunner.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

class TfrmRZlistGLTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a failed ASSERT in the base SetUp ends that function alone, so both are
        // checked before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Two lines share the operation 登录系统 and one differs, so a filter on 登录 finds 2 and leaves
        // 李四.
        const char* const lines[][3] = {{"张三", "登录系统", "08:00:00"}, {"李四", "删除资产", "09:00:00"},
            {"王五", "登录系统", "10:00:00"}};
        for (const auto& l : lines)
            ASSERT_TRUE(t.dm().ExecSql("insert into LogREC (F_EmpName, F_OperType, F_OperDate, F_OperTime) "
                                       "values (:e, :o, '2024-03-02', :t)",
                {{"e", QString::fromUtf8(l[0])}, {"o", QString::fromUtf8(l[1])}, {"t", l[2]}}));
    }
    ScopedOperState oper {QStringLiteral("admin")};
    ScriptedHost host;
};

TEST_P(TfrmRZlistGLTest, ClearAfterAFilteredQueryKeepsTheOtherLines)
{
    TfrmRZlistGL form(t.dm());
    form.show();
    EXPECT_FALSE(form.tbSet->isVisible()) << "no report to design";
    EXPECT_FALSE(form.tbDel->isEnabled());
    EXPECT_TRUE(form.tbFirst->isEnabled());
    form.cbbOperType->setEditText(QString::fromUtf8("登录"));
    form.tbQueryClick();
    EXPECT_TRUE(form.tbDel->isEnabled());
    EXPECT_EQ(form.DBGridEh1->rowCount(), 2);
    EXPECT_EQ(form.StatusPanels[2]->text(), QString::fromUtf8("记录数/2"));
    // Without this the host would answer no to the question and the lines would stay.
    host.answers = {MessYes};
    form.tbDelClick();
    EXPECT_EQ(form.DBGridEh1->rowCount(), 0);
    EXPECT_EQ(t.dm().QueryString("select F_EmpName from LogREC"), QString::fromUtf8("李四"));
    // QueryString yields a single value, so the count is needed to show that 李四 is the one line
    // left.
    EXPECT_EQ(t.dm().QueryInt("select count(*) from LogREC"), 1);
}

// Typing a prefix of a listed operation searches for the prefix: the box does not complete it.
TEST_P(TfrmRZlistGLTest, TheOperationTypedIsTheCondition)
{
    // Both begin with "back", but only the first with "backu": the longer text tempts a completing
    // box, the shorter must find two lines.
    for (const char* operation : {"backup done", "backorder"})
        ASSERT_TRUE(t.dm().ExecSql("insert into LogREC (F_EmpName, F_OperType, F_OperDate, F_OperTime) "
                                   "values ('x', :o, '2024-03-02', '11:00:00')",
            {{"o", QString::fromLatin1(operation)}}));
    TfrmRZlistGL form(t.dm());
    form.show();
    form.cbbOperType->refill();
    // If the operation were not listed, there would be nothing to complete and the check on
    // "backu" would prove nothing.
    ASSERT_GE(form.cbbOperType->findText("backup done"), 0);
    form.activateWindow();
    // Focus takes effect only in an active window, and completion while typing depends on the
    // focused line edit.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.cbbOperType->setFocus();
    // "backu" names one listed operation only, which a completing box would take.
    QTest::keyClicks(form.cbbOperType->lineEdit(), "backu");
    EXPECT_EQ(form.cbbOperType->currentText(), "backu");
    form.cbbOperType->setEditText("back");
    form.tbQueryClick();
    EXPECT_EQ(form.DBGridEh1->rowCount(), 2);
}

namespace {

// Takes the grid print a form asks for instead of showing it.
class GridPrintRunner : public ReportRunner
{
public:
    void preview(const QString&, DataGrid*, const Variables&) override { }
    void design(const QString&, DataGrid*, const Variables&) override { }
    void printGrid(GridPrint& job) override
    {
        // The job is lent for the length of this call, so title, fit and columns are copied out
        // for the checks that follow.
        ++calls;
        title = job.title();
        fit = job.fit();
        spec = job.spec();
    }
    int calls = 0;
    QString title;
    // Starts at a value the test does not expect, so a print that never arrived cannot look like a
    // fit of 1.
    int fit = -1;
    GridPrintSpec spec;
};

} // namespace

TEST_P(TfrmRZlistGLTest, PrintFitsTheColumnsByTheirWidthsWithTheDateAtTheFoot)
{
    GridPrintRunner runner;
    ReportRunner* previous = ReportRunner::install(&runner);
    TfrmRZlistGL form(t.dm());
    form.show();
    form.tbPrintClick();
    EXPECT_EQ(runner.calls, 0) << "nothing before the first query";
    form.tbQueryClick();
    form.tbPrintClick();
    // Put back before the first ASSERT that could leave the test, since the runner lives on this
    // stack frame and must not stay installed after it.
    ReportRunner::install(previous);
    ASSERT_EQ(runner.calls, 1);
    EXPECT_EQ(runner.title, QString::fromUtf8("工作日志列表"));
    EXPECT_EQ(runner.fit, 1);
    EXPECT_TRUE(runner.spec.header.isEmpty());
    EXPECT_TRUE(runner.spec.footer.startsWith(QString::fromUtf8("打印日期：")))
        << runner.spec.footer.toStdString();
    EXPECT_EQ(runner.spec.columns.size(), 4);
}

QX_INSTANTIATE_ENGINES(TfrmRZlistGLTest);
