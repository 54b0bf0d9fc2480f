/*
 * Drives the code maintenance form, where each tab lists the t_code entries of one key and edits
 * them as a batch. An edit is started with new or edit, changes rows in the edit model, and ends
 * with a save that writes the batch or a cancel that drops it. The tests compare stored(), which
 * asks the database, with shown(), which reads the grid, to see both the writing and the reload.
 * Rows are inserted before the form is opened or refreshed, since the grid shows what it last
 * read.
 */
#include "CodeListModel.h"
#include "ComboFill.h"
#include "DataGrid.h"
#include "ScriptedHost.h"
#include "TFrmCodeMan.h"
#include "TestDb.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

class CodeMan : public DbTest
{
protected:
    // Opens the form on what the test has stored so far.
    void open()
    {
        form.show();
        // Key events in these tests go to QApplication::focusWidget(), which is null unless a
        // window of the application is active.
        QApplication::setActiveWindow(&form);
    }
    void add(const QString& key, const QStringList& names)
    {
        for (const QString& n : names)
            ASSERT_TRUE(t.dm().ExecSql(
                "insert into t_code (F_name, F_type) values (:n, :k)", {{"n", n}, {"k", key}}));
    }
    // The stored entries of a key in the order they were made.
    QStringList stored(const QString& key)
    {
        QSqlQuery q(t.db());
        // The order by F_ID makes the result follow the order of insertion, which the expected
        // lists rely on, repeated names included.
        q.prepare("select F_name from t_code where F_type = :k order by F_ID");
        q.bindValue(":k", key);
        EXPECT_TRUE(q.exec());
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    QStringList shown()
    {
        QStringList out;
        for (int i = 0; i < form.DBGridEh1->rowCount(); ++i)
            out << form.DBGridEh1->value(i, "F_name").toString();
        return out;
    }
    // Sets the text through the model, without the keyboard. The row must exist already, as
    // setData on an invalid index fails.
    void type(int row, const QString& name)
    {
        CodeListModel* m = form.editModel();
        form.grdEdit->setCurrentIndex({}); // an open cell editor would post its own text later
        ASSERT_TRUE(m->setData(m->index(row, CodeListModel::ColName), name));
    }
    void refuseName(const QString& name)
    {
        QSqlQuery q(t.db());
        // A trigger definition takes no bound parameters, so the name is pasted into the text and
        // must not contain a quote.
        const QString when = QStringLiteral("new.F_name = '%1'").arg(name);
        // Inserts of other names still pass, and so do updates. In PostgreSQL the function has to
        // return new for them, because a null from a before trigger would silently skip the row.
        if (GetParam() == Engine::SQLite) {
            ASSERT_TRUE(q.exec("create trigger refuse before insert on t_code when " + when
                + " begin select raise(abort, 'refused'); end"));
        } else {
            ASSERT_TRUE(q.exec("create function refuse() returns trigger language plpgsql as $$ begin if "
                + when + " then raise exception 'refused'; end if; return new; end $$"));
            ASSERT_TRUE(q.exec(
                "create trigger refuse before insert on t_code for each row execute function refuse()"));
        }
    }

    ScriptedHost host;
    TFrmCodeMan form {t.dm()};
};

TEST_P(CodeMan, EachPageListsAndAddsTheEntriesOfItsOwnKey)
{
    struct Case
    {
        const char* caption;
        QString key;
    };
    // The order is that of the tabs, and later tests rely on it: index 2 is "user" and index 4 is
    // "unit". The blanks in the captions are part of the text.
    const Case pages[] = {{" 部    门 ", "usedept"}, {" 使用情况 ", "usestate"}, {" 员    工 ", "user"},
        {" 增加方式 ", "addtype"}, {" 单    位 ", "unit"}, {" 减少方式 ", "deltype"},
        {" 文档类型 ", "filetype"}, {" 特殊符号 ", "abSheet1"}};
    // The loop below indexes pages by tab number, so a differing count has to stop the test here.
    ASSERT_EQ(form.PageControl1->count(), std::size(pages));
    for (const Case& p : pages)
        add(p.key, {p.key + "-1", p.key + "-2"});
    // No tab has the key "dept". Its entry must neither appear under the similar "usedept" nor be
    // changed by any of the saves.
    add("dept", {"dept-1"});
    open();

    EXPECT_EQ(form.PageControl1->currentIndex(), 0);
    EXPECT_EQ(shown(), QStringList({"usedept-1", "usedept-2"})) << "the first page opens with the form";
    for (int i = 0; i < form.PageControl1->count(); ++i) {
        const Case& p = pages[i];
        SCOPED_TRACE(p.key.toStdString());
        form.PageControl1->setCurrentIndex(i);
        EXPECT_EQ(form.PageControl1->tabText(i), text(p.caption));
        EXPECT_EQ(form.currentKey(), p.key);
        EXPECT_EQ(form.DBGridEh1->column(0).caption, text(p.caption));
        EXPECT_EQ(shown(), QStringList({p.key + "-1", p.key + "-2"}));

        form.tbNewClick();
        ASSERT_TRUE(form.isEditing());
        EXPECT_FALSE(form.PageControl1->isEnabled()) << "the key cannot change under a pending edit";
        // Two entries exist, so the row that new has just added is row 2.
        type(2, p.key + "-new");
        form.tbSaveClick();
        EXPECT_FALSE(form.isEditing());
        EXPECT_EQ(stored(p.key), QStringList({p.key + "-1", p.key + "-2", p.key + "-new"}));
        EXPECT_EQ(shown(), stored(p.key));
    }
    EXPECT_EQ(stored("dept"), QStringList({"dept-1"}));
    EXPECT_TRUE(host.messages.isEmpty()) << host.texts().join('\n').toStdString();
}

TEST_P(CodeMan, SaveWritesTheWholeBatchAndLeavesRecordsWithTheOldTextAlone)
{
    add("usedept", {text("财务部"), text("后勤部")});
    // The asset holds the department's name as text. Renaming the entry leaves that text alone,
    // unlike a category rename, which carries its assets along.
    ASSERT_TRUE(
        t.dm().ExecSql("insert into t_assets (F_code, F_useDept) values ('1', :d)", {{"d", text("财务部")}}));
    open();
    // The tester watches the model for the rest of the test and aborts on a breach of the model
    // rules, for example rows added without the proper signals.
    QAbstractItemModelTester tester(form.editModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    form.DBGridEh1->setCurrentRow(0);
    form.tbEditClick();
    ASSERT_TRUE(form.isEditing());
    type(0, text("财务处"));
    // Moving down from the last entry appends one for the next text, but only one.
    form.grdEdit->setCurrentIndex(form.editModel()->index(1, 0));
    QTest::keyClick(form.grdEdit, Qt::Key_Down);
    QTest::keyClick(form.grdEdit, Qt::Key_Down);
    ASSERT_EQ(form.editModel()->rowCount(), 3);
    // The second key press adds no row, because the last one is still empty.
    EXPECT_EQ(form.grdEdit->currentIndex().row(), 2);
    // The text still in the cell editor counts as typed.
    QTest::keyClicks(QApplication::focusWidget(), "IT");
    EXPECT_EQ(stored("usedept"), QStringList({text("财务部"), text("后勤部")})) << "nothing is written early";

    // The cell is still open and "IT" is not in the model yet, so saving has to take the open text
    // over before it writes.
    QTest::keyClick(form.grdEdit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(form.isEditing());
    EXPECT_EQ(stored("usedept"), QStringList({text("财务处"), text("后勤部"), "IT"}));
    EXPECT_EQ(shown(), stored("usedept"));
    EXPECT_EQ(t.dm().QueryString("select F_useDept from t_assets where F_code = '1'"), text("财务部"));
}

TEST_P(CodeMan, ARejectedBatchStoresNothingAndKeepsTheEditForCorrection)
{
    add("unit", {text("台"), text("件")});
    open();
    form.PageControl1->setCurrentIndex(4);
    // The trigger is made after the existing units are stored and hits the last row of the batch,
    // so the writes before it have something to undo.
    refuseName("bad");

    form.tbEditClick();
    // This is an update, which the trigger lets through. That 台 is still stored after the failed
    // save shows that the whole batch was rolled back.
    type(0, text("套"));
    form.tbNewClick(); // disabled while editing: no second edit starts
    form.editModel()->appendEmptyRow();
    type(2, text("个"));
    form.editModel()->appendEmptyRow();
    type(3, "bad");
    form.tbSaveClick();

    EXPECT_EQ(host.texts(), QStringList({DataServices::failText()}));
    EXPECT_TRUE(form.isEditing());
    EXPECT_EQ(stored("unit"), QStringList({text("台"), text("件")}));
    EXPECT_EQ(form.editModel()->rowCount(), 4) << "the typed rows are still there";

    // Correcting the one bad row is enough: the other typed rows are still pending and are written
    // by the second save.
    type(3, text("只"));
    form.tbSaveClick();
    EXPECT_FALSE(form.isEditing());
    EXPECT_EQ(stored("unit"), QStringList({text("套"), text("件"), text("个"), text("只")}));
}

TEST_P(CodeMan, EscCancelsAnEditAndThenClosesTheForm)
{
    add("user", {text("张三")});
    open();
    form.PageControl1->setCurrentIndex(2);

    QTest::keyClick(form.DBGridEh1->view(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(form.isEditing()) << "Ctrl+S acts only while 保存 is enabled";
    // Ctrl+A starts a new entry in row 1 with its cell open, so the text typed next lands there.
    QTest::keyClick(form.DBGridEh1->view(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(form.isEditing());
    QTest::keyClicks(QApplication::focusWidget(), "Li Si");
    // Row 0 is the stored entry, so the batch now holds a changed row as well as a new one, and
    // Esc has to drop both.
    type(0, text("王五"));
    // Ctrl+Delete takes a row out of the batch only.
    form.grdEdit->setCurrentIndex(form.editModel()->index(0, 0));
    QTest::keyClick(form.grdEdit, Qt::Key_Delete, Qt::ControlModifier);
    // Removing the stored entry's row leaves the new one. The database still has the entry, as the
    // check after Esc shows.
    EXPECT_EQ(form.editModel()->rowCount(), 1);

    QTest::keyClick(form.grdEdit, Qt::Key_Escape);
    EXPECT_FALSE(form.isEditing());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(stored("user"), QStringList({text("张三")}));
    EXPECT_EQ(shown(), stored("user"));

    form.tbSaveClick(); // nothing pending, nothing written
    EXPECT_EQ(stored("user"), QStringList({text("张三")}));
    // The same key has two meanings: during an edit it cancels, and with no edit pending it closes
    // the form.
    QTest::keyClick(form.DBGridEh1->view(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(CodeMan, OneEscInAnOpenCellClosesItAndCancelsTheEdit)
{
    add("user", {text("张三")});
    open();
    form.PageControl1->setCurrentIndex(2);
    QTest::keyClick(form.DBGridEh1->view(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(form.isEditing());
    QWidget* cell = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(cell)) << "新增 opens the new entry's cell";
    QTest::keyClicks(cell, "Li Si");

    // The key goes to the open cell, not to the grid as in the test above. One press has to do
    // both, closing the cell and ending the edit.
    QTest::keyClick(cell, Qt::Key_Escape);
    QTest::qWait(50); // the view closes its cell through the event loop
    EXPECT_FALSE(form.isEditing());
    // The line edits are looked up afresh, because the view may have destroyed the cell by now and
    // its pointer must not be used.
    EXPECT_TRUE(form.grdEdit->findChildren<QLineEdit*>().isEmpty()) << "the cell editor is closed";
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(shown(), QStringList({text("张三")}));
    EXPECT_EQ(stored("user"), QStringList({text("张三")}));
}

TEST_P(CodeMan, DeleteAsksAndRemovesOnlyTheCurrentEntry)
{
    open();
    form.tbDelClick();
    form.tbEditClick();
    // The kinds differ as well as the texts: deleting from an empty list gives an information,
    // editing one gives an error.
    EXPECT_EQ(host.messages,
        (QList<QPair<QString, int>>({{text("此表是空表，不需要删除！"), MessInfo},
            {text("此表为空，没有记录需要修改！"), MessError}})));
    EXPECT_FALSE(form.isEditing());

    // The first and the last entry have the same text, so a deletion by name would take both. Row
    // 2 is chosen below, and the remaining order shows that just this row went.
    add("usedept", {text("财务部"), text("后勤部"), text("财务部")});
    // The form was opened while the table was empty and does not see the new rows until it reads
    // again.
    form.tbRefreshClick();
    form.DBGridEh1->setCurrentRow(2);
    host.messages.clear();
    host.answers = {MessNo, MessYes};
    QTest::keyClick(form.DBGridEh1->view(), Qt::Key_Delete);
    EXPECT_EQ(stored("usedept").size(), 3) << "no keeps the entry";
    QTest::keyClick(form.DBGridEh1->view(), Qt::Key_Delete);
    // The question appears once for each key press and quotes the caption of the tab with its
    // blanks.
    EXPECT_EQ(host.texts(), QStringList(2, text("真的要删除 \" 部    门 \"财务部吗？")));
    EXPECT_EQ(stored("usedept"), QStringList({text("财务部"), text("后勤部")}));
    EXPECT_EQ(shown(), stored("usedept"));
}

TEST_P(CodeMan, BlankAndDuplicateEntriesAreStoredButOfferedOnceOrNever)
{
    open();
    form.PageControl1->setCurrentIndex(4);
    form.tbNewClick(); // its new row is left empty
    // appendEmptyRow() returns the index of the row it added, which is the row to type into. With
    // the one left empty by new, four rows are saved.
    for (const QString& name : {text("台"), text("台"), QStringLiteral("  ")})
        type(form.editModel()->appendEmptyRow(), name);
    form.tbSaveClick();
    EXPECT_EQ(stored("unit"), QStringList({"", text("台"), text("台"), ""})) << "stored without outer blanks";

    QComboBox combo;
    // An entry from an earlier filling has to be gone afterwards, so filling replaces the items
    // instead of adding to them.
    combo.addItem("stale");
    // The two equal names are merged by distinct. The blank ones were stored as empty texts, so
    // the plain comparison with '' is enough to leave them out.
    FillComboFromQuery(
        t.dm(), "select distinct F_name from t_code where (F_name <> '') and F_type = 'unit' ", &combo);
    QStringList offered;
    for (int i = 0; i < combo.count(); ++i)
        offered << combo.itemText(i);
    EXPECT_EQ(offered, QStringList({text("台")}));
}

QX_INSTANTIATE_ENGINES(CodeMan);
