/*
 * Drives the asset query dialog and the asset picker against a real database and checks the
 * statements, codes and lists they give back. Dialogs opened through BuildAdvancedQuery, PickAsset
 * or the category button block the test, so a step is queued with whenShown before the call and
 * runs inside the dialog's own event loop. What a step sees is copied into locals and checked
 * there or after the call returns. The fixture fills codes, categories and five cards for each
 * test, and the expected lists all derive from those cards.
 */
#include "CategoryTree.h"
#include "CategoryTreeView.h"
#include "CheckedDateEdit.h"
#include "DataGrid.h"
#include "OperState.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "TDLGassetXZ.h"
#include "TDlgAssetCx.h"
#include "TFrmTreeCodeMan.h"
#include "TestDb.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Runs step on the modal dialog of type T as soon as the event loop shows it; a dialog left
// open is closed after a while so a failing step never hangs the run.
template <typename T> void whenShown(const std::function<void(T*)>& step)
{
    // Must be queued before the call that opens the dialog: that call does not return until the
    // dialog closes, and the zero timer fires from its event loop.
    QTimer::singleShot(0, qApp, [step] {
        auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dlg) {
            ADD_FAILURE() << "no modal dialog";
            return;
        }
        QApplication::setActiveWindow(dlg);
        step(dlg);
        // Started after the step with dlg as context, so it is dropped if the step has already
        // closed the dialog and the dialog is destroyed.
        QTimer::singleShot(15000, dlg, &QDialog::reject);
    });
}

// Walks the whole tree from the top and returns the first item whose first column equals the name,
// or null. Callers use the result without checking it, so the name must exist in the fixture's
// categories.
QTreeWidgetItem* nodeNamed(QTreeWidget* tree, const QString& name)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == name)
            return *it;
    return nullptr;
}

// Keeps the grid's row order, so comparing the result also checks the sorting.
QStringList gridCodes(DataGrid* grid)
{
    QStringList out;
    for (int i = 0; i < grid->rowCount(); ++i)
        out << grid->value(i, "F_code").toString();
    return out;
}

} // namespace

class AssetQueryDialogs : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone; without this
        // check the inserts would run with no usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        DataServices& dm = t.dm();
        for (const char* state : {"在用", "在修", "闲置"})
            ASSERT_TRUE(dm.ExecSql(
                "insert into t_code (F_name, F_type) values (:n, 'usestate')", {{"n", text(state)}}));
        for (const char* dept : {"技术部", "财务部"})
            ASSERT_TRUE(dm.ExecSql(
                "insert into t_code (F_name, F_type) values (:n, 'usedept')", {{"n", text(dept)}}));
        // The parent 001 is added before its child 001001. In the stored paths a double backslash
        // opens the path and a single one parts the levels; the literals show each of them
        // escaped.
        CategoryTree tree(dm);
        ASSERT_EQ(tree.Add("001", text("电子设备"), text("\\\\电子设备")), CategoryTree::Outcome::Done);
        ASSERT_EQ(tree.Add("001001", text("电脑"), text("\\\\电子设备\\电脑")), CategoryTree::Outcome::Done);
        ASSERT_EQ(tree.Add("002", text("家具"), text("\\\\家具")), CategoryTree::Outcome::Done);
        struct Card
        {
            const char* code;
            const char* type;
            const char* name;
            const char* dept;
            const char* begDate;
            int disposed;
        };
        // A1 carries a time of day on the last day of the range used below, so an upper bound that
        // stopped at midnight would lose it. The other cards each differ from A1 in at least one
        // thing a filter has to notice.
        const Card cards[] = {
            {"A1", "\\\\电子设备\\电脑", "笔记本电脑", "技术部", "2024-03-15 09:30:00", 0},
            {"A10", "\\\\电子设备", "交换机", "技术部", "2024-04-01", 0},
            {"A1-x", "\\\\家具", "电脑桌", "财务部", "2024-03-01", 0},
            {"BA1", "\\\\电子设备\\电脑", "台式电脑", "技术部", "2024-03-02", 0},
            {"A1z", "\\\\电子设备\\电脑", "报废电脑", "技术部", "2024-03-03", 1},
        };
        for (const Card& c : cards)
            ASSERT_TRUE(
                dm.ExecSql("insert into t_assets (F_code, F_type, F_name, F_useDept, F_begDate, F_delFlag) "
                           "values (:c, :t, :n, :d, :b, :f)",
                    {{"c", c.code}, {"t", text(c.type)}, {"n", text(c.name)}, {"d", text(c.dept)},
                        {"b", c.begDate}, {"f", c.disposed}}));
    }
    // s.where holds a complete select, not just a condition: it is wrapped as a derived table
    // here, so it has to deliver F_code. Sorting outside makes the result comparable whatever
    // order the engine returns.
    QStringList listed(const AssetListStatement& s)
    {
        return t.dm().ComboItems("select F_code from (" + s.where + ") x order by F_code", s.params);
    }

    ScriptedHost host;
    ScopedOperState login;
};

