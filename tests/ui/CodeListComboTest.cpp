/*
 * Drives a CodeListCombo in a small shown form with mouse, keys and focus changes, and checks when
 * it rereads its entries from t_code and what becomes of the text meanwhile. The fixture puts two
 * usestate codes in the table and the focus on a neighbouring line edit, so moving to the combo is
 * a real focus change. Codes added later by a test reveal whether a fresh read took place.
 * Messages raised on the way are collected by the ScriptedHost and compared at the end.
 */
#include "CodeListCombo.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Sorted, so the comparison does not depend on the order the database returns. Expected lists must
// therefore be written in code point order: 在 (U+5728), 维 (U+7EF4), 闲 (U+95F2).
QStringList items(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    out.sort();
    return out;
}

} // namespace

class CodeListComboTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so this one
        // has to stop by itself before it uses the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* name : {"在用", "闲置"})
            add(name);
        other = new QLineEdit(&form);
        combo = new CodeListCombo(t.dm(), "usestate", &form);
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(other);
        layout->addWidget(combo);
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        other->setFocus();
    }
    void add(const char* name)
    {
        // A failing ASSERT leaves only add(); the calling test carries on.
        ASSERT_TRUE(t.dm().ExecSql(
            "insert into t_code (F_name, F_type) values (:n, 'usestate')", {{"n", text(name)}}));
    }
    // Clicks an entry of the open list as the operator does.
    void clickEntry(const QString& entry)
    {
        QAbstractItemView* view = combo->view();
        const int row = combo->findText(entry);
        // findText gives -1 for an entry that is not listed, and no row could be clicked then.
        ASSERT_GE(row, 0) << entry.toStdString();
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        // The list ignores a release that follows its opening too closely (a click's own release).
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Members are destroyed in reverse order: the form goes first and takes other and combo, its
    // children, with it, while the host still exists. The two raw pointers own nothing.
    ScriptedHost host;
    QWidget form;
    QLineEdit* other = nullptr;
    CodeListCombo* combo = nullptr;
};

TEST_P(CodeListComboTest, AChoiceFromTheOpenListSurvivesTheListClosing)
{
    add("维修中"); // added while the form is open: opening the list must show it
    QTest::mouseClick(
        combo, Qt::LeftButton, {}, QPoint(combo->width() - 6, combo->height() / 2)); // the arrow
    ASSERT_TRUE(combo->view()->isVisible()) << "a click opens the list";
    EXPECT_EQ(items(combo), QStringList({text("在用"), text("维修中"), text("闲置")}));

    clickEntry(text("维修中"));
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), combo) << "the list hands the focus back to the box";
    EXPECT_EQ(combo->currentText(), text("维修中"));

    // Once more by keys, from a box that already holds a choice.
    QTest::keyClick(combo, Qt::Key_F4);
    ASSERT_TRUE(combo->view()->isVisible());
    combo->view()->setCurrentIndex(combo->view()->model()->index(combo->findText(text("在用")), 0));
    QTest::keyClick(combo->view(), Qt::Key_Return);
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(combo->currentText(), text("在用"));
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(CodeListComboTest, EnteringRefillsTheListAndKeepsWhatIsTyped)
{
    EXPECT_EQ(combo->count(), 0) << "the list is read on entering, not before";
    combo->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(items(combo), QStringList({text("在用"), text("闲置")}));

    // A text that is in no code row, so a refill that selected an entry would show up as a changed
    // text.
    combo->setEditText(text("报废待批"));
    other->setFocus(Qt::TabFocusReason);
    add("维修中");
    combo->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(items(combo), QStringList({text("在用"), text("维修中"), text("闲置")}));
    EXPECT_EQ(combo->currentText(), text("报废待批"));

    // Opening the list without leaving the box reads it too.
    add("外借");
    combo->showPopup();
    // Four entries: the two from the fixture, 维修中 and now 外借.
    EXPECT_EQ(combo->count(), 4);
    combo->hidePopup();
    EXPECT_EQ(combo->currentText(), text("报废待批"));
}

TEST_P(CodeListComboTest, AFailedReadKeepsTheListAndTheText)
{
    combo->setFocus(Qt::TabFocusReason);
    combo->setEditText(text("闲置"));
    other->setFocus(Qt::TabFocusReason);
    // The connection is closed while the focus is elsewhere, so the read on the next entry is the
    // one that fails.
    t.db().close();
    combo->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(items(combo), QStringList({text("在用"), text("闲置")}));
    EXPECT_EQ(combo->currentText(), text("闲置"));
    // A PostgreSQL connection that went away is a lost connection, told as one.
    EXPECT_EQ(host.texts(),
        QStringList({GetParam() == Engine::PostgreSQL ? DataServices::lostText(false)
                                                      : text("操作失败，请检查数据连接... ")}));
}

TEST_P(CodeListComboTest, AnItemSourceReplacesTheCodeList)
{
    int reads = 0;
    combo->setItemSource([&reads](bool* ok) {
        ++reads;
        *ok = true;
        return QStringList({"A", "B"});
    });
    combo->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(items(combo), QStringList({"A", "B"}));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(combo->codeKey(), "usestate");
}

QX_INSTANTIATE_ENGINES(CodeListComboTest);
