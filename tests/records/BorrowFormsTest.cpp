/*
 * Exercises the lending list, the lending and return editors and the embedded page against a
 * seeded test database, for the engines the instantiation at the end supplies. The fixture saves
 * two assets, and the cases insert lendings by SQL, click through the forms as a user would, then
 * check t_AssetJY, the grids and the recorded messages. Message boxes go to a scripted host that
 * takes its replies from a queue and logs what was shown, so the order of clicks matters. Modal
 * dialogs block their caller, so the work done inside one is queued on a zero timer before the
 * call that opens it.
 */
#include "AssetCard.h"
#include "BorrowPage.h"
#include "BorrowRecord.h"
#include "CheckedDateEdit.h"
#include "CodeListCombo.h"
#include "CommandHost.h"
#include "DataGrid.h"
#include "DataServices.h"
#include "NumberEdit.h"
#include "OperState.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "SqlValue.h"
#include "TestDb.h"
#include "TfrmAssetGHedit.h"
#include "TfrmAssetGHedit1.h"
#include "TfrmAssetJYedit.h"
#include "TfrmAssetJYedit1.h"
#include "TfrmAssetJYman.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Decodes explicitly as UTF-8, so the Chinese captions compare equal whatever narrow encoding the
// platform uses by default.
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Runs work on the modal dialog the next command opens, then closes it if still open.
// Returns the dialog's title through *title (empty when none opened).
void onNextDialog(QString* title, std::function<void(QDialog*)> work = {})
{
    // Cleared at once rather than in the timer, so a title left by an earlier dialog cannot pass
    // for one that did not open. The lambda keeps the raw pointer, so the string must outlive the
    // timer.
    title->clear();
    // Fires only when an event loop runs, normally the dialog's own. If the command opens nothing,
    // the timer stays pending until the caller pumps events.
    QTimer::singleShot(0, [title, work] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        *title = d->windowTitle();
        // Calling an empty std::function throws, and the default argument is an empty one.
        if (work)
            work(d);
        // A refused save leaves the dialog open. Without the reject its modal loop would go on and
        // the test would hang.
        if (d->isVisible())
            d->reject();
    });
}

// Minimal command host for the page: it allows every command, reports each as run, and has no
// actions or window, so the test calls the page's methods directly.
class Commands : public CommandHost
{
public:
    QAction* action(int) const override { return nullptr; }
    void setCommand(int, const std::function<void()>&) override { }
    bool allowed(int) const override { return true; }
    bool runCommand(int) override { return true; }
    QWidget* commandWindow() override { return nullptr; }
};

// Like onNextDialog, but for an editor the test owns. The work is queued first because ShowEditor
// returns only after the editor closes. Passing the editor as context drops the timer if the
// editor is destroyed before it fires.
int runEditor(RecordEditorBase& editor, int mode, std::function<void()> work)
{
    QTimer::singleShot(0, &editor, [&editor, work] {
        work();
        if (editor.isVisible())
            editor.reject();
    });
    return editor.ShowEditor(mode);
}

} // namespace

