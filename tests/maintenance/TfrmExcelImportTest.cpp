/*
 * Drives the import form the way an operator would and compares what it shows with what reaches
 * t_assets. Each test puts a file path in edtXlsFileName and clicks Button4 to step from the file
 * page (0) through the source page (1) and the column mapping (2) to the preview (3), where the
 * same button performs the import. Bad cells are listed on the preview and hold the import back
 * until they are corrected, so the row count stays put until that last click succeeds. Answers and
 * typed inputs are queued on the scripted host before the click that asks for them, and its
 * recorded texts are read afterwards.
 */
#include "TfrmExcelImport.h"

#include "ImportPreview.h"

#include "ScriptedHost.h"
#include "TestDb.h"

#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringEncoder>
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

// The host and the folder are members, so they outlive the forms, which each test builds as
// locals. Forms are not shared because a wizard keeps its page, mapping and corrections.
class TfrmExcelImportTest : public DbTest
{
protected:
    // The file name is fixed and the file is truncated, so a second call in one test replaces the
    // first file. The text is written as UTF-8 without a byte order mark, and the file is closed
    // when f goes out of scope, before a form reads it.
    QString writeCsv(const QString& text)
    {
        const QString path = dir.filePath(QStringLiteral("assets.csv"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
        return path;
    }
    // Returns the index of the shown page, or -1 if the form hides them all. It walks through to
    // the last tab instead of stopping at the first hit, so that a second visible page fails the
    // test.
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
    // Rows are 0-based grid rows, not sheet rows. The column matters because the batch change
    // works on the current column: with origin as the column, N1Click changes F_OriginValue in the
    // selected rows.
    void selectRows(TfrmExcelImport& form, const QList<int>& rows, int column)
    {
        QItemSelectionModel* s = form.DBGridEh3->selectionModel();
        s->clearSelection();
        form.DBGridEh3->setCurrentIndex(form.DBGridEh3->model()->index(rows.value(0), column));
        // Setting the current index can select its cell too, so the selection is emptied again and
        // only the rows asked for remain selected. The current index survives clearSelection.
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
    // A path to a file that does not exist must be answered with a message and leave the form on
    // page 0.
    form.edtXlsFileName->setText(dir.filePath(QStringLiteral("none.xlsx")));
    form.Button4->click();
    EXPECT_EQ(form.step(), 0);
    EXPECT_EQ(host.texts().value(0), u("请选择要导入的excel源文件！"));

    // The blanks around the path check that it is trimmed before the file is looked up. Of the
    // three lines, the first is a title, the second the captions and the third the only asset.
    form.edtXlsFileName->setText(
        QStringLiteral("  ") + writeCsv(u("标题\n编码,名称\nA1,甲\n")) + QStringLiteral(" "));
    form.Button4->click();
    EXPECT_EQ(visibleTab(form), 1);
    EXPECT_EQ(form.ComboBox1->count(), 1);
    EXPECT_EQ(form.edtHeadingRow->value(), 2) << "the title row above the captions is passed over";
    EXPECT_EQ(form.DBGridEh1->model()->rowCount(), 1);
    form.Button4->click();
    EXPECT_EQ(visibleTab(form), 2);
    // The grid has 36 rows although the file has two columns, so a row stands for a field to fill
    // and its combo box names the file column that feeds it.
    EXPECT_EQ(form.DBGrid2->rowCount(), 36);
    EXPECT_EQ(qobject_cast<QComboBox*>(form.DBGrid2->cellWidget(0, 1))->currentText(), u("编码"));
    form.Button4->click();
    EXPECT_EQ(visibleTab(form), 3);
    EXPECT_EQ(form.Button4->text(), u("完成"));
    // Going back from the preview has to restore the button's caption as well as the page, since
    // the same button either steps on or imports.
    form.Button3->click();
    EXPECT_EQ(visibleTab(form), 2);
    EXPECT_EQ(form.Button4->text(), u("下一步"));
    EXPECT_EQ(count(), 0) << "nothing is written before the end";
}

TEST_P(TfrmExcelImportTest, FinishRefusesWhileCellsAreBadAndImportsOnceCorrected)
{
    // R1 is already in the register, with its lower-case key, so the R1 in the sheet below
    // collides with it. It also makes the starting count 1.
    ASSERT_TRUE(t.dm().ExecSql(QStringLiteral("insert into t_assets (F_code, F_codeKey, F_name, F_mainID) "
                                              "values ('R1', 'r1', 'x', 1)")));
    // Sheet row 1 holds the captions. A1 is sheet row 2 and preview row 0, R1 is sheet row 3 and
    // preview row 1, the wholly empty row 4 is dropped, ",,5" is sheet row 5 and preview row 2,
    // and A4 is sheet row 6 and preview row 3.
    TfrmExcelImport form(t.dm());
    form.edtXlsFileName->setText(
        writeCsv(u("编码,名称,原值\nA1,甲,100\nR1,乙,x\n,,\n,,5\nA4,丁,\"1,000\"\n")));
    form.Button4->click();
    form.Button4->click();
    form.Button4->click();
    ASSERT_EQ(form.step(), 3);
    // Both issues belong to sheet row 3: its value "x" and its code R1. The value is listed first,
    // although the code stands in the column to its left.
    EXPECT_EQ(form.gridIssues->rowCount(), 2);
    EXPECT_EQ(form.gridIssues->item(0, 3)->text(), u("不是数字"));
    EXPECT_EQ(form.gridIssues->item(0, 0)->text(), QStringLiteral("3")) << "the row of the sheet";
    EXPECT_EQ(form.gridIssues->item(1, 3)->text(), u("资产编号已在资产资料中"));
    EXPECT_TRUE(form.lblBlankRows->text().contains(u("有 1 行既没有编码也没有名称"))) << "row 5";
    // The column is asked for by field name, so the test does not depend on where the preview
    // places it.
    const int origin = form.preview().columnOf(QStringLiteral("F_OriginValue"));
    const QModelIndex bad = form.DBGridEh3->model()->index(1, origin);
    EXPECT_FALSE(form.DBGridEh3->model()->data(bad, Qt::BackgroundRole).isNull());
    EXPECT_EQ(form.DBGridEh3->model()->data(bad, Qt::ToolTipRole).toString(), u("不是数字"));

    // A refused finish has to stay on the preview and write nothing, not even the good rows A1 and
    // A4. The count of 1 is the R1 inserted above.
    form.Button4->click();
    EXPECT_EQ(form.step(), 3);
    EXPECT_TRUE(host.texts().last().startsWith(u("还有 2 个单元格的值不能导入")));
    EXPECT_EQ(count(), 1);

    // The value by the batch change, then the code by hand.
    selectRows(form, {1}, origin);
    // N1Click takes the new value from an input box, so it must be queued before the call.
    host.inputs = {QStringLiteral("250")};
    form.N1Click();
    EXPECT_EQ(form.preview().cell(1, origin).text, QStringLiteral("250"));
    // Writing with EditRole goes through the model as an edit in the cell does. The issues are
    // checked again at once: the list is empty without another click.
    form.DBGridEh3->model()->setData(
        form.DBGridEh3->model()->index(1, 0), QStringLiteral("A2"), Qt::EditRole);
    EXPECT_EQ(form.gridIssues->rowCount(), 0);

    // The row without values goes; "取消"-like answers keep it.
    selectRows(form, {2}, 0);
    host.answers = {MessNo};
    form.N2Click();
    // Four preview rows at this point are A1, the former R1, the row with only a value, and A4.
    // Deleting the third leaves three.
    EXPECT_EQ(form.preview().rowCount(), 4);
    host.answers = {MessYes};
    form.N2Click();
    EXPECT_EQ(form.preview().rowCount(), 3);

    form.Button4->click();
    EXPECT_EQ(host.texts().last(), u("导入非常成功，请检查资料表核对！"));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The R1 from the start plus the three imported rows.
    EXPECT_EQ(count(), 4);
    // The sheet held a quoted "1,000"; the thousands separator is dropped before the value is
    // stored.
    EXPECT_EQ(t.dm().QueryString(QStringLiteral("select F_OriginValue from t_assets where F_code = 'A4'")),
        QStringLiteral("1000"));
}

// "完成" on a sheet whose only refused cells name categories the tree lacks offers to add them;
// "否" keeps the form as it was, "是" adds them and imports in one go.
TEST_P(TfrmExcelImportTest, FinishOffersTheMissingCategoriesAndAddsThemWithTheRows)
{
    TfrmExcelImport form(t.dm());
    form.edtXlsFileName->setText(
        writeCsv(u("编码,名称,资产分类\nA1,甲,电子设备\\计算机\nA2,乙,家具\nA3,丙,电子设备\\计算机\n")));
    form.Button4->click();
    form.Button4->click();
    form.Button4->click();
    ASSERT_EQ(form.step(), 3);
    // Issues are counted by cell, not by category: A1 and A3 name the same missing path and still
    // give two of the three.
    EXPECT_EQ(form.gridIssues->rowCount(), 3);

    // One answer is enough, because only the offer is a question. The refusal is shown after it,
    // which is why the offer is the last text but one.
    host.answers = {MessNo};
    form.Button4->click();
    ASSERT_GE(host.texts().size(), 2);
    const QString offer = host.texts().at(host.texts().size() - 2);
    EXPECT_TRUE(offer.contains(u("\\\\电子设备\\计算机")) && offer.contains(u("\\\\家具")))
        << offer.toStdString();
    EXPECT_TRUE(host.texts().last().startsWith(u("还有 3 个单元格的值不能导入")));
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_treecode where F_flag = 'type'"), 0);

    host.answers = {MessYes};
    form.Button4->click();
    EXPECT_EQ(host.texts().last(), u("导入非常成功，请检查资料表核对！"));
    EXPECT_EQ(count(), 3);
    // Two paths were missing but three categories are added: 电子设备, its child 计算机, and 家具. The
    // parent has to be created along with the child.
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_treecode where F_flag = 'type'"), 3);
    EXPECT_EQ(t.dm().QueryString("select F_type from t_assets where F_code = 'A2'"), u("\\\\家具"));
}

// The source page shows the encoding a CSV file was read in and reads it in the other one when
// asked; a file in neither (or mixing both) shows no rows and says which line does not decode.
TEST_P(TfrmExcelImportTest, TheSourcePageShowsAndChangesTheEncodingOfACsvFile)
{
    QStringEncoder gb("GB18030");
    const QByteArray gbText = gb.encode(u("编码,名称\nA1,甲\n"));
    const QString path = dir.filePath(QStringLiteral("gb.csv"));
    // An ASSERT in a lambda returns from the lambda only, so a failed open is reported but the
    // test runs on. It also requires the lambda to return nothing.
    auto write = [&](const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    write(gbText);
    TfrmExcelImport form(t.dm());
    form.edtXlsFileName->setText(path);
    form.Button4->click();
    ASSERT_EQ(visibleTab(form), 1);
    EXPECT_FALSE(form.cbbEncoding->isHidden());
    // Nothing told the form the encoding; it was found from the bytes when the file was read.
    EXPECT_EQ(form.cbbEncoding->currentText(), "GB18030");
    EXPECT_EQ(form.DBGridEh1->model()->index(0, 1).data().toString(), u("甲"));

    form.cbbEncoding->setCurrentText("UTF-8");
    // The handler is called directly, so the test does not rely on which combo box signal leads to
    // it.
    form.EncodingChange();
    EXPECT_EQ(form.DBGridEh1->model()->rowCount(), 0);
    EXPECT_TRUE(host.texts().last().contains(u("第 1 行"))) << host.texts().last().toStdString();
    form.cbbEncoding->setCurrentText("GB18030");
    form.EncodingChange();
    EXPECT_EQ(form.DBGridEh1->model()->index(0, 1).data().toString(), u("甲"));

    // A UTF-8 mark before GB18030 lines: nothing to import, and the line named.
    write("\xEF\xBB\xBF" + gbText);
    // A second form is used so that the encoding chosen by hand above cannot influence how this
    // file is read.
    TfrmExcelImport mixed(t.dm());
    mixed.edtXlsFileName->setText(path);
    mixed.Button4->click();
    EXPECT_EQ(mixed.DBGridEh1->model()->rowCount(), 0);
    EXPECT_TRUE(host.texts().last().contains(u("第 1 行"))) << host.texts().last().toStdString();
    mixed.Button4->click();
    EXPECT_EQ(mixed.step(), 1) << "no rows, no mapping";
    EXPECT_EQ(count(), 0);
}

TEST_P(TfrmExcelImportTest, BatchChangeWithoutSelectedRowsSaysHowToSelect)
{
    TfrmExcelImport form(t.dm());
    form.edtXlsFileName->setText(writeCsv(u("编码,名称\nA1,甲\n")));
    form.Button4->click();
    form.Button4->click();
    form.Button4->click();
    // Clearing the selection leaves the current index alone, so a merely current cell must not
    // count as a selected row. No input is queued, as the form should speak up before asking for a
    // value.
    form.DBGridEh3->selectionModel()->clearSelection();
    form.N1Click();
    EXPECT_EQ(host.texts().last(), u("请选中要更新的行，前面的固定行显示为箭头，\r表示选中行！"));
}

// The workbooks LibreOffice Calc wrote (tests/import/fixtures), each as a person meets it: the
// title row passed over, the Chinese headings mapped, the bad cells listed and corrected in the
// preview, the assets in the register as the card would have stored them.
TEST_P(TfrmExcelImportTest, SpreadsheetProgramWorkbooksImportOnceTheirBadCellsAreCorrected)
{
    for (const char* path : {"\\\\电子设备", "\\\\电子设备\\计算机", "\\\\电子设备\\计算机\\台式机",
             "\\\\电子设备\\影音设备", "\\\\电子设备\\影音设备\\投影仪", "\\\\办公设备",
             "\\\\办公设备\\打印机", "\\\\交通工具", "\\\\交通工具\\小轿车"}) {
        // Static, so the numbers run on over the loop and over later runs of this test in the same
        // process: 101 to 109 first, then 110 onwards.
        static int code = 100;
        // The full path goes into F_likecode and the part after its last backslash into F_name, so
        // the path ending in 计算机\台式机 gets the name 台式机.
        const QString p = u(path);
        ASSERT_TRUE(
            t.dm().ExecSql(QStringLiteral("insert into t_treecode (F_code, F_name, F_likecode, F_flag) "
                                          "values (:c, :n, :p, 'type')"),
                {{QStringLiteral("c"), QString::number(++code)},
                    {QStringLiteral("n"), p.mid(p.lastIndexOf(QLatin1Char('\\')) + 1)},
                    {QStringLiteral("p"), p}}));
    }
    for (const char* file : {"calc_register.xlsx", "calc_register.xls"}) {
        SCOPED_TRACE(file);
        // Both workbooks yield the same five codes. Without this, the second would be refused
        // because the first one's assets are already registered. The categories stay.
        ASSERT_TRUE(t.dm().ExecSql(QStringLiteral("delete from t_assets")));
        TfrmExcelImport form(t.dm());
        form.edtXlsFileName->setText(QStringLiteral(QX_IMPORT_FIXTURES "/") + QString::fromUtf8(file));
        form.Button4->click();
        ASSERT_EQ(form.step(), 1);
        EXPECT_EQ(form.ComboBox1->count(), 2);
        EXPECT_EQ(form.ComboBox1->currentText(), u("资产清单"));
        EXPECT_EQ(form.edtHeadingRow->value(), 2) << "the merged title row is passed over";
        form.Button4->click();
        ASSERT_EQ(form.step(), 2);
        EXPECT_EQ(qobject_cast<QComboBox*>(form.DBGrid2->cellWidget(0, 1))->currentText(), u("编码"));
        form.Button4->click();
        ASSERT_EQ(form.step(), 3);
        ASSERT_EQ(form.preview().rowCount(), 5);
        QStringList issues;
        // Each issue becomes "sheet row/caption/problem", for example "7/原值/不是数字", so one
        // comparison covers both content and order.
        for (int i = 0; i < form.gridIssues->rowCount(); ++i)
            issues << form.gridIssues->item(i, 0)->text() + QLatin1Char('/')
                    + form.gridIssues->item(i, 1)->text() + QLatin1Char('/')
                    + form.gridIssues->item(i, 3)->text();
        // With the captions in row 2, sheet rows 3, 4, 5, 7 and 8 are preview rows 0 to 4; row 6
        // has no preview row. Of two equal codes only the later is listed, and it names the
        // earlier row.
        EXPECT_EQ(issues,
            QStringList({u("5/启用日期/不是日期"), u("5/原值/单元格是错误值 #DIV/0!"),
                u("7/资产分类/类别“运输设备\\轿车”不存在，请先在资产类别中添加，或改为已有的类别"),
                u("7/原值/不是数字"), u("8/编    码/资产编号与表中第 3 行重复")}));

        QAbstractItemModel* grid = form.DBGridEh3->model();
        const ImportPreview& preview = form.preview();
        // Takes a preview row and a field name and writes the text as an edit would, so dates,
        // numbers and categories pass through the same checks as typed ones.
        auto edit = [&](int row, const char* field, const char* text) {
            grid->setData(grid->index(row, preview.columnOf(u(field))), u(text), Qt::EditRole);
        };
        edit(2, "F_begDate", "2021年7月1日");
        edit(2, "F_OriginValue", "3000");
        // A path typed without its leading backslashes is accepted and stored in full, as the
        // check on XL-004 below shows.
        edit(3, "F_type", "交通工具\\小轿车");
        edit(3, "F_OriginValue", "200,000");
        edit(4, "F_code", "XL-005");
        EXPECT_EQ(form.gridIssues->rowCount(), 0);
        form.Button4->click();
        EXPECT_EQ(host.texts().last(), u("导入非常成功，请检查资料表核对！"));
        EXPECT_EQ(count(), 5);

        // A column name cannot be bound as a parameter, so it is put into the statement by arg,
        // while the code is bound.
        auto value = [this](const char* column, const char* code) {
            return t.dm().QueryString(
                QStringLiteral("select %1 from t_assets where F_code = :c").arg(QLatin1String(column)),
                {{QStringLiteral("c"), u(code)}});
        };
        EXPECT_EQ(value("F_name", "XL-001"), u("台式电脑"));
        // Only the first ten characters are compared, which leaves out a time part if the engine
        // returns one.
        EXPECT_EQ(value("F_buyDate", "XL-001").left(10), u("2023-03-15")) << "a date cell";
        EXPECT_EQ(value("F_begDate", "XL-001").left(10), u("2023-04-01"))
            << "a date cell in a Chinese format";
        EXPECT_EQ(value("F_buyDate", "XL-002").left(10), u("2022-12-05")) << "a date typed as text";
        EXPECT_EQ(value("F_type", "XL-002"), u("\\\\办公设备\\打印机")) << "a category by its name";
        EXPECT_EQ(value("F_UseYears", "XL-002"), u("3")) << "the card's default";
        EXPECT_EQ(value("F_OriginValue", "XL-002"), u("1250.5"));
        EXPECT_EQ(value("F_begDate", "XL-003").left(10), u("2021-07-01"));
        EXPECT_EQ(value("F_type", "XL-003"), u("\\\\电子设备\\影音设备\\投影仪"));
        EXPECT_EQ(value("F_type", "XL-004"), u("\\\\交通工具\\小轿车"));
        EXPECT_EQ(value("F_UseYears", "XL-004"), u("8")) << "full-width digits";
        EXPECT_EQ(value("F_OriginValue", "XL-004"), u("200000"));
        // In Qt a null string equals an empty one, so this holds whether the column is NULL or ''.
        EXPECT_EQ(value("F_useDept", "XL-005"), QString()) << "an empty cell";
        EXPECT_EQ(value("F_memo2", "XL-005"), u("仓库"));
    }
}

QX_INSTANTIATE_ENGINES(TfrmExcelImportTest);