// Two of the three ways out type a code first, so a filter already entered must not leak into the
// statement. An empty where with no parameters is how the caller learns that the query was
// dropped.
TEST_P(AssetQueryDialogs, ClosingTheQueryDialogGivesNoStatement)
{
    const std::function<void(TDlgAssetCx*)> closes[] = {
        [](TDlgAssetCx* d) {
            d->edtcode->setText("A1");
            d->Button2->click();
        },
        [](TDlgAssetCx* d) {
            d->edtcode->setText("A1");
            QTest::keyClick(d->edtcode, Qt::Key_Escape);
        },
        [](TDlgAssetCx* d) { d->close(); },
    };
    for (const auto& close : closes) {
        whenShown<TDlgAssetCx>(close);
        const AssetListStatement s = BuildAdvancedQuery(t.dm(), nullptr);
        EXPECT_TRUE(s.where.isEmpty());
        EXPECT_TRUE(s.params.isEmpty());
    }
}

TEST_P(AssetQueryDialogs, AFilledQueryDialogListsTheAssetsItDescribes)
{
    // The captions come from KeyValues: entries 1 and 6 appear on lblZF[0] and lblZF[5], entries
    // 10 and 12 on chkRange[2] and chkRange[4]. They have to be set before the dialog is built.
    OperState& oper = CurOper();
    oper.DeptFlag = 1;
    oper.OperDept = text("技术部");
    oper.KeyValues[1] = text("品牌");
    oper.KeyValues[6] = text("颜色");
    oper.KeyValues[10] = text("验收日期");
    oper.KeyValues[12] = text("保修到期");

    QStringList states;
    whenShown<TDlgAssetCx>([&](TDlgAssetCx* d) {
        EXPECT_EQ(d->windowTitle(), text("资产查询对话框"));
        EXPECT_EQ(d->lblZF[0]->text(), text("品牌："));
        EXPECT_EQ(d->lblZF[5]->text(), text("颜色："));
        EXPECT_EQ(d->chkRange[1]->text(), text("入帐日期：自"));
        EXPECT_EQ(d->chkRange[2]->text(), text("验收日期：自"));
        EXPECT_EQ(d->chkRange[4]->text(), text("保修到期：自"));
        EXPECT_EQ(d->findChild<CheckedDateEdit*>("dtptoDate4"), d->dtpTo[4]);
        const QDate today = QDate::currentDate();
        for (int r = 0; r < AdvancedDateCount; ++r) {
            EXPECT_FALSE(d->chkRange[r]->isChecked());
            EXPECT_FALSE(d->dtpFrom[r]->isEnabled());
            EXPECT_FALSE(d->dtpTo[r]->isEnabled());
            // Both bounds are ticked although disabled, so switching a range on by its own box
            // brings in both dates, first of the month to today.
            EXPECT_TRUE(d->dtpFrom[r]->isChecked() && d->dtpTo[r]->isChecked());
            EXPECT_EQ(d->dtpFrom[r]->date(), QDate(today.year(), today.month(), 1));
            EXPECT_EQ(d->dtpTo[r]->date(), today);
        }
        EXPECT_EQ(d->RadioGroup1->checkedId(), int(AdvancedQueryFilter::InUse));
        EXPECT_FALSE(d->cbbUseDept->isEnabled()) << "an operator bound to a department cannot choose";
        EXPECT_EQ(d->cbbUseDept->currentText(), text("技术部"));

        // The combo gets the focus before its items are read, so the check holds whether the list
        // is loaded at once or on focus.
        d->cbbUseState->setFocus();
        for (int i = 0; i < d->cbbUseState->count(); ++i)
            states << d->cbbUseState->itemText(i);

        // The blanks have to be trimmed and the rest used as a prefix: " A1 " must still find A1
        // and A1z.
        d->edtcode->setText(" A1 ");
        d->RadioGroup1->button(AdvancedQueryFilter::All)->setChecked(true);
        d->chkRange[1]->setChecked(true);
        EXPECT_TRUE(d->dtpFrom[1]->isEnabled());
        d->dtpFrom[1]->setDate(QDate(2024, 3, 1));
        d->dtpTo[1]->setDate(QDate(2024, 3, 15));
        // Ctrl+S in an edit field accepts the dialog, which ends the blocking call below.
        QTest::keyClick(d->edtcode, Qt::Key_S, Qt::ControlModifier);
    });
    const AssetListStatement s = BuildAdvancedQuery(t.dm(), nullptr);
    states.sort(); // "select distinct" promises no order
    QStringList stored = {text("在用"), text("在修"), text("闲置")};
    stored.sort();
    EXPECT_EQ(states, stored);
    // A10 falls after the range, A1-x lies in another department, BA1 does not begin with A1; A1z
    // is disposed but "全部" was chosen.
    EXPECT_EQ(listed(s), QStringList({"A1", "A1z"}));
    // The statement must stay unordered so that it can be wrapped in another select, as listed()
    // does.
    EXPECT_FALSE(s.where.contains("order by", Qt::CaseInsensitive));
    EXPECT_TRUE(host.messages.isEmpty());
}

