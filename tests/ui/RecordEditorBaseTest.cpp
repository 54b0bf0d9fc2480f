/*
 * Drives the record editor base through a small subclass, checking titles, saving, refusals, keys,
 * the input method and the record navigator. Each showing goes through run(), which queues the
 * test body and then blocks in ShowEditor, so the expectations inside it execute while the dialog
 * is open. The subclass picks the outcome of a save from its own check and two flags, and lists
 * the names it accepted. Answers for the scripted host are set before a showing, and its messages
 * are read during it. The second fixture must have its rows and grid ready before it hands the
 * grid to the editor.
 */
#include "RecordEditorBase.h"
#include "AssetSummary.h"
#include "DataGrid.h"
#include "HostServices.h"
#include "OperState.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "TabOrder.h"
#include "TestDb.h"
#include "Workstation.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantMap>
#include <gtest/gtest.h>

#include <functional>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The kind of pure check a record service runs before writing.
RecordSaveResult checkNote(const QString& name, const QString& code)
{
    if (name.trimmed().isEmpty())
        return RecordSaveResult::refused("F_Name", text("名称不能为空！"));
    // Names the field as "f_code" although the editor registers "F_Code", so the refusal test also
    // covers a lookup that ignores case.
    if (code == "dup")
        return RecordSaveResult::refused("f_code", text("编号重复！")); // any letter case
    // A default result has an empty message, which saveRecord() reads as "passed".
    return {};
}

// The smallest editor: a code, a name and a memo, saved into a list.
class NoteEditor : public RecordEditorBase
{
public:
    NoteEditor()
    {
        // The titles go in the order new, edit, copy.
        setTitles(text("便笺 - 新增"), text("便笺 - 修改"), text("便笺 - 复制"));
        edtCode = new QLineEdit(this);
        edtName = new QLineEdit(this);
        // Marks the name field for the operator's input method; the last test of the plain fixture
        // expects an imeName property to appear on it.
        edtName->setProperty("imeMode", "chinese");
        memo = new QPlainTextEdit(this);
        bodyLayout()->addWidget(edtCode);
        bodyLayout()->addWidget(edtName);
        bodyLayout()->addWidget(memo);
        registerField("F_Code", edtCode);
        registerField("F_Name", edtName);
        // The base's own buttons belong in the list too, after the memo, so that Tab leaves the
        // fields for OK and cancel.
        SetTabOrder({edtCode, edtName, memo, Button1, Button2});
    }

    QLineEdit* edtCode;
    QLineEdit* edtName;
    QPlainTextEdit* memo;
    // Names accepted by saveRecord(), in order. Its size doubles as the id of the newest record.
    QStringList saved;
    bool failWrites = false;
    // Makes saveRecord() report that somebody else changed the record. failWrites is tested first,
    // so it wins when both flags are set.
    bool staleWrites = false;
    int lastSaved = 0;
    int shown = 0;

protected:
    // Leaves the memo alone; the tests look at the code and name fields only.
    void clearFields() override
    {
        edtCode->clear();
        edtName->clear();
    }
    // Uses the list without a null check, so it relies on the base calling it only while a list is
    // set. Just the name is loaded; the code field is not touched.
    void loadCurrent() override { edtName->setText(navigatorList()->value("F_name").toString()); }
    // The input check comes before the simulated write results, as in a service that validates
    // before it writes. A name is appended only when none of the three stops the save.
    RecordSaveResult saveRecord() override
    {
        const RecordSaveResult refusal = checkNote(edtName->text(), edtCode->text());
        if (!refusal.message.isEmpty())
            return refusal;
        if (failWrites)
            return RecordSaveResult::writeFailed();
        if (staleWrites)
            return RecordSaveResult::changedMeanwhile();
        saved << edtName->text();
        // The size is taken after the append, so the first save returns id 1 and the second id 2.
        return RecordSaveResult::done(saved.size());
    }
    void recordSaved(const RecordSaveResult& result) override { lastSaved = result.id; }
    QWidget* firstField() const override { return edtCode; }
    void FormShow() override { ++shown; }
};

