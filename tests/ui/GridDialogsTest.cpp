/*
 * Tests the column chooser and the sort dialog of a grid, which needs no database since only its
 * columns are used. The calls that open a modal dialog block until it closes, so whenShown queues
 * the operator's actions beforehand and they run inside the dialog's own event loop. The tests of
 * clicks and moves show the sort form directly instead and look at its rows, directions and
 * resulting criteria.
 */
#include "DataGrid.h"
#include "GridTestData.h"
#include "TFrmDispFieldXZ.h"
#include "TfrmRowArrangeGl.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QList<GridColumn> Columns = {{"F_code", "编码"}, {"F_name", "名称"}, {"F_spec", "规格"}};

// Acts on the modal dialog a call opens, once it is showing.
template <typename Dialog> void whenShown(std::function<void(Dialog*)> act)
{
    // The timer fires only once an event loop runs, which here is the one of the modal dialog. So
    // whenShown must be called before the dialog is opened, and act has to close it, or the
    // blocking call never returns. With no modal window, or one of another class, the cast gives
    // null and the test fails.
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        act(d);
    });
}

void doubleClickRow(TfrmRowArrangeGl* form, int row, int column = 0)
{
    QTableWidget* list = form->vle1;
    // The rectangle is in viewport coordinates, which is why the clicks go to the viewport and not
    // to the table.
    const QRect cell = list->visualItemRect(list->item(row, column));
    // As a person's double click: a press that selects the row, then the double click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
}

QStringList headings(TfrmRowArrangeGl* form)
{
    QStringList out;
    for (int r = 0; r < form->vle1->rowCount(); ++r)
        out << form->vle1->item(r, 0)->text();
    return out;
}

} // namespace

TEST(FieldChooser, CancelChangesNothingAndOkShowsExactlyTheTickedColumns)
{
    DataGrid grid;
    grid.setColumns(Columns);
    // Starts with the third column hidden, so the list must show one unticked entry.
    grid.setColumnVisible(2, false);

    whenShown<TFrmDispFieldXZ>([](TFrmDispFieldXZ* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("字段列表"));
        EXPECT_EQ(f->CheckListBox1->count(), 3) << "hidden columns are listed too";
        EXPECT_EQ(f->CheckListBox1->item(2)->checkState(), Qt::Unchecked);
        // A tick is changed before cancelling, so the checks below show that it is thrown away.
        f->CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
        f->BitBtn2->click();
    });
    EXPECT_FALSE(ChooseGridColumns(&grid));
    EXPECT_TRUE(grid.isColumnVisible(0));
    EXPECT_FALSE(grid.isColumnVisible(2));

    whenShown<TFrmDispFieldXZ>([](TFrmDispFieldXZ* f) {
        f->CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
        f->CheckListBox1->item(2)->setCheckState(Qt::Checked);
        f->BitBtn1->click();
    });
    EXPECT_TRUE(ChooseGridColumns(&grid));
    EXPECT_FALSE(grid.isColumnVisible(0));
    EXPECT_TRUE(grid.isColumnVisible(1));
    EXPECT_TRUE(grid.isColumnVisible(2));
}

TEST(SortDialog, DoubleClicksCycleTheDirectionBackToEmpty)
{
    DataGrid grid;
    grid.setColumns(Columns);
    TfrmRowArrangeGl form;
    form.load(&grid);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The direction before any click; three double clicks then lead through both directions and
    // back to empty.
    const QStringList seen = {form.direction(1)};
    QStringList cycle = seen;
    for (int i = 0; i < 3; ++i) {
        doubleClickRow(&form, 1);
        cycle << form.direction(1);
    }
    EXPECT_EQ(cycle, QStringList({"", QStringLiteral("升序"), QStringLiteral("降序"), ""}));
    // Rows with an empty direction give no sort key.
    EXPECT_TRUE(form.criteria().isEmpty());

    // The hint's "空白处": a double click on the empty direction cell cycles it as well.
    EXPECT_TRUE(form.hint->text().contains(QStringLiteral("双击空白处切换排序方式")));
    doubleClickRow(&form, 2, 1);
    EXPECT_EQ(form.direction(2), QStringLiteral("升序"));
    EXPECT_EQ(form.vle1->indexWidget(form.vle1->model()->index(2, 1)), nullptr) << "no editor opened";
}

TEST(SortDialog, MovesCarryHeadingDirectionAndFieldAndStopAtTheEnds)
{
    DataGrid grid;
    grid.setColumns(Columns);
    TfrmRowArrangeGl form;
    form.load(&grid);
    form.show();
    form.cycleDirection(2); // 规格 ascending
    form.cycleDirection(0); // 编码 ascending ...
    form.cycleDirection(0); // ... then descending
    // The order before any move; the directions set above must travel with their rows.
    const QStringList start = headings(&form);

    form.vle1->setCurrentCell(0, 0);
    form.Button1->click(); // top row: nothing
    EXPECT_EQ(headings(&form), start);
    form.vle1->setCurrentCell(2, 0);
    form.Button2->click(); // bottom row: nothing
    EXPECT_EQ(headings(&form), start);

    // Clicked twice without selecting again: the current row has to move along with its heading,
    // or the second click would move another row.
    form.Button1->click(); // 规格 up to the middle
    form.Button1->click(); // and to the top
    EXPECT_EQ(form.vle1->currentRow(), 0);
    EXPECT_EQ(headings(&form), QStringList({start[2], start[0], start[1]}));
    EXPECT_EQ(form.direction(0), QStringLiteral("升序"));
    // Keys follow the rows from top to bottom, with field names in lower case. 名称 has no direction
    // and is left out; 编码 kept its descending direction on the way down.
    EXPECT_EQ(form.criteria(), QList<GridSortKey>({{"f_spec", false}, {"f_code", true}}));
}

TEST(SortDialog, CancelReturnsNothingAndOkReturnsTheCriteria)
{
    DataGrid grid;
    grid.setColumns(Columns);
    whenShown<TfrmRowArrangeGl>([](TfrmRowArrangeGl* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("排序对话框"));
        // Gives the form a criterion to return, so the empty result below comes from the cancel
        // and not from an untouched form.
        f->cycleDirection(1);
        f->Button4->click();
    });
    EXPECT_TRUE(ChooseSortOrder(&grid).isEmpty());
    whenShown<TfrmRowArrangeGl>([](TfrmRowArrangeGl* f) {
        f->cycleDirection(1);
        f->Button3->click();
    });
    EXPECT_EQ(ChooseSortOrder(&grid), QList<GridSortKey>({{"f_name", false}}));
}