// The dialog is opened with show(), which does not block, so the keys are sent directly. It has to
// be the active window for focusWidget() to report its fields.
TEST_P(AssetQueryDialogs, EnterWalksTheFieldsButNotTheMemo)
{
    TDlgAssetCx dlg(t.dm());
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    dlg.edtcode->setFocus();
    QTest::keyClick(dlg.edtcode, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dlg.edtName);
    dlg.memo2->setFocus();
    QTest::keyClicks(dlg.memo2, "a");
    QTest::keyClick(dlg.memo2, Qt::Key_Return);
    QTest::keyClicks(dlg.memo2, "b");
    EXPECT_EQ(dlg.memo2->toPlainText(), "a\nb");
    // Rejected is also a QDialog's result before it is closed, so the visibility check below is
    // what shows that it stayed open.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(dlg.isVisible()) << "Enter neither queries nor closes";
}

TEST_P(AssetQueryDialogs, TheCategoryButtonPutsThePickedPathIntoTheField)
{
    TDlgAssetCx dlg(t.dm());
    dlg.show();
    // Old text in the field shows that a picked path replaces it and is not appended.
    dlg.edttype->setText(text("旧"));
    whenShown<TFrmTreeCodeMan>([](TFrmTreeCodeMan* tree) {
        tree->tvTree->setCurrentItem(nodeNamed(tree->tvTree, text("电脑")));
        tree->BitBtn1->click();
    });
    dlg.SpeedButton3->click();
    EXPECT_EQ(dlg.edttype->text(), text("\\\\电子设备\\电脑"));
    // Queued again because each whenShown serves one dialog. Cancelling must leave the path from
    // the first round in place.
    whenShown<TFrmTreeCodeMan>([](TFrmTreeCodeMan* tree) { tree->BitBtn2->click(); });
    dlg.SpeedButton3->click();
    EXPECT_EQ(dlg.edttype->text(), text("\\\\电子设备\\电脑")) << "cancelling keeps the field";
}

