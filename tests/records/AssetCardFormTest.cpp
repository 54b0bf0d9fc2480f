/*
 * Drives the asset card dialog as an operator would and checks both what its widgets show and what
 * lands in t_assets. A test seeds rows, opens the shared grid on them, builds a form and hands
 * run() a body, which executes inside the dialog's own modal loop. Message boxes go to a scripted
 * host that supplies the answers and records the texts, so a refusal can be checked without
 * anybody clicking. The grid is a snapshot that the form moves through and reopens after a save,
 * which is why rows are normally added before the list is opened. Every test is parameterised on
 * the database engine.
 */
#include "AssetCard.h"
#include "AssetListQuery.h"
#include "CategoryTree.h"
#include "CategoryTreeView.h"
#include "CheckedDateEdit.h"
#include "DataGrid.h"
#include "DateText.h"
#include "NumberEdit.h"
#include "OperState.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "SqlValue.h"
#include "TFrmTreeCodeMan.h"
#include "TestDb.h"
#include "TfrmAssetEdit.h"
#include "Workstation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <functional>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Replaces a number field's text as a person types it.
void typeInto(QLineEdit* edit, const QString& typed)
{
    // With everything selected, the first key replaces the old text instead of being added to it.
    // Real key events also pass through any validator and emit textEdited, which a plain setText
    // does not.
    edit->selectAll();
    QTest::keyClicks(edit, typed);
}

// Host services that let a test act as another workstation while a question is on screen.
class QuestionHookHost : public ScriptedHost
{
public:
    // One-shot hook: it runs at the first question after it is set and is then gone.
    std::function<void()> onQuestion;
    int showMess(const QString& message, int kind) override
    {
        // The exchange empties the member before the call, so a question raised by the hook
        // itself, or any later one, cannot run it twice. The hook finishes before the base class
        // returns the scripted answer, so the form acts on that answer with the other
        // workstation's change already in the database.
        if (kind == MessQuestion && onQuestion)
            std::exchange(onQuestion, nullptr)();
        return ScriptedHost::showMess(message, kind);
    }
};

} // namespace

// Forms are locals of the tests while the grid, host and counter belong to the fixture, so a form
// is destroyed before the objects it points to.
class AssetCardForm : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked for here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests rely on exactly these three departments: the unrestricted drop-down must count
        // 3, and the restricted modes must pick from them.
        for (const char* dept : {"财务部", "行政部", "后勤部"})
            ASSERT_TRUE(t.dm().ExecSql(
                "insert into t_code (F_name, F_type) values (:n, 'usedept')", {{"n", text(dept)}}));
        ASSERT_TRUE(t.dm().ExecSql(
            "insert into t_code (F_name, F_type) values (:n, 'usestate')", {{"n", text("在用")}}));
        // Only two columns are displayed, yet the tests also read F_ID from the grid, since the
        // query selects every field.
        grid.setColumns({GridColumn {"F_code", text("编码")}, GridColumn {"F_name", text("名称")}});
    }

    // Goes through the same save function as real cards, with defaults for all but code and name.
    // The grid does not notice the new row; the list has to be opened afterwards for it to appear.
    int addAsset(const QString& code, const QString& name)
    {
        AssetCard c = NewAssetCard(QDate::currentDate());
        c.code = code;
        c.name = name;
        const AssetSaveResult r = SaveAssetCard(t.dm(), c, {}, "seed", QDate::currentDate());
        // A non-fatal check, because the ASSERT macros return without a value and cannot be used
        // in a function that returns int.
        EXPECT_TRUE(r.saved());
        return r.id;
    }
    void openList()
    {
        ASSERT_TRUE(grid.open(t.dm(), RowQuery {"select * from t_assets", {}, "F_ID", {{"F_ID"}}}));
    }

    // Shows the card modally and runs body while it is open; the card is cancelled afterwards
    // unless body closed it. Returns the dialog result.
    int run(TfrmAssetEdit& form, int mode, const std::function<void()>& body)
    {
        // Queued before ShowCard blocks, so it fires on the first turn of the dialog's event loop,
        // when the card is already on screen. The body and the form are captured by reference,
        // which holds because ShowCard keeps this function on the stack meanwhile.
        QTimer::singleShot(0, &form, [&] {
            body();
            // A failed ASSERT leaves only the body, not this lambda, so the card is still closed
            // here; otherwise the modal loop would never end and the test would hang.
            if (form.isVisible())
                form.reject();
        });
        return form.ShowCard(mode);
    }
    QString stored(int id, const char* field)
    {
        // A column name cannot be a bound parameter, so it is put into the text, while the id is
        // bound. The value comes back as text straight from the table, independent of what the
        // form or the grid shows.
        return t.dm().QueryString(
            QStringLiteral("select %1 from t_assets where F_ID = :id").arg(field), {{"id", id}});
    }
    int assets() { return t.dm().QueryInt("select count(*) from t_assets"); }

    // Tests that need other rights, formats or captions set them on CurOper() before they build
    // the form.
    ScopedOperState login {"clerk"};
    ScriptedHost host;
    DataGrid grid;
    int counted = 0;
    // Counts the list reopenings a save announces.
    void countReopens(TfrmAssetEdit& form)
    {
        // The lambda captures the fixture without a context object, so the connection lasts as
        // long as the form does, and the fixture outlives it.
        QObject::connect(&form, &TfrmAssetEdit::listReopened, [this] { ++counted; });
    }
};