// Shows the editor modally and runs body while it is open; cancels it afterwards unless body
// closed it. Returns the dialog result.
int run(NoteEditor& form, int mode, const std::function<void()>& body)
{
    // Must be queued before ShowEditor, which does not return until the dialog closes; the timer
    // then fires inside the dialog's own event loop. Capturing by reference works because run() is
    // still on the stack at that point.
    QTimer::singleShot(0, &form, [&] {
        // QApplication::focusWidget() reports a widget of the active window, so the focus checks
        // depend on this.
        QApplication::setActiveWindow(&form);
        body();
        // A failed ASSERT in body returns from body alone, so this still executes and ends the
        // modal loop instead of leaving the test hanging.
        if (form.isVisible())
            form.reject();
    });
    return form.ShowEditor(mode);
}

} // namespace

// Members are built in declaration order, so the login and the host exist before the form is
// created and outlive it.
class RecordEditorBaseTest : public ::testing::Test
{
protected:
    ScopedOperState login {"clerk"};
    ScriptedHost host;
    NoteEditor form;
};

// One form is shown three times on purpose: after each save it must be back in new mode with the
// new title, whatever mode it was shown in.
TEST_F(RecordEditorBaseTest, TheTitleFollowsTheModeAndASaveLeavesANewRecord)
{
    struct Case
    {
        int mode;
        const char* title;
        bool continuousAdd;
    };
    const Case cases[] = {
        {RecordEditorBase::ModeNew, "便笺 - 新增", true},
        {RecordEditorBase::ModeEdit, "便笺 - 修改", false},
        {RecordEditorBase::ModeCopy, "便笺 - 复制", true},
    };
    for (const Case& c : cases) {
        const int result = run(form, c.mode, [&] {
            EXPECT_EQ(form.windowTitle(), text(c.title)) << c.mode;
            EXPECT_EQ(form.CheckBox1->isVisible(), c.continuousAdd) << c.mode;
            EXPECT_EQ(form.isEditing(), c.mode == RecordEditorBase::ModeEdit);
            // Edit mode closes after a save even with the box still checked from before.
            form.CheckBox1->setChecked(c.mode == RecordEditorBase::ModeEdit);
            form.edtName->setText("n");
            form.Button1Click();
            EXPECT_FALSE(form.isVisible()) << c.mode;
        });
        EXPECT_EQ(result, QDialog::Accepted) << c.mode;
        EXPECT_EQ(form.mode(), RecordEditorBase::ModeNew) << c.mode;
        EXPECT_EQ(form.windowTitle(), text("便笺 - 新增")) << c.mode;
    }
    EXPECT_EQ(form.shown, 3) << "FormShow runs on every showing";
}