TEST_P(AssetQueryDialogs, ThePickerListsTheChosenCategoryAndAnswersWithACode)
{
    // Before a node is chosen nothing is listed, typing included; then the subtree is.
    QStringList before, afterTyping, subtree, root;
    QStringList addedWith; // the class of each parent the card was given
    whenShown<TDLGassetXZ>([&](TDLGassetXZ* d) {
        EXPECT_EQ(d->windowTitle(), text("固定资产选择"));
        EXPECT_EQ(d->size(), QSize(678, 468));
        EXPECT_TRUE(d->BitBtn1->isDefault());
        struct Image
        {
            QString node;
            int normal, selected;
        };
        // The childless 家具 shares images 2 and 3 with 电脑 although it sits a level higher, while
        // 电子设备, which has a child, shows image 1 in both states.
        const Image images[] = {
            {text("资产类型"), 0, 0}, {text("电子设备"), 1, 1}, {text("电脑"), 2, 3}, {text("家具"), 2, 3}};
        for (const Image& i : images) {
            const QIcon icon = nodeNamed(d->tvTree, i.node)->icon(0);
            // QIcon has no equality operator, so the rendered pixels of both modes are compared.
            EXPECT_EQ(
                icon.pixmap(16, QIcon::Normal).toImage(), PickerTreeImage(i.normal).pixmap(16).toImage())
                << i.node.toStdString();
            EXPECT_EQ(
                icon.pixmap(16, QIcon::Selected).toImage(), PickerTreeImage(i.selected).pixmap(16).toImage())
                << i.node.toStdString();
        }
        before = gridCodes(d->DBGridEh1);
        d->edtName->setText(text("电"));
        afterTyping = gridCodes(d->DBGridEh1);
        d->BitBtn4->click();
        EXPECT_TRUE(gridCodes(d->DBGridEh1).isEmpty()) << "adding an asset does not refresh the list";

        d->tvTree->setCurrentItem(nodeNamed(d->tvTree, text("电子设备")));
        // Clearing the name removes the filter typed above; left in place it would drop A10, whose
        // name 交换机 does not contain 电.
        d->edtName->clear();
        subtree = gridCodes(d->DBGridEh1);
        d->tvTree->setCurrentItem(d->tvTree->topLevelItem(0));
        d->BitBtn3->click();
        root = gridCodes(d->DBGridEh1);
        // A1-x is the second row, so the returned code has to come from the current row and not
        // from the first.
        d->DBGridEh1->locate("F_code", "A1-x");
        d->BitBtn1->click();
    });
    // OLD stands for the code the form already holds. The callback receives the picker itself as
    // parent, which is what addedWith proves.
    const QString picked = PickAsset(
        t.dm(), nullptr, "OLD", [&](QWidget* parent) { addedWith << parent->metaObject()->className(); });
    EXPECT_TRUE(before.isEmpty());
    EXPECT_TRUE(afterTyping.isEmpty());
    EXPECT_EQ(subtree, QStringList({"A1", "A10", "BA1"})) << "ordered by code, disposed left out";
    EXPECT_EQ(root, QStringList({"A1", "A1-x", "A10", "BA1"}));
    EXPECT_EQ(picked, "A1-x");
    EXPECT_EQ(addedWith, QStringList({"TDLGassetXZ"}));
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(AssetQueryDialogs, ThePickerKeepsTheCodeItWasGivenUnlessARowIsAccepted)
{
    struct Case
    {
        const char* what;
        std::function<void(TDLGassetXZ*)> step;
        QString result;
    };
    // The first two cases list the whole tree before leaving, so rows are there to be taken and
    // OLD must still come back. Accepting with no row listed must not blank the code either.
    const Case cases[] = {
        {"cancel",
            [](TDLGassetXZ* d) {
                d->tvTree->setCurrentItem(d->tvTree->topLevelItem(0));
                d->BitBtn3->click();
                d->BitBtn2->click();
            },
            "OLD"},
        {"escape",
            [](TDLGassetXZ* d) {
                d->tvTree->setCurrentItem(d->tvTree->topLevelItem(0));
                d->BitBtn3->click();
                QTest::keyClick(d->edtCode, Qt::Key_Escape);
            },
            "OLD"},
        {"accept an empty list", [](TDLGassetXZ* d) { d->BitBtn1->click(); }, "OLD"},
        {"double click a node, then a row",
            [](TDLGassetXZ* d) {
                QTreeWidgetItem* node = nodeNamed(d->tvTree, text("家具"));
                // Scrolling first brings the node into view; visualItemRect gives viewport
                // coordinates, so the mouse events go to the viewport as well.
                d->tvTree->scrollToItem(node);
                const QPoint at = d->tvTree->visualItemRect(node).center();
                QTest::mouseClick(d->tvTree->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(d->tvTree->viewport(), Qt::LeftButton, {}, at);
                // A failed ASSERT leaves just this step, and the timer in whenShown then closes
                // the dialog. The double click has to fill the list without the query button.
                ASSERT_EQ(gridCodes(d->DBGridEh1), QStringList({"A1-x"}));
                QTableView* view = d->DBGridEh1->view();
                const QPoint cell = view->visualRect(view->model()->index(0, 1)).center();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
            },
            "A1-x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        whenShown<TDLGassetXZ>(c.step);
        EXPECT_EQ(PickAsset(t.dm(), nullptr, "OLD", {}), c.result);
    }
}

TEST_P(AssetQueryDialogs, ThePickerShowsOnlyTheOperatorsDepartmentsAndHidesAddWithoutACard)
{
    CurOper().DeptFlag = 1;
    CurOper().OperDept = text("财务部");
    QStringList shown;
    // Starts as true, so the check below fails if the step did not run. Visibility is read inside
    // the step because a child of a hidden dialog counts as invisible.
    bool addVisible = true;
    whenShown<TDLGassetXZ>([&](TDLGassetXZ* d) {
        addVisible = d->BitBtn4->isVisible();
        d->tvTree->setCurrentItem(d->tvTree->topLevelItem(0));
        d->BitBtn3->click();
        shown = gridCodes(d->DBGridEh1);
        d->BitBtn2->click();
    });
    // The empty callback means there is no card to add assets with, so the add button must be
    // hidden. Of the four cards in use, 财务部 owns A1-x alone.
    PickAsset(t.dm(), nullptr, "", {});
    EXPECT_EQ(shown, QStringList({"A1-x"}));
    EXPECT_FALSE(addVisible);
}

// TEST_P bodies do not run until their fixture is instantiated.
QX_INSTANTIATE_ENGINES(AssetQueryDialogs);