// Saves three assets through one open card: the first filled in completely, the next two with only
// a name, the last with continuous add switched off so that the card closes.
TEST_P(AssetCardForm, ContinuousAddKeepsTheDepartmentAndClearsTheRest)
{
    openList();
    TfrmAssetEdit form(t.dm(), &grid);
    countReopens(form);
    const int result = run(form, TfrmAssetEdit::ModeNew, [&] {
        EXPECT_EQ(form.windowTitle(), text("固定资产资料 - 新增"));
        EXPECT_TRUE(form.CheckBox1->isVisible());
        EXPECT_TRUE(form.CheckBox1->isChecked());
        EXPECT_FALSE(form.DBNavigator1->isVisible());
        EXPECT_EQ(form.cbbUseDept->count(), 3);
        EXPECT_FALSE(form.cbbUseDept->currentText().isEmpty()) << "a blank department takes the first item";
        EXPECT_EQ(form.cbbMethod->currentText(), "");
        EXPECT_EQ(form.rceUseYears->value(), 3);

        form.cbbUseDept->setEditText(text("行政部"));
        form.edtcode->setText("N1");
        form.edtName->setText(text("打印机"));
        form.cePrice->setValue(100);
        form.dtpBuildDate->setDate(QDate(2020, 5, 6));
        form.dtpBuildDate->setChecked(true);
        form.dtpRQ[0]->setDate(QDate(2021, 1, 2));
        form.dtpRQ[0]->setChecked(true);
        form.cbDelFlag->setChecked(true);
        form.Button1Click();
        ASSERT_TRUE(form.isVisible()) << "continuous add keeps the card open";
        // The card is already cleared for the next asset at this point, but savedId() still names
        // the row just written.
        const int first = form.savedId();
        EXPECT_EQ(stored(first, "F_name"), text("打印机"));
        EXPECT_EQ(stored(first, "F_useDept"), text("行政部"));
        // The stored date is normalised before the comparison, so the check does not hang on how
        // an engine writes a date as text.
        EXPECT_EQ(DateText::Text(stored(first, "F_buildDate")), "2020-05-06");
        // The list was opened on an empty table, so a count of 1 shows that the save reopened it.
        EXPECT_EQ(grid.rowCount(), 1);
        EXPECT_EQ(SqlValue::toInt(grid.value("F_ID")), first) << "the list moves to the saved asset";
        EXPECT_EQ(counted, 1);

        const AssetCard cleared = form.card();
        // Comparing the whole card catches any field left behind: code, price, both dates and the
        // disposal mark set above must be back at their defaults, with the department as the only
        // survivor.
        EXPECT_EQ(cleared, NewAssetCard(QDate::currentDate(), text("行政部")));
        EXPECT_EQ(form.focusWidget(), form.edtName);
        EXPECT_EQ(form.windowTitle(), text("固定资产资料 - 新增"));

        // No code is typed for this save or the next, and the test ends with no message recorded,
        // so cards with the code left at its default are not refused as duplicates.
        form.edtName->setText(text("扫描仪"));
        form.Button1Click();
        ASSERT_TRUE(form.isVisible());
        form.CheckBox1->setChecked(false);
        form.edtName->setText(text("投影仪"));
        form.Button1Click();
        EXPECT_FALSE(form.isVisible()) << "without continuous add the card closes";
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // All three rows carry the department although it was typed only once, for the first.
    EXPECT_EQ(
        t.dm().QueryInt("select count(*) from t_assets where F_useDept = :d", {{"d", text("行政部")}}), 3);
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(counted, 3);
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(AssetCardForm, OwnDepartmentModeFixesTheDepartmentAndSavesIt)
{
    // With flag 1 the operator works in OperDept alone: the field shows it from the start, cannot
    // be entered, and keeps it after a save clears the card.
    CurOper().DeptFlag = 1;
    CurOper().OperDept = text("财务部");
    openList();
    TfrmAssetEdit form(t.dm(), &grid);
    countReopens(form);
    int id = 0;
    run(form, TfrmAssetEdit::ModeNew, [&] {
        EXPECT_EQ(form.cbbUseDept->currentText(), text("财务部"));
        EXPECT_FALSE(form.cbbUseDept->isEnabled());
        EXPECT_EQ(form.cbbUseDept->focusPolicy(), Qt::NoFocus);
        form.edtName->setText(text("台式机"));
        form.Button1Click();
        EXPECT_EQ(form.cbbUseDept->currentText(), text("财务部"));
        id = form.savedId();
    });
    EXPECT_EQ(stored(id, "F_useDept"), text("财务部"));
}

TEST_P(AssetCardForm, ListedDepartmentsModeOffersOnlyTheListedOnes)
{
    CurOper().DeptFlag = 2;
    // The permitted departments are a comma-separated list of quoted names. 财务部 is seeded but not
    // listed here, so it must not be offered.
    CurOper().DeptQX = text("'行政部','后勤部'");
    // A card without a list is allowed; the tests that need no navigation pass null.
    TfrmAssetEdit form(t.dm(), nullptr);
    run(form, TfrmAssetEdit::ModeNew, [&] {
        QStringList items;
        for (int i = 0; i < form.cbbUseDept->count(); ++i)
            items << form.cbbUseDept->itemText(i);
        // Sorted because the order of the items is not what is being tested. QString compares by
        // code unit, which puts 后勤部 before 行政部, as the expected list has it.
        items.sort();
        EXPECT_EQ(items, QStringList({text("后勤部"), text("行政部")}));
        EXPECT_TRUE(form.cbbUseDept->isEnabled());
    });
}

// Walks A1, A3, A1, A2. The name typed on A1 must vanish with the move, and the save must hit A2,
// the asset shown, rather than the one the card was opened on.
TEST_P(AssetCardForm, EditNavigatesTheListAndSavesTheAssetShown)
{
    const int a1 = addAsset("A1", "first");
    const int a2 = addAsset("A2", "second");
    addAsset("A3", "third");
    openList();
    TfrmAssetEdit form(t.dm(), &grid);
    countReopens(form);
    const int result = run(form, TfrmAssetEdit::ModeEdit, [&] {
        EXPECT_EQ(form.windowTitle(), text("固定资产资料 - 修改"));
        EXPECT_FALSE(form.CheckBox1->isVisible());
        EXPECT_TRUE(form.DBNavigator1->isVisible());
        EXPECT_EQ(form.edtcode->text(), "A1");
        EXPECT_FALSE(form.nbPrior->isEnabled());
        form.nbLast->click();
        EXPECT_EQ(form.edtcode->text(), "A3");
        EXPECT_FALSE(form.nbNext->isEnabled());
        form.nbFirst->click();
        form.edtName->setText("dropped"); // unsaved changes go with the move
        form.nbNext->click();
        // Rows count from zero, so 1 is A2: the grid's current row follows the card's navigation
        // buttons.
        EXPECT_EQ(grid.currentRow(), 1);
        EXPECT_EQ(form.edtcode->text(), "A2");
        EXPECT_EQ(form.edtName->text(), "second");
        EXPECT_EQ(form.editId(), a2);
        form.edtName->setText("renamed");
        form.Button1Click();
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(stored(a1, "F_name"), "first");
    EXPECT_EQ(stored(a2, "F_name"), "renamed");
    EXPECT_EQ(assets(), 3);
    // The save reopened the list, yet its current row is still the edited asset and not the first
    // one.
    EXPECT_EQ(SqlValue::toInt(grid.value("F_ID")), a2);
    EXPECT_EQ(counted, 1);
    // Once closed, the form has left edit mode and is titled as a new card again.
    EXPECT_FALSE(form.isEditing());
    EXPECT_EQ(form.windowTitle(), text("固定资产资料 - 新增"));
}

TEST_P(AssetCardForm, AnAssetChangedMeanwhileIsNotOverwrittenAndReloadsOnRequest)
{
    const int id = addAsset("R1", "first");
    // Saved twice before: the card must carry the version it read, not a default.
    ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_rowver = 2 where F_ID = :id", {{"id", id}}));
    openList();
    TfrmAssetEdit form(t.dm(), &grid);
    countReopens(form);
    // One answer for one question: the offer to reload after the refused save.
    host.answers = {MessYes};
    run(form, TfrmAssetEdit::ModeEdit, [&] {
        // The card read version 2 and the row now has 3, so a save that checks the version it read
        // finds no match and must be refused.
        ASSERT_TRUE(t.dm().ExecSql(
            "update t_assets set F_spec = 'theirs', F_rowver = F_rowver + 1 where F_ID = :id", {{"id", id}}));
        form.edtName->setText("mine");
        form.Button1Click();
        EXPECT_TRUE(form.isVisible()) << "refused: the card stays open";
        EXPECT_EQ(form.edtspec->text(), "theirs") << "reloaded on request";
        EXPECT_EQ(form.edtName->text(), "first");
        form.edtName->setText("mine again");
        // The reload brought in version 3 along with the other operator's specification, so this
        // save matches, and it writes "theirs" back instead of wiping it.
        form.Button1Click();
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(stored(id, "F_spec"), "theirs");
    EXPECT_EQ(stored(id, "F_name"), "mine again");
    // Only the reload question was shown; the save that succeeded says nothing.
    EXPECT_EQ(host.messages.size(), 1);
}

// Each case has two foreign changes. The first, made before the save, raises the version so that
// the save is refused; the second, made while the reload question is open, takes the asset out of
// the list, so the reload the operator accepts no longer finds it there.
TEST_P(AssetCardForm, AReloadNeverPutsAnotherAssetInPlaceOfOneThatLeftTheList)
{
    // The card edits the second asset of a department's list; another workstation changes it
    // and then takes it out of the list. The reload the stale refusal offers must neither show
    // the list's first asset under the title "修改" nor let the retyped value be saved onto it.
    struct Case
    {
        const char* what;
        // Bound with the same three values in each case, although a statement uses only some of
        // them.
        const char* theirs; // run by the other workstation after the card read the asset
        const char* message;
    };
    const Case cases[] = {
        {"disposed", "update t_assets set F_delFlag = :yes, F_rowver = F_rowver + 1 where F_ID = :id",
            "该资产已被其他操作员报废，不在当前列表中，无法重新载入。本次输入仍保留在窗口中，未载入其他记录"
            "。"},
        {"deleted", "delete from t_assets where F_ID = :id",
            "该记录已被其他操作员删除，无法重新载入。本次输入仍保留在窗口中，未载入其他记录。"},
        {"moved to another department",
            "update t_assets set F_useDept = :dept, F_rowver = F_rowver + 1 where F_ID = :id",
            "该记录已被其他操作员修改，不再属于当前列表，无法重新载入。本次输入仍保留在窗口中，未载入其他记录"
            "。"},
    };
    // A second workstation's database access, so the changes come from outside the form's own data
    // module.
    Workstation other(t);
    ASSERT_TRUE(other.ok()) << other.error();
    AssetListFilter filter;
    filter.listAll = false;
    filter.listValue = text("财务部");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case leaves its rows behind, and the list must hold just the two assets of the
        // current case.
        ASSERT_TRUE(t.dm().ExecSql("delete from t_assets"));
        const int first = addAsset(QStringLiteral("F%1").arg(++n), "first");
        const int edited = addAsset(QStringLiteral("E%1").arg(n), "edited");
        // Assets are seeded without a department, so both are moved into the one the list is
        // filtered by.
        ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_useDept = :d", {{"d", text("财务部")}}));
        ASSERT_TRUE(grid.open(t.dm(), BuildAssetList(filter, CurOper(), t.dialect()).query()));
        // The edited asset must not be the first row: falling back to the first row is the mistake
        // looked for, and it would go unnoticed if both were the same.
        ASSERT_TRUE(grid.locate("F_ID", edited));
        TfrmAssetEdit form(t.dm(), &grid);
        QuestionHookHost hooked;
        // Yes accepts the reload after the first refused save, No declines it after the second.
        // The form is never handed this host, so constructing it is what directs the message boxes
        // to it.
        hooked.answers = {MessYes, MessNo};
        hooked.onQuestion = [&] {
            ASSERT_TRUE(
                other.dm().ExecSql(c.theirs, {{"id", edited}, {"yes", true}, {"dept", text("行政部")}}));
        };
        run(form, TfrmAssetEdit::ModeEdit, [&] {
            ASSERT_EQ(form.edtcode->text(), QStringLiteral("E%1").arg(n));
            // Another workstation's change makes the card's version stale.
            ASSERT_TRUE(other.dm().ExecSql(
                "update t_assets set F_spec = 'theirs', F_rowver = F_rowver + 1 where F_ID = :id",
                {{"id", edited}}));
            form.memo2->setPlainText("mine");
            form.Button1Click();
            // Message 0 is the reload question and 1 the warning that explains why nothing was
            // loaded. value() yields an empty pair when there is no second message, so the check
            // fails without reading past the end.
            EXPECT_EQ(hooked.messages.value(1), qMakePair(text(c.message), int(MessWarning)));
            EXPECT_EQ(form.edtcode->text(), QStringLiteral("E%1").arg(n)) << "not the list's first asset";
            EXPECT_EQ(form.memo2->toPlainText(), "mine") << "what was typed stays";
            EXPECT_EQ(form.windowTitle(), text("固定资产资料 - 修改"));
            EXPECT_EQ(form.editId(), edited);
            // Saving again is refused again; nothing lands on another asset.
            form.Button1Click();
            // The hook is used up by now, so this refusal comes from the state the first attempt
            // left behind.
            EXPECT_TRUE(form.isVisible());
        });
        EXPECT_EQ(stored(first, "F_memo2"), "");
        EXPECT_EQ(stored(first, "F_spec"), "");
        // Searches the whole table, which also covers the deleted asset, whose own row can no
        // longer be read.
        EXPECT_EQ(t.dm().QueryInt("select count(*) from t_assets where F_memo2 = 'mine'"), 0);
    }
}

TEST_P(AssetCardForm, ACopyStartsWithTheCurrentAssetAndIsANewRow)
{
    const int a1 = addAsset("A1", "first");
    openList();
    TfrmAssetEdit form(t.dm(), &grid);
    countReopens(form);
    run(form, TfrmAssetEdit::ModeCopy, [&] {
        EXPECT_EQ(form.windowTitle(), text("固定资产资料 - 新增"));
        EXPECT_EQ(form.edtName->text(), "first");
        // The copy takes over the code A1 too, so the first save is refused as a duplicate and the
        // card stays open for a new code.
        form.Button1Click();
        EXPECT_EQ(host.texts(), QStringList({text("资产编号重复，请重新输入！")}));
        form.edtcode->setText("A2");
        form.CheckBox1->setChecked(false);
        form.Button1Click();
    });
    EXPECT_EQ(assets(), 2);
    EXPECT_NE(form.savedId(), a1);
    EXPECT_EQ(stored(form.savedId(), "F_name"), "first");
}

TEST_P(AssetCardForm, StandaloneLeavesTheListAloneAndClosesAfterOneSave)
{
    addAsset("A1", "first");
    openList();
    // Added after the list was opened: the grid still holds 1 row while the table has 2. Any
    // reopening after the save would show 3, which makes the final row count a real test.
    addAsset("A2", "added elsewhere");
    TfrmAssetEdit form(t.dm(), &grid);
    countReopens(form);
    // The form does have the grid, so it is this setting, not a null list, that must keep the save
    // from touching it.
    form.SetStandalone();
    const int result = run(form, TfrmAssetEdit::ModeNew, [&] {
        EXPECT_FALSE(form.CheckBox1->isVisible());
        EXPECT_FALSE(form.DBNavigator1->isVisible());
        form.edtName->setText(text("新设备"));
        form.Button1Click();
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_GT(form.savedId(), 0);
    EXPECT_EQ(stored(form.savedId(), "F_name"), text("新设备"));
    EXPECT_EQ(grid.rowCount(), 1) << "the list was not reopened";
    EXPECT_EQ(counted, 0);
}

TEST_P(AssetCardForm, TypedAmountsRecomputeButLoadingShowsTheStoredValues)
{
    CurOper().TotalFormat = text("￥,0.00##");
    const int id = addAsset("A1", "first");
    // The stored amounts contradict each other on purpose: 3 × 2.5 is 7.5, not 1234.5, and 5 % of
    // 1234.5 is not 1. If loading recomputed anything, the first checks would see it.
    ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_amount = 3, F_price = 2.5, F_OriginValue = 1234.5, "
                               "F_Rate = 5, F_EndValue = 1 where F_ID = :id",
        {{"id", id}}));
    addAsset("A2", "second");
    openList();
    TfrmAssetEdit form(t.dm(), &grid);
    countReopens(form);
    run(form, TfrmAssetEdit::ModeEdit, [&] {
        EXPECT_EQ(form.ceOriginValue->value(), 1234.5);
        EXPECT_EQ(form.ceOriginValue->text(), text("￥1,234.50"));
        EXPECT_EQ(form.ceEndValue->value(), 1);
        EXPECT_TRUE(form.ceEndValue->isReadOnly());
        EXPECT_EQ(form.ceEndValue->focusPolicy(), Qt::NoFocus);

        // The same price typed again still counts as input: 3 × 2.5 gives 7.5, and 5 % of that is
        // 0.375.
        typeInto(form.cePrice, "2.5");
        EXPECT_EQ(form.ceOriginValue->value(), 7.5);
        EXPECT_EQ(form.ceEndValue->value(), 0.375);
        // Typing the original value leaves amount and price alone and only renews the end value: 5
        // % of 20 is 1.
        typeInto(form.ceOriginValue, "20");
        EXPECT_EQ(form.ceEndValue->value(), 1) << "a typed original value counts";
        // 4 × 2.5 = 10 replaces the typed 20.
        typeInto(form.rceAmount, "4");
        EXPECT_EQ(form.ceOriginValue->value(), 10) << "a later amount recomputes the typed original";
        // 10 % of 10 is 1, so a rate set from code recomputes as well, not just one typed by hand.
        form.rceRate->setValue(10);
        EXPECT_EQ(form.ceEndValue->value(), 1);
        // The fifth decimal is not taken at all; rounding would have given 1.2346.
        typeInto(form.cePrice, "1.23456");
        EXPECT_EQ(form.cePrice->value(), 1.2345) << "prices take four decimals";

        // Moving to A2 and back drops the edits and loads A1 from the table; that is what the
        // second asset is for.
        form.nbNext->click();
        form.nbFirst->click(); // loading again: nothing recomputed
        EXPECT_EQ(form.ceOriginValue->value(), 1234.5);
        EXPECT_EQ(form.ceEndValue->value(), 1);
        // After the reload the amount is 3 and the rate 5 again, so this price must store 3 × 0.5
        // = 1.5 and 5 % of it, 0.075.
        typeInto(form.cePrice, "0.5");
        form.Button1Click();
    });
    EXPECT_DOUBLE_EQ(SqlValue::toDouble(stored(id, "F_OriginValue")), 1.5);
    EXPECT_DOUBLE_EQ(SqlValue::toDouble(stored(id, "F_EndValue")), 0.075);
    EXPECT_DOUBLE_EQ(SqlValue::toDouble(stored(id, "F_price")), 0.5);
}

TEST_P(AssetCardForm, EveryNumberFieldShowsItsWholeValueAtTheDefaultSize)
{
    CurOper().PriceFormat = text("￥,0.00##");
    CurOper().TotalFormat = text("￥,0.00##");
    TfrmAssetEdit form(t.dm(), nullptr);
    run(form, TfrmAssetEdit::ModeNew, [&] {
        const QList<NumberEdit*> fields = form.findChildren<NumberEdit*>();
        // Guards the loops below, which would pass without checking anything if no field were
        // found.
        ASSERT_GE(fields.size(), 7);
        // From a short amount to one with eight integer digits and four decimals, which the format
        // also widens with a currency sign and group separators.
        for (const double value : {8300.0, 123456.7891, 98765432.1234}) {
            for (NumberEdit* e : fields) {
                e->setValue(value);
                // The room the line edit gives its text: its contents minus the text margins
                // and its own 2-pixel margins.
                QStyleOptionFrame opt;
                // initFrom fills in only the general state of the widget. The frame width has to
                // be added by hand, as the style takes it into account when it computes the
                // contents rectangle.
                opt.initFrom(e);
                opt.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e);
                const QRect contents = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
                const int room = contents.width() - e->textMargins().left() - e->textMargins().right() - 4;
                EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()), room)
                    << e->objectName().toStdString() << " cuts " << e->text().toStdString();
            }
        }
    });
}

TEST_P(AssetCardForm, RefusalsFocusTheFieldAndKeepWhatWasTyped)
{
    addAsset("A1", "first");
    TfrmAssetEdit form(t.dm(), nullptr);
    struct Case
    {
        const char* code;
        const char* name;
        int years;
        // Points at a widget of the form above, so the form has to exist before the table is
        // built.
        QWidget* focus;
        QString message;
    };
    // Two cases hinge on blanks: a name made only of spaces counts as empty, and " A1" collides
    // with the stored "A1" despite its leading space.
    const std::vector<Case> cases = {
        {"B1", "  ", 3, form.edtName, text("当前资产名称不能为空！")},
        {"B1", "x", 0, form.rceUseYears, text("当前折旧年限不能为零，\n请补充完整！")},
        {" A1", "x", 3, form.edtcode, text("资产编号重复，请重新输入！")},
    };
    run(form, TfrmAssetEdit::ModeNew, [&] {
        for (const Case& c : cases) {
            // The fixture's host collects messages across cases, and each attempt is compared with
            // a list of exactly one.
            host.messages.clear();
            form.edtcode->setText(c.code);
            form.edtName->setText(c.name);
            form.rceUseYears->setValue(c.years);
            // Taken after the fields are filled and before the save, so the later comparison shows
            // that the refusal changed no field.
            const AssetCard typed = form.card();
            form.Button1Click();
            EXPECT_EQ(host.messages, (QList<QPair<QString, int>> {{c.message, MessInfo}})) << c.code;
            EXPECT_EQ(form.focusWidget(), c.focus) << c.message.toStdString();
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(form.card(), typed);
        }
    });
    EXPECT_EQ(assets(), 1);
}

TEST_P(AssetCardForm, AnUnreachableDatabaseKeepsEverythingTyped)
{
    TfrmAssetEdit form(t.dm(), nullptr);
    run(form, TfrmAssetEdit::ModeNew, [&] {
        form.edtcode->setText("Z9");
        form.edtName->setText(text("服务器"));
        form.rceAmount->setValue(2);
        const AssetCard typed = form.card();
        // Closed only once the card is open and filled in, so the failure strikes the save and not
        // the opening.
        t.db().close();
        form.Button1Click();
        // A PostgreSQL connection that went away is a lost connection, told as one.
        EXPECT_TRUE(host.messages.contains(GetParam() == Engine::PostgreSQL
                ? qMakePair(DataServices::lostText(false), int(MessWarning))
                : qMakePair(text("保存失败，请检测数据库连接！"), int(MessError))));
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.card(), typed);
        EXPECT_EQ(form.savedId(), 0);
    });
}

TEST_P(AssetCardForm, EnteringADropDownRefillsItAndKeepsItsText)
{
    TfrmAssetEdit form(t.dm(), nullptr);
    run(form, TfrmAssetEdit::ModeNew, [&] {
        // SetUp has stored 在用, yet the list is empty: this drop-down is filled when it is entered,
        // not when the card opens.
        EXPECT_EQ(form.cbbUseState->count(), 0);
        form.cbbUseState->setEditText(text("闲置"));
        ASSERT_TRUE(t.dm().ExecSql(
            "insert into t_code (F_name, F_type) values (:n, 'usestate')", {{"n", text("维修中")}}));
        // A widget receives the focus event only in the active window, and that event is what
        // triggers the refill.
        QApplication::setActiveWindow(&form);
        form.cbbUseState->setFocus(Qt::TabFocusReason);
        QStringList items;
        for (int i = 0; i < form.cbbUseState->count(); ++i)
            items << form.cbbUseState->itemText(i);
        items.sort();
        EXPECT_EQ(items, QStringList({text("在用"), text("维修中")}));
        // 闲置 is in neither stored row, so refilling must not replace a text merely because the
        // list does not contain it.
        EXPECT_EQ(form.cbbUseState->currentText(), text("闲置"));
    });
}

TEST_P(AssetCardForm, TheCategoryComesFromTheTreeAndCancelKeepsTheText)
{
    CategoryTree tree(t.dm());
    // The parent goes in first; the child's code 001001 extends its parent's 001, and its path
    // extends the parent's path.
    ASSERT_EQ(tree.Add("001", text("电脑"), text(R"(\\电脑)")), CategoryTree::Outcome::Done);
    ASSERT_EQ(tree.Add("001001", text("笔记本"), text(R"(\\电脑\笔记本)")), CategoryTree::Outcome::Done);
    TfrmAssetEdit form(t.dm(), nullptr);
    auto pick = [&](const char* node, bool confirm) {
        // Queued before the click below, which blocks in the picker's own modal loop. By the time
        // the timer fires, the active modal widget is the picker and no longer the card.
        QTimer::singleShot(0, &form, [&, node, confirm] {
            auto* picker = qobject_cast<TFrmTreeCodeMan*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            // Walks all levels of the tree, because the wanted node sits below another one.
            for (QTreeWidgetItemIterator it(picker->tvTree); *it; ++it)
                if ((*it)->text(0) == text(node))
                    picker->tvTree->setCurrentItem(*it);
            (confirm ? picker->BitBtn1 : picker->BitBtn2)->click();
        });
        // Returns only when the picker has closed, so the checks after pick() see the final text.
        form.SpeedButton3Click();
    };
    run(form, TfrmAssetEdit::ModeNew, [&] {
        form.edttype->setText(text("手写"));
        pick("笔记本", false);
        EXPECT_EQ(form.edttype->text(), text("手写"));
        pick("笔记本", true);
        // The field receives the full path of the chosen category, not just the node's name.
        EXPECT_EQ(form.edttype->text(), text(R"(\\电脑\笔记本)"));
    });
}

TEST_P(AssetCardForm, KeysMoveOnSaveAndCancel)
{
    TfrmAssetEdit form(t.dm(), nullptr);
    const int cancelled = run(form, TfrmAssetEdit::ModeNew, [&] {
        // Focus checks through QApplication hold only while this window is the active one.
        QApplication::setActiveWindow(&form);
        form.edtcode->setFocus();
        QTest::keyClick(form.edtcode, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), form.edtName) << "Enter moves on like Tab";
        form.edtName->setText("typed");
        form.Memo1->setFocus();
        QTest::keyClick(form.Memo1, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), form.Memo1) << "Enter stays in a memo";
        // With continuous add left on, Ctrl+S would save but keep the card open.
        form.CheckBox1->setChecked(false);
        QTest::keyClick(form.Memo1, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(form.isVisible()) << "Ctrl+S saves and closes";
    });
    EXPECT_EQ(cancelled, QDialog::Accepted);
    EXPECT_EQ(assets(), 1);

    TfrmAssetEdit other(t.dm(), nullptr);
    const int result = run(other, TfrmAssetEdit::ModeNew, [&] {
        QApplication::setActiveWindow(&other);
        other.edtName->setFocus();
        other.edtName->setText("not saved");
        // Escape must discard the typed name: the dialog reports Rejected and the table keeps the
        // single row saved above.
        QTest::keyClick(other.edtName, Qt::Key_Escape);
        EXPECT_FALSE(other.isVisible());
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(assets(), 1);
}

TEST_P(AssetCardForm, CustomCaptionsComeFromTheSettings)
{
    // The settings are numbered from 1 to 12 while the labels are indexed from 0, so label 0 shows
    // "K1" followed by a full-width colon.
    for (int i = 1; i <= 12; ++i)
        CurOper().KeyValues[i] = QStringLiteral("K%1").arg(i);
    TfrmAssetEdit form(t.dm(), nullptr);
    run(form, TfrmAssetEdit::ModeNew, [&] {
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(form.lblCustom[i]->text(), QStringLiteral("K%1").arg(i + 1) + text("："));
    });
}

// The TEST_P bodies run only through this instantiation, which supplies the engine GetParam()
// returns.
QX_INSTANTIATE_ENGINES(AssetCardForm);