// Starts each case with asset A1, quantity 3, and asset D1, quantity 1, which is flagged deleted.
class BorrowForms : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's own SetUp, so seeding
        // has to be stopped here as well.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The quantity question and the voucher are compared as literal text, so the format is
        // pinned: 3 must read 3.00 and 0 must read 0.00.
        CurOper().AmountFormat = QStringLiteral("0.00");
        asset = addAsset("A1", false, 3);
        disposed = addAsset("D1", true, 1);
    }
    // Saves through SaveAssetCard and returns the new row's id. The user, department, state and
    // memo set here are the values the page's editor is later expected to copy into a lending.
    int addAsset(const QString& code, bool disposedFlag, double amount)
    {
        AssetCard c = NewAssetCard(QDate::currentDate());
        c.code = code;
        c.name = text("资产") + code;
        c.user = text("李四");
        c.useState = text("在用");
        c.useDept = text("财务部");
        c.memo1 = text("双核");
        c.amount = amount;
        c.delFlag = disposedFlag;
        const RecordSaveResult r = SaveAssetCard(t.dm(), c, {}, "seed", QDate::currentDate());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(r.saved());
        return r.id;
    }
    // The defaults give an open, unapproved lending of one unit. Cases fill it by position, as in
    // {name, 1, {}, 0, "boss"}, so reordering the fields would change what they mean.
    struct Lending
    {
        QString borrower;
        double amount = 1;
        QDate planned; // none when null
        // 0 is still out and 1 is returned; with 2 the return button opens nothing.
        int flag = 0;
        // A non-empty name marks the lending as approved.
        QString approver;
        QString dept = text("工程部");
    };
    // A lending of an asset stored as another workstation left it, lent today.
    int lend(int assetId, const Lending& l)
    {
        // Read back from the asset so that the code and name copied into the lending match it.
        const QString code
            = t.dm().QueryString("select F_code from t_assets where F_ID = :id", {{"id", assetId}});
        // Plain SQL bypasses the editors' checks, which lets cases start from approved or
        // over-lent rows. A null planned date is written as 1900-08-14, the same date the page's
        // editor stores when no planned date is given.
        EXPECT_TRUE(t.dm().ExecSql(
            "insert into t_AssetJY (F_mainID, F_ZCcode, F_ZCname, F_useState, F_JYname, F_JYdept, F_JYdate, "
            "F_NHdate, F_amount, F_empname, F_flag, F_OperFlag) values (:m, :c, :n, :s, :b, :d, :jy, :nh, "
            ":a, "
            ":e, :f, 1)",
            {{"m", assetId}, {"c", code}, {"n", text("资产") + code}, {"s", text("在用")}, {"b", l.borrower},
                {"d", l.dept}, {"jy", QDate::currentDate().toString("yyyy-MM-dd")},
                {"nh", (l.planned.isValid() ? l.planned : QDate(1900, 8, 14)).toString("yyyy-MM-dd")},
                {"a", l.amount}, {"e", l.approver}, {"f", l.flag}}));
        // Finds the row just inserted, provided ids ascend and nothing else inserts in between.
        return t.dm().QueryInt("select max(F_ID) from t_AssetJY");
    }
    // A column name cannot be bound as a parameter, so it is spliced into the SQL; pass literal
    // column names only.
    QString stored(int id, const char* field)
    {
        return t.dm().QueryString(
            QStringLiteral("select %1 from t_AssetJY where F_ID = :id").arg(QLatin1String(field)),
            {{"id", id}});
    }
    int lendings() { return t.dm().QueryInt("select count(*) from t_AssetJY"); }
    // Keeps the grid's row order, so comparing the result checks the sorting as well as the
    // content.
    QStringList borrowers(const DataGrid* grid)
    {
        QStringList names;
        for (int r = 0; r < grid->rowCount(); ++r)
            names << SqlValue::text(grid->value(r, "F_JYname"));
        return names;
    }
    // Asks the model for the colour of the first cell. A row with no colour of its own yields an
    // invalid QColor, which does not equal red.
    static bool drawnRed(const DataGrid* grid, int row)
    {
        return grid->model()->data(grid->model()->index(row, 0), Qt::ForegroundRole).value<QColor>()
            == QColor(Qt::red);
    }

    ScriptedHost host;
    // The approval case expects this name in F_empname.
    ScopedOperState oper {"admin"};
    int asset = 0;
    int disposed = 0;
    const QDate yesterday = QDate::currentDate().addDays(-1);
};