TEST_F(RecordEditorBaseTest, ContinuousAddClearsTheFormAndStartsAtTheFirstField)
{
    const int result = run(form, RecordEditorBase::ModeNew, [&] {
        EXPECT_TRUE(form.CheckBox1->isChecked()) << "offered checked";
        form.edtCode->setText("c1");
        form.edtName->setText("first");
        form.Button1Click();
        // ASSERT rather than EXPECT: if the dialog had closed, the second save below would have no
        // open form to act on.
        ASSERT_TRUE(form.isVisible());
        EXPECT_EQ(form.saved, QStringList({"first"}));
        EXPECT_EQ(form.lastSaved, 1);
        EXPECT_EQ(form.edtCode->text(), "");
        EXPECT_EQ(form.edtName->text(), "");
        EXPECT_EQ(QApplication::focusWidget(), form.edtCode);

        form.edtName->setText("second");
        form.CheckBox1->setChecked(false);
        form.Button1Click();
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(form.saved, QStringList({"first", "second"}));

    // The box is checked but no longer offered. A hidden check mark must not keep the form open,
    // so a single save has to close it.
    form.setContinuousAddOffered(false);
    form.CheckBox1->setChecked(true);
    run(form, RecordEditorBase::ModeNew, [&] {
        EXPECT_FALSE(form.CheckBox1->isVisible());
        form.edtName->setText("only");
        form.Button1Click();
        EXPECT_FALSE(form.isVisible()) << "without continuous add one save closes";
    });
}

TEST_F(RecordEditorBaseTest, ARefusalIsShownAndFocusesTheFieldItNames)
{
    struct Case
    {
        const char* code;
        const char* name;
        bool failWrite;
        QPair<QString, int> message;
        // Null means that the refusal names no field and the focus has to stay where it was, in
        // the memo.
        QLineEdit* focus;
    };
    const Case cases[] = {
        {"c1", " ", false, {text("名称不能为空！"), MessInfo}, form.edtName},
        {"dup", "n", false, {text("编号重复！"), MessInfo}, form.edtCode},
        {"c1", "n", true, {text("保存失败，请检测数据库连接！"), MessError}, nullptr},
    };
    run(form, RecordEditorBase::ModeNew, [&] {
        for (const Case& c : cases) {
            // Each round starts with an empty message log and the focus in the memo. Without that,
            // a message or focus left by the previous case could satisfy the next one.
            host.messages.clear();
            form.memo->setFocus();
            form.edtCode->setText(c.code);
            form.edtName->setText(c.name);
            form.failWrites = c.failWrite;
            form.Button1Click();
            EXPECT_EQ(host.messages, (QList<QPair<QString, int>>({c.message}))) << c.code;
            QWidget* expected = c.focus ? static_cast<QWidget*>(c.focus) : form.memo;
            EXPECT_EQ(QApplication::focusWidget(), expected) << c.message.first.toStdString();
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(form.edtCode->text(), c.code) << "everything stays as typed";
            EXPECT_EQ(form.edtName->text(), c.name);
        }
    });
    EXPECT_TRUE(form.saved.isEmpty());
}

TEST_F(RecordEditorBaseTest, EnterMovesOnCtrlSSavesEscCancels)
{
    const int saved = run(form, RecordEditorBase::ModeNew, [&] {
        form.edtCode->setFocus();
        QTest::keyClick(form.edtCode, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), form.edtName) << "Enter moves on as Tab does";
        form.edtName->setText("n");
        QTest::keyClick(form.edtName, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), form.memo);
        QTest::keyClick(form.memo, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), form.memo) << "Enter stays in a memo";

        // Disabling the button shows that the shortcut follows the button's state instead of
        // calling the save directly.
        form.Button1->setEnabled(false);
        QTest::keyClick(form.memo, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(form.saved.isEmpty()) << "Ctrl+S only while OK is enabled";
        form.Button1->setEnabled(true);
        // With the box cleared the save closes the dialog; left checked, the form would stay open
        // for the next record.
        form.CheckBox1->setChecked(false);
        QTest::keyClick(form.memo, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(saved, QDialog::Accepted);
    EXPECT_EQ(form.saved, QStringList({"n"}));

    const int cancelled = run(form, RecordEditorBase::ModeNew, [&] {
        form.edtName->setFocus();
        form.Button2->setEnabled(false);
        QTest::keyClick(form.edtName, Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible()) << "Esc only while cancel is enabled";
        form.Button2->setEnabled(true);
        form.edtName->setText("not saved");
        QTest::keyClick(form.edtName, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(cancelled, QDialog::Rejected);
    // Still the one name from the first showing: the cancelled text did not reach saveRecord().
    EXPECT_EQ(form.saved, QStringList({"n"}));
}

TEST_F(RecordEditorBaseTest, TheSummaryShowsTheAssetAndTheInputMethodIsApplied)
{
    CurOper().ImeName = text("拼音");
    const QVariantMap row = {{"F_code", "ZC-7"}, {"F_name", text("打印机")}};
    // Looks a column up by name; a column missing from the row gives an invalid QVariant, so the
    // summary is built from a row with just a code and a name.
    const auto value = [&](const QString& field) { return row.value(field); };
    form.showAssetSummary(value);
    run(form, RecordEditorBase::ModeNew, [&] {
        QPlainTextEdit* memo = form.summaryMemo();
        // Both sides are fed by the same lookup, so this checks that the memo shows those lines,
        // not how they are worded.
        EXPECT_EQ(memo->toPlainText().split('\n'), AssetSummaryLines(value));
        EXPECT_TRUE(memo->isReadOnly());
        EXPECT_LT(memo->geometry().right(), form.edtName->geometry().left()) << "on the left of the fields";
        EXPECT_EQ(form.edtName->property("imeName").toString(), text("拼音"));
    });
}

class RecordNavigatorTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp() returns from that function only, so it has
        // to be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* name : {"a", "b", "c"})
            ASSERT_TRUE(t.dm().ExecSql(
                "insert into t_code (F_name, F_type) values (:n, 'note')", {{"n", QString(name)}}));
        grid.setColumns({GridColumn {"F_name", "name"}});
        // Ordering by F_ID gives the insertion order, so a, b and c sit in rows 0, 1 and 2; the
        // tests count on those positions.
        ASSERT_TRUE(grid.open(t.dm(), "select F_ID, F_name from t_code where F_type = 'note' order by F_ID"));
        // The form receives a pointer to the grid. The grid is declared before the form and is
        // therefore destroyed after it.
        form.setNavigatorList(&grid);
    }
    QList<bool> enabled() const
    {
        return {form.nbFirst->isEnabled(), form.nbPrior->isEnabled(), form.nbNext->isEnabled(),
            form.nbLast->isEnabled()};
    }

    ScopedOperState login {"clerk"};
    ScriptedHost host;
    DataGrid grid;
    NoteEditor form;
};

TEST_P(RecordNavigatorTest, EditModeWalksTheListAndLoadsEachRecord)
{
    run(form, RecordEditorBase::ModeEdit, [&] {
        EXPECT_TRUE(form.DBNavigator1->isVisible());
        EXPECT_EQ(form.edtName->text(), "a");
        EXPECT_EQ(enabled(), QList<bool>({false, false, true, true}));
        // Typed but not saved: moving to the next record replaces the text without writing it.
        form.edtName->setText("dropped");
        form.nbNext->click();
        EXPECT_EQ(grid.currentRow(), 1);
        EXPECT_EQ(form.edtName->text(), "b");
        EXPECT_EQ(enabled(), QList<bool>({true, true, true, true}));
        form.nbLast->click();
        EXPECT_EQ(form.edtName->text(), "c");
        EXPECT_EQ(enabled(), QList<bool>({true, true, false, false}));
        form.nbPrior->click();
        EXPECT_EQ(form.edtName->text(), "b");
        form.nbFirst->click();
        EXPECT_EQ(form.edtName->text(), "a");
    });
}

TEST_P(RecordNavigatorTest, ARecordChangedMeanwhileKeepsTheInputOrReloadsOnRequest)
{
    form.staleWrites = true;
    // Taken in order: the first refusal is answered with no, the second with yes.
    host.answers = {MessNo, MessYes};
    run(form, RecordEditorBase::ModeEdit, [&] {
        form.nbNext->click();
        form.edtName->setText("mine");
        // Changes the row behind the open editor, so the second round can tell a fresh read
        // ("theirs") from the value the grid already held ("b").
        ASSERT_TRUE(t.dm().ExecSql("update t_code set F_name = 'theirs' where F_name = 'b'"));
        const QString question = text("该记录已被其他操作员修改，请重新打开后再保存。") + "\n"
            + text("是否放弃本次输入，重新载入该记录？");

        form.Button1->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(host.messages.value(0), qMakePair(question, int(MessQuestion)));
        EXPECT_EQ(form.edtName->text(), "mine") << "declined: what was typed stays";

        form.Button1->click();
        EXPECT_TRUE(form.isVisible());
        // One question per refused save; a reload that succeeds adds no message of its own.
        EXPECT_EQ(host.messages.size(), 2);
        EXPECT_EQ(form.edtName->text(), "theirs") << "reloaded: the record as stored now";
        EXPECT_EQ(grid.currentRow(), 1) << "still on the same record";
        EXPECT_EQ(form.mode(), RecordEditorBase::ModeEdit);
    });
    EXPECT_TRUE(form.saved.isEmpty());
}

TEST_P(RecordNavigatorTest, AReloadThatNoLongerFindsTheRecordKeepsTheInputAndLoadsNoOther)
{
    // Every editor on the base: the record left the list between the refusal and the reload.
    struct Case
    {
        const char* theirs;
        const char* message;
    };
    // Both statements take row b out of the grid's query, but the expected messages differ: one
    // row is gone, the other still exists under another type.
    const Case cases[] = {
        {"delete from t_code where F_name = 'b'",
            "该记录已被其他操作员删除，无法重新载入。本次输入仍保留在窗口中，未载入其他记录。"},
        {"update t_code set F_type = 'elsewhere' where F_name = 'b'",
            "该记录已被其他操作员修改，不再属于当前列表，无法重新载入。本次输入仍保留在窗口中，未载入其他记录"
            "。"},
    };
    Workstation other(t);
    ASSERT_TRUE(other.ok()) << other.error();
    form.setStoredRecord(t.dm(), "t_code");
    form.staleWrites = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theirs);
        // Clears both types, because the second case leaves its row under 'elsewhere'. Each case
        // then starts from a fresh a, b and c.
        ASSERT_TRUE(t.dm().ExecSql("delete from t_code where F_type in ('note', 'elsewhere')"));
        for (const char* name : {"a", "b", "c"})
            ASSERT_TRUE(t.dm().ExecSql(
                "insert into t_code (F_name, F_type) values (:n, 'note')", {{"n", QString(name)}}));
        // The grid still holds the rows of the previous case until it is reopened.
        ASSERT_TRUE(grid.reopen());
        host.messages.clear();
        host.answers = {MessYes};
        run(form, RecordEditorBase::ModeEdit, [&] {
            form.nbNext->click();
            ASSERT_EQ(form.edtName->text(), "b");
            form.edtName->setText("mine");
            ASSERT_TRUE(other.dm().ExecSql(c.theirs));
            form.Button1->click();
            // Message 0 is the question answered with yes, message 1 the warning. value() gives a
            // default pair when there is no second message, so the check fails without reading
            // past the end.
            EXPECT_EQ(host.messages.value(1), qMakePair(text(c.message), int(MessWarning)));
            EXPECT_EQ(form.edtName->text(), "mine") << "not the list's first record";
            EXPECT_EQ(form.windowTitle(), text("便笺 - 修改"));
            EXPECT_EQ(grid.rowCount(), 2) << "the list was reopened";
        });
    }
    EXPECT_TRUE(form.saved.isEmpty());
}

TEST_P(RecordNavigatorTest, ShownInEditModeUnlessToldOtherwise)
{
    struct Case
    {
        RecordEditorBase::NavigatorShown shown;
        int mode;
        bool visible;
    };
    using S = RecordEditorBase::NavigatorShown;
    const Case cases[] = {
        {S::InEditMode, RecordEditorBase::ModeNew, false},
        {S::InEditMode, RecordEditorBase::ModeCopy, false},
        {S::Always, RecordEditorBase::ModeNew, true},
        {S::Never, RecordEditorBase::ModeEdit, false},
    };
    for (const Case& c : cases) {
        form.setNavigatorShown(c.shown);
        run(form, c.mode, [&] { EXPECT_EQ(form.DBNavigator1->isVisible(), c.visible) << c.mode; });
    }
    form.setNavigatorShown(S::InEditMode);
    // With no list, edit mode has neither a navigator to show nor a record to load, even though
    // the setting would allow the navigator.
    form.setNavigatorList(nullptr);
    run(form, RecordEditorBase::ModeEdit, [&] {
        EXPECT_FALSE(form.DBNavigator1->isVisible()) << "no list, no navigator";
        EXPECT_EQ(form.edtName->text(), "") << "nothing to load: the form starts empty";
    });
}

// TEST_P bodies run only for parameters that an instantiation supplies, so without this line the
// navigator tests would not run.
QX_INSTANTIATE_ENGINES(RecordNavigatorTest);
