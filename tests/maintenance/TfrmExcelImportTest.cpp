/*
 * Walks the import form through its four pages, from choosing a file over the heading row and the
 * column assignment to the preview, and checks what reaches t_assets. Each test writes a small CSV
 * file, presses the same button to go forward, and lets ScriptedHost answer questions and collect
 * messages. On the last page that button finishes the import, which is refused as long as the
 * preview lists bad cells.
 */
#include "TfrmExcelImport.h"

#include "ScriptedHost.h"
#include "TestDb.h"

#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

class TfrmExcelImportTest : public DbTest
{
protected:
    QString writeCsv(const QString& text)
    {
        const QString path = dir.filePath(QStringLiteral("assets.csv"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
        // The file is closed when f goes out of scope, so it is complete before the form opens it.
        return path;
    }
    // Gives the index of the visible page, or -1 when there is none, and records a failure if more
    // than one is shown.
    int visibleTab(const TfrmExcelImport& form)
    {
        int shown = -1;
        for (int i = 0; i < form.PageControl1->count(); ++i) {
            if (form.PageControl1->isTabVisible(i)) {
                EXPECT_EQ(shown, -1) << "one page at a time";
                shown = i;
            }
        }
        return shown;
    }
    int count() { return t.dm().QueryInt(QStringLiteral("select count(*) from t_assets")); }
    // Selects whole rows and makes the given column current, since the batch change works on the
    // column of the current cell.
    void selectRows(TfrmExcelImport& form, const QList<int>& rows, int column)
    {
        QItemSelectionModel* s = form.DBGridEh3->selectionModel();
        s->clearSelection();
        form.DBGridEh3->setCurrentIndex(form.DBGridEh3->model()->index(rows.value(0), column));
        // Setting the current index may select a cell by itself; clearing again leaves exactly the
        // wanted rows, while the current index stays.
        s->clearSelection();
        for (int r : rows)
            s->select(form.DBGridEh3->model()->index(r, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    QTemporaryDir dir;
    ScriptedHost host;
};

TEST_P(TfrmExcelImportTest, PagesStepForwardAndBackAndAMissingFileKeepsTheFirstPage)
{
    TfrmExcelImport form(t.dm());
    EXPECT_EQ(form.windowTitle(), u("Excel 数据导入"));
    EXPECT_EQ(visibleTab(form), 0);
    EXPECT_FALSE(form.Button3->isEnabled());
    form.edtXlsFileName->setText(dir.filePath(QStringLiteral("none.xlsx")));
    form.Button4->click();
    EXPECT_EQ(form.step(), 0);
    EXPECT_EQ(host.texts().value(0), u("请选择要导入的excel源文件！"));

    // Blanks around the path must not keep the file from being found.
    form.edtXlsFileName->setText(
        QStringLiteral("  ") + writeCsv(u("标题\n编码,名称\nA1,甲\n")) + QStringLiteral(" "));
    form.Button4->click();
    EXPECT_EQ(visibleTab(form), 1);
    EXPECT_EQ(form.ComboBox1->count(), 1);
    EXPECT_EQ(form.edtHeadingRow->value(), 2) << "the title row above the captions is passed over";
    EXPECT_EQ(form.DBGridEh1->model()->rowCount(), 1);
    form.Button4->click();
    EXPECT_EQ(visibleTab(form), 2);
    EXPECT_EQ(form.DBGrid2->rowCount(), 36);
    // The first field has already been paired with the column of the same caption, without a
    // choice by the user.
    EXPECT_EQ(qobject_cast<QComboBox*>(form.DBGrid2->cellWidget(0, 1))->currentText(), u("编码"));
    form.Button4->click();
    EXPECT_EQ(visibleTab(form), 3);
    EXPECT_EQ(form.Button4->text(), u("完成"));
    form.Button3->click();
    EXPECT_EQ(visibleTab(form), 2);
    EXPECT_EQ(form.Button4->text(), u("下一步"));
    EXPECT_EQ(count(), 0) << "nothing is written before the end";
}

TEST_P(TfrmExcelImportTest, FinishRefusesWhileCellsAreBadAndImportsOnceCorrected)
{
    // Takes the code R1 in advance, so that the same code in the file is a duplicate.
    ASSERT_TRUE(t.dm().ExecSql(QStringLiteral("insert into t_assets (F_code, F_codeKey, F_name, F_mainID) "
                                              "values ('R1', 'r1', 'x', 1)")));
    TfrmExcelImport form(t.dm());
    // Sheet row 3 has two faults, the taken code and an "x" for a number. Row 4 is wholly empty
    // and is dropped; row 5 has a value but neither code nor name. The preview therefore holds
    // four rows: A1, R1, the nameless one and A4.
    form.edtXlsFileName->setText(
        writeCsv(u("编码,名称,原值\nA1,甲,100\nR1,乙,x\n,,\n,,5\nA4,丁,\"1,000\"\n")));
    form.Button4->click();
    form.Button4->click();
    form.Button4->click();
    ASSERT_EQ(form.step(), 3);
    EXPECT_EQ(form.gridIssues->rowCount(), 2);
    EXPECT_EQ(form.gridIssues->item(0, 3)->text(), u("不是数字"));
    EXPECT_EQ(form.gridIssues->item(0, 0)->text(), QStringLiteral("3")) << "the row of the sheet";
    EXPECT_EQ(form.gridIssues->item(1, 3)->text(), u("资产编号已在资产资料中"));
    EXPECT_TRUE(form.lblBlankRows->text().contains(u("有 1 行既没有编码也没有名称"))) << "row 5";
    const int origin = form.preview().columnOf(QStringLiteral("F_OriginValue"));
    // Preview rows count from 0 without the heading, so sheet row 3 is index 1 here.
    const QModelIndex bad = form.DBGridEh3->model()->index(1, origin);
    EXPECT_FALSE(form.DBGridEh3->model()->data(bad, Qt::BackgroundRole).isNull());
    EXPECT_EQ(form.DBGridEh3->model()->data(bad, Qt::ToolTipRole).toString(), u("不是数字"));

    form.Button4->click();
    EXPECT_EQ(form.step(), 3);
    EXPECT_TRUE(host.texts().last().startsWith(u("还有 2 个单元格的值不能导入")));
    // Still the one row inserted above: a refused import writes nothing, not even the good rows.
    EXPECT_EQ(count(), 1);

    // The value by the batch change, then the code by hand.
    selectRows(form, {1}, origin);
    host.inputs = {QStringLiteral("250")};
    form.N1Click();
    EXPECT_EQ(form.preview().cell(1, origin).text, QStringLiteral("250"));
    // Editing through the model takes the path of typing into the grid; the list of issues must
    // follow at once.
    form.DBGridEh3->model()->setData(
        form.DBGridEh3->model()->index(1, 0), QStringLiteral("A2"), Qt::EditRole);
    EXPECT_EQ(form.gridIssues->rowCount(), 0);

    // The row without values goes; "取消"-like answers keep it.
    selectRows(form, {2}, 0);
    host.answers = {MessNo};
    form.N2Click();
    EXPECT_EQ(form.preview().rowCount(), 4);
    host.answers = {MessYes};
    form.N2Click();
    EXPECT_EQ(form.preview().rowCount(), 3);

    form.Button4->click();
    EXPECT_EQ(host.texts().last(), u("导入非常成功，请检查资料表核对！"));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The row from before plus A1, A2 and A4.
    EXPECT_EQ(count(), 4);
    // The quotes made "1,000" one cell, and the grouping comma is gone from what is stored.
    EXPECT_EQ(t.dm().QueryString(QStringLiteral("select F_OriginValue from t_assets where F_code = 'A4'")),
        QStringLiteral("1000"));
}

TEST_P(TfrmExcelImportTest, BatchChangeWithoutSelectedRowsSaysHowToSelect)
{
    TfrmExcelImport form(t.dm());
    form.edtXlsFileName->setText(writeCsv(u("编码,名称\nA1,甲\n")));
    form.Button4->click();
    form.Button4->click();
    form.Button4->click();
    // Cleared here so that the test does not depend on what the page selects when it appears.
    form.DBGridEh3->selectionModel()->clearSelection();
    form.N1Click();
    EXPECT_EQ(host.texts().last(), u("请选中要更新的行，前面的固定行显示为箭头，\r表示选中行！"));
}

// TEST_P bodies run only for an instantiated suite; without this line none of the tests above
// would.
QX_INSTANTIATE_ENGINES(TfrmExcelImportTest);