// 甲 has no planned date and so is not overdue, 乙 is the one overdue lending, 丙 was due yesterday
// but is back, and 戊 belongs to the deleted asset and must not appear under any filter.
TEST_P(BorrowForms, TheListFiltersReturnedAndOverdueLendingsAndDrawsOverdueOnesRed)
{
    lend(asset, {text("甲")});
    lend(asset, {text("乙"), 1, yesterday});
    lend(asset, {text("丙"), 1, yesterday, 1});
    lend(asset, {text("丁"), 1, QDate::currentDate()}); // due today: not overdue yet
    lend(disposed, {text("戊"), 1, yesterday});
    TfrmAssetJYman form(t.dm());
    form.FormShow();
    ASSERT_GE(form.vleList->rowCount(), 2);
    EXPECT_EQ(form.vleList->item(0, 1)->text(), text("全部"));
    EXPECT_EQ(form.vleList->item(1, 1)->text(), text("逾期未还"));
    EXPECT_EQ(form.vleList->item(2, 1)->text(), text("在用"));

    // valueRow picks the filter line: 0 is all, 1 is overdue, 2 is the state stored with the
    // lending. With the overdue line chosen, including returned lendings must not bring 丙 in.
    const struct
    {
        bool includeReturned;
        int valueRow;
        QStringList shown;
    } cases[] = {
        {false, 0, {text("甲"), text("乙"), text("丁")}},
        {true, 0, {text("甲"), text("乙"), text("丙"), text("丁")}},
        {false, 1, {text("乙")}},
        {true, 1, {text("乙")}},
        {true, 2, {text("甲"), text("乙"), text("丙"), text("丁")}},
    };
    for (const auto& c : cases) {
        form.CheckBox1->setChecked(c.includeReturned);
        form.vleList->setCurrentCell(c.valueRow, 1);
        form.RunQuery();
        EXPECT_EQ(borrowers(form.DBGridEh1), c.shown) << c.includeReturned << " " << c.valueRow;
        for (int r = 0; r < form.DBGridEh1->rowCount(); ++r)
            EXPECT_EQ(drawnRed(form.DBGridEh1, r), borrowers(form.DBGridEh1)[r] == text("乙"));
    }
    // The checkbox alone reloads the list.
    form.vleList->setCurrentCell(0, 1);
    // The last case left the box ticked, so this is a real change; Qt emits no toggle signal when
    // the state stays the same. The three rows are 甲, 乙 and 丁.
    form.CheckBox1->setChecked(false);
    EXPECT_EQ(form.DBGridEh1->rowCount(), 3);
    EXPECT_EQ(form.StatusPanels[2]->text(), text("记录数：3"));
}

TEST_P(BorrowForms, AnApprovedLendingRefusesEditAndDeleteButCanBeReturned)
{
    const int id = lend(asset, {text("甲"), 1, {}, 0, "boss"});
    TfrmAssetJYman form(t.dm());
    form.FormShow();
    ASSERT_EQ(form.DBGridEh1->rowCount(), 1);
    // The caption names what the next click does, so an approved row offers to revoke.
    EXPECT_EQ(form.tbPZ->text(), text("撤消"));
    QString title;
    onNextDialog(&title); // an editor opened by mistake is closed again
    form.tbEditClick();
    // No dialog ran the queued timer, so it is run here. Left pending, it would fire inside the
    // return editor opened below and reject it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(title.isEmpty());
    form.tbDelClick();
    EXPECT_EQ(host.messages,
        (QList<QPair<QString, int>> {{text("此借用已经经过批准，不能修改！"), MessError},
            {text("此借用已经经过批准，不能删除！"), MessWarning}}));
    EXPECT_EQ(lendings(), 1);

    // Approval blocks editing and deleting but not returning. The handler is typed with spaces
    // around it and must be stored trimmed.
    onNextDialog(&title, [](QDialog* d) {
        auto* editor = static_cast<TfrmAssetGHedit*>(d);
        editor->cbbEmpname1->setCurrentText(text(" 王五 "));
        editor->Memo2->setPlainText(text("完好"));
        editor->Button1Click();
    });
    form.tbGuiHuanClick();
    EXPECT_EQ(title, text("资产借用归还档案 - 新增"));
    EXPECT_EQ(stored(id, "F_flag"), "1");
    EXPECT_EQ(stored(id, "F_empname1"), text("王五"));
    EXPECT_EQ(form.DBGridEh1->rowCount(), 0); // returned: out of the list
}

TEST_P(BorrowForms, DeleteAsksAndRemovesAnUnapprovedLending)
{
    lend(asset, {text("甲")});
    TfrmAssetJYman form(t.dm());
    form.FormShow();
    // Replies are used up in order: the first click is declined and keeps the row, the second is
    // confirmed and removes it.
    host.answers << MessNo << MessYes;
    form.tbDelClick();
    EXPECT_EQ(lendings(), 1);
    form.tbDelClick();
    EXPECT_EQ(lendings(), 0);
    // The cast makes the pair's second type int, matching the element type of the message list.
    EXPECT_EQ(host.messages.first(),
        qMakePair(text("真的要删除当前资产名称 为 资产A1 借用记录吗？"), int(MessConfirm)));
}

TEST_P(BorrowForms, TheReturnButtonOpensTheEditorByTheLendingsFlag)
{
    const struct
    {
        int flag;
        QString title; // empty: nothing opens
    } cases[] = {
        {0, text("资产借用归还档案 - 新增")},
        {1, text("资产借用归还档案 - 修改")},
        {2, {}},
    };
    for (const auto& c : cases) {
        // Each round needs the new lending to be the only row, because the button acts on the
        // grid's current one.
        ASSERT_TRUE(t.dm().ExecSql("delete from t_AssetJY"));
        lend(asset, {text("甲"), 1, {}, c.flag});
        TfrmAssetJYman form(t.dm());
        form.FormShow();
        // Returned lendings are hidden by default, so the row with flag 1 would otherwise be
        // missing from the grid.
        form.CheckBox1->setChecked(true);
        ASSERT_EQ(form.DBGridEh1->rowCount(), 1);
        QString title;
        onNextDialog(&title);
        form.tbGuiHuanClick();
        // Runs the timer when nothing opened; otherwise it would outlive the title it points to.
        QCoreApplication::processEvents();
        EXPECT_EQ(title, c.title) << c.flag;
    }
}

// One button does both: it writes the current operator into F_empname, or empties the field when
// it is already filled.
TEST_P(BorrowForms, ApprovalWritesTheOperatorAndRevokingClearsIt)
{
    const int id = lend(asset, {text("甲")});
    TfrmAssetJYman form(t.dm());
    form.FormShow();
    form.tbPZClick();
    EXPECT_EQ(stored(id, "F_empname"), "admin");
    EXPECT_EQ(form.tbPZ->text(), text("撤消"));
    form.tbPZClick();
    EXPECT_EQ(stored(id, "F_empname"), "");
    EXPECT_EQ(form.tbPZ->text(), text("批准"));
    EXPECT_TRUE(host.messages.isEmpty());

    // Comes last because later queries need the connection. The failed write must be reported to
    // the user.
    t.closeConnection();
    form.tbPZClick();
    EXPECT_TRUE(host.messages.contains({DataServices::failText(), MessError}));
}

TEST_P(BorrowForms, TheReturnEditorRequiresAHandlerAndEditsARecordedReturn)
{
    const int id = lend(asset, {text("甲")});
    TfrmAssetJYman form(t.dm());
    form.FormShow();
    TfrmAssetGHedit editor(t.dm(), form.DBGridEh1);
    runEditor(editor, RecordEditorBase::ModeNew, [&] {
        EXPECT_TRUE(editor.Memo1->toPlainText().contains(text("  资产编号:A1")));
        EXPECT_EQ(editor.dtpGHdate->date(), QDate::currentDate());
        // The handler is still empty, so the save is refused and the editor stays open for the
        // second attempt below.
        editor.Button1Click();
        EXPECT_EQ(host.texts(), QStringList(text("当前经手人名称不能为空！")));
        EXPECT_TRUE(editor.isVisible());
        editor.dtpGHdate->setDate(QDate::currentDate().addDays(3));
        editor.cbbEmpname1->setCurrentText(text("王五"));
        editor.Button1Click();
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_EQ(stored(id, "F_flag"), "1");
    // Compared as a date, so the check does not depend on how an engine writes one. No id is
    // needed because the table holds a single row.
    EXPECT_EQ(SqlValue::toDate(t.dm().QueryString("select F_GHdate from t_AssetJY")),
        QDate::currentDate().addDays(3));

    // Returned again: the editor shows the recorded return and rewrites it.
    form.CheckBox1->setChecked(true);
    // Ticking the box brought the returned row back into the grid, and the editor takes its record
    // from there.
    TfrmAssetGHedit again(t.dm(), form.DBGridEh1);
    runEditor(again, RecordEditorBase::ModeEdit, [&] {
        EXPECT_EQ(again.cbbEmpname1->currentText(), text("王五"));
        EXPECT_EQ(again.dtpGHdate->date(), QDate::currentDate().addDays(3));
        again.cbbEmpname1->setCurrentText(text("赵六"));
        again.Button1Click();
    });
    EXPECT_EQ(stored(id, "F_empname1"), text("赵六"));
}

// The lending being edited must not count against itself. With 1 lent elsewhere and this one
// raised from 1 to 2 the total is 1 + 2 = 3, which fits; adding its stored 1 would make 4 and ask
// wrongly.
TEST_P(BorrowForms, LendingMoreThanIsLeftAsksAndNoKeepsTheForm)
{
    // The asset has 3; the lending edited has 1 and is raised to 2.
    const struct
    {
        double otherAmount;
        int otherFlag;
        bool asks;
        const char* question;
    } cases[] = {
        {2, 0, true,
            "该资产共有 3.00，未归还的借用已有 2.00，本次借用 "
            "2.00，超过了尚可借用的数量，确定要继续保存吗？"}, // 2 + 2 > 3
        {1, 0, false, ""}, // 1 + 2 = 3
        {2, 1, false, ""}, // the other one is back
        // Lendings already hold more than the asset has: said as it is, never as a negative "left".
        {12, 0, true,
            "该资产共有 3.00，未归还的借用已有 12.00，本次借用 "
            "2.00，超过了尚可借用的数量，确定要继续保存吗？"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(t.dm().ExecSql("delete from t_AssetJY"));
        const int id = lend(asset, {text("甲"), 1});
        lend(asset, {text("乙"), c.otherAmount, {}, c.otherFlag});
        TfrmAssetJYman form(t.dm());
        form.FormShow();
        form.CheckBox1->setChecked(true);
        // Selects the row by id, since two lendings are listed and the editor works on the current
        // one.
        ASSERT_TRUE(form.DBGridEh1->locate("F_ID", id));
        host.messages.clear();
        // Assignment replaces any reply left over from a round that asked nothing.
        host.answers = {MessNo};
        TfrmAssetJYedit editor(t.dm(), form.DBGridEh1);
        runEditor(editor, RecordEditorBase::ModeEdit, [&] {
            editor.rceAmount->setValue(2);
            editor.Button1Click();
            // Answering No keeps the form open, while a save that raises no question closes it.
            EXPECT_EQ(editor.isVisible(), c.asks);
        });
        if (c.asks) {
            EXPECT_EQ(host.messages, (QList<QPair<QString, int>> {{text(c.question), MessQuestion}}));
            EXPECT_EQ(SqlValue::toDouble(stored(id, "F_amount")), 1);
        } else {
            EXPECT_TRUE(host.messages.isEmpty()) << c.otherAmount;
            EXPECT_EQ(SqlValue::toDouble(stored(id, "F_amount")), 2);
        }
    }
}

// The editor opens on an unapproved lending and is then moved to an approved one, so approval has
// to be checked at save time against the row now current.
TEST_P(BorrowForms, TheNavigatorCannotSaveAnApprovedLending)
{
    lend(asset, {text("甲")});
    const int approved = lend(asset, {text("乙"), 1, {}, 0, "boss"});
    TfrmAssetJYman form(t.dm());
    form.FormShow();
    ASSERT_EQ(form.DBGridEh1->rowCount(), 2);
    form.DBGridEh1->setCurrentRow(0);
    TfrmAssetJYedit editor(t.dm(), form.DBGridEh1);
    runEditor(editor, RecordEditorBase::ModeEdit, [&] {
        // Steps the grid shared with the list from its first row to its second and reloads the
        // fields from it.
        editor.DBNavigator1Click(3);
        // Inside a lambda ASSERT leaves only the lambda; runEditor then rejects the editor, so the
        // test does not hang.
        ASSERT_EQ(form.DBGridEh1->value("F_ID").toInt(), approved);
        EXPECT_EQ(editor.edtJYname->text(), text("乙"));
        editor.edtJYname->setText(text("丙"));
        editor.Button1Click();
    });
    EXPECT_EQ(host.texts(), QStringList(text("此借用已经经过批准，不能修改！")));
    EXPECT_EQ(stored(approved, "F_JYname"), text("乙"));
}

// Opened without a list behind it. The first click fails on the zero quantity. The second has a
// quantity but still saves nothing, because typing a code does not tie the lending to an asset.
TEST_P(BorrowForms, TheListsEditorRefusesNoQuantityAndAnAssetNotPicked)
{
    TfrmAssetJYedit editor(t.dm(), nullptr);
    runEditor(editor, RecordEditorBase::ModeNew, [&] {
        editor.edtZCcode->setText("A1"); // typed, not picked
        editor.edtZCname->setText(text("资产A1"));
        editor.Button1Click();
        editor.rceAmount->setValue(1);
        editor.Button1Click();
    });
    ASSERT_EQ(host.messages.size(), 2);
    EXPECT_EQ(host.messages[0].first, text("当前借用数量不能为0，请输入要借用的数量！"));
    EXPECT_EQ(lendings(), 0);
}

TEST_P(BorrowForms, ThePagesEditorSavesTheAssetAsStoredAndFillsTheVoucher)
{
    DataGrid assets;
    ASSERT_TRUE(assets.open(t.dm(), "select * from t_assets where F_ID = :id", {{"id", asset}}));
    DataGrid records;
    ASSERT_TRUE(records.open(t.dm(), "select * from t_AssetJY where F_mainID = :m", {{"m", asset}}));
    TfrmAssetJYedit1 editor(t.dm(), &records, &assets);
    int written = 0;
    // Connected before the editor runs so that the new row's id is caught; written stays 0 if
    // nothing is saved.
    QObject::connect(&editor, &RecordEditorBase::recordWritten, [&](int id) { written = id; });
    runEditor(editor, RecordEditorBase::ModeNew, [&] {
        EXPECT_TRUE(editor.Memo4->toPlainText().contains("A1"));
        editor.CheckBox1->setChecked(false);
        editor.edtJYname->setText(text(" 张三 "));
        editor.cbbJYdept->setCurrentText(text("工程部"));
        editor.rceAmount->setValue(-1);
        editor.Button1Click();
        EXPECT_EQ(host.texts(), QStringList(text("借用数量不能为负数！")));
        EXPECT_EQ(lendings(), 0);
        // Unlike the list's editor, this one accepts zero: the save below goes through without a
        // message.
        editor.rceAmount->setValue(0); // else the page lends what it is told
        // Taken before the save, so the voucher is built from what is on the form, with the
        // borrower already trimmed.
        const QHash<QString, QString> v = editor.voucherTexts();
        EXPECT_EQ(v.value("memJYname"), text("张三"));
        EXPECT_EQ(v.value("memJYdept"), text("工程部"));
        EXPECT_EQ(v.value("memamount"), "0.00");
        // The voucher names the asset lent, the day it goes and the day it is due back.
        EXPECT_EQ(v.value("memZCcode"), "A1");
        EXPECT_EQ(v.value("memZCname"), text("资产A1"));
        EXPECT_EQ(v.value("memJYdate"), editor.dtpJYdate->date().toString("yyyy-MM-dd"));
        EXPECT_TRUE(v.contains("memNHdate"));
        editor.Button1Click();
    });
    ASSERT_GT(written, 0);
    // The one message is the earlier refusal of the negative quantity.
    EXPECT_EQ(host.messages.size(), 1);
    const QStringList expected = {QString::number(asset), "A1", text("资产A1"), text("在用"), text("李四"),
        text("财务部"), text("双核"), text("张三"), "0", "1900-08-14"};
    // Must stay in step with expected, entry by entry. The asset's memo1 lands in F_PZmem.
    const char* const fields[] = {"F_mainID", "F_ZCcode", "F_ZCname", "F_useState", "F_user", "F_useDept",
        "F_PZmem", "F_JYname", "F_flag", "F_NHdate"};
    for (int i = 0; i < expected.size(); ++i) {
        const QString value = stored(written, fields[i]);
        // Entry 9 is F_NHdate, turned into a date first so that both engines' text forms compare
        // alike.
        EXPECT_EQ(i == 9 ? SqlValue::toDate(value).toString("yyyy-MM-dd") : value, expected[i]) << fields[i];
    }
}

TEST_P(BorrowForms, ASaveWithTheDatabaseClosedKeepsWhatWasTyped)
{
    DataGrid assets;
    ASSERT_TRUE(assets.open(t.dm(), "select * from t_assets where F_ID = :id", {{"id", asset}}));
    DataGrid records;
    ASSERT_TRUE(records.open(t.dm(), "select * from t_AssetJY where F_mainID = :m", {{"m", asset}}));
    TfrmAssetJYedit1 editor(t.dm(), &records, &assets);
    runEditor(editor, RecordEditorBase::ModeNew, [&] {
        editor.edtJYname->setText(text("张三"));
        editor.rceAmount->setValue(5);
        // Closed only after the grids are loaded and the editor is up, so the save is what meets
        // the lost connection.
        t.closeConnection();
        editor.Button1Click();
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.edtJYname->text(), text("张三"));
        EXPECT_EQ(editor.rceAmount->value(), 5);
    });
    // The 5 typed exceeds the asset's 3, yet the failure is the only message: the quantity
    // question must not be asked when the database cannot be read.
    EXPECT_EQ(
        host.messages, (QList<QPair<QString, int>> {{text("保存失败，请检测数据库连接！"), MessError}}));
}

TEST_P(BorrowForms, ThePageLendsTheAssetShowsItOverdueAndReturnsIt)
{
    DataGrid assets;
    ASSERT_TRUE(assets.open(t.dm(), "select * from t_assets where F_ID = :id", {{"id", asset}}));
    Commands commands;
    BorrowPage page({t.dm(), commands, &assets}, nullptr);
    page.open();
    DataGrid* grid = page.grid();
    ASSERT_EQ(grid->rowCount(), 0);

    QString title;
    // Lent eight days ago and due yesterday, so the new row is overdue as soon as it appears. The
    // planned date has its own tick, which is set here along with the date.
    onNextDialog(&title, [this](QDialog* d) {
        auto* editor = static_cast<TfrmAssetJYedit1*>(d);
        editor->CheckBox1->setChecked(false);
        editor->edtJYname->setText(text("张三"));
        editor->rceAmount->setValue(1);
        editor->dtpJYdate->setDate(yesterday.addDays(-7));
        editor->dtpNHdate->setChecked(true);
        editor->dtpNHdate->setDate(yesterday);
        editor->Button1Click();
    });
    // Returns only once the dialog has closed, so the grid can be checked straight afterwards.
    page.add();
    EXPECT_EQ(title, text("固定资产借用记录 - 新增"));
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_TRUE(drawnRed(grid, 0));
    EXPECT_EQ(SqlValue::toInt(grid->value("F_mainID")), asset);

    onNextDialog(&title, [](QDialog* d) {
        auto* editor = static_cast<TfrmAssetGHedit1*>(d);
        EXPECT_TRUE(editor->Memo1->toPlainText().contains("A1"));
        editor->cbbEmpname1->setCurrentText(text("王五"));
        editor->Button1Click();
    });
    page.returnRecord();
    EXPECT_EQ(title, text("资产借用归还档案 - 新增"));
    EXPECT_EQ(grid->rowCount(), 0);
    // The returned lending has left the grid; ticking this box lists it again.
    page.CheckBox2->setChecked(true);
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_FALSE(drawnRed(grid, 0)); // back, so no longer overdue
    EXPECT_TRUE(host.messages.isEmpty());
}

// Supplies the engine parameter; a TEST_P suite runs nothing until it is instantiated.
QX_INSTANTIATE_ENGINES(BorrowForms);
