/*
 * Drives the category tree dialog and the two name dialogs through their buttons and keys while
 * ScriptedHost plays the user. Names queued in inputs and replies queued in answers must be set
 * before the click that consumes them, and messages collects what would have been shown. The tree
 * tests compare three views of one category set: the tree widget, the rows of t_treecode and the
 * F_type paths held by t_assets. The steps of a test build on each other, so a selection, name or
 * path left by one step is the starting point of the next.
 */
#include "CategoryTreeView.h"
#include "ScriptedHost.h"
#include "TDLGeditCurList.h"
#include "TDLGenterCaption.h"
#include "TFrmTreeCodeMan.h"
#include "TestDb.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Returns the first node in tree order with exactly this name, so the tests keep their names
// distinct. The null result also serves as proof that a node was deleted.
QTreeWidgetItem* nodeNamed(QTreeWidget* tree, const QString& name)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == name)
            return *it;
    return nullptr;
}

// Each node as "name path" under its parent's name, depth first.
QStringList shape(QTreeWidgetItem* node, const QString& parent = {})
{
    // The starting node has no parent name, so its entry begins with ">"; a child reads like
    // "笔记本>超薄" followed by its path.
    QStringList out = {parent + ">" + node->text(0) + " " + NodeData(node).path};
    for (int i = 0; i < node->childCount(); ++i)
        out << shape(node->child(i), node->text(0));
    return out;
}

} // namespace

class TreeCodeMan : public DbTest
{
protected:
    void select(const char* name)
    {
        QTreeWidgetItem* node = nodeNamed(form.tvTree, text(name));
        // A fatal assertion leaves only this helper. The calling test would carry on with whatever
        // node was selected before.
        ASSERT_NE(node, nullptr) << name;
        form.tvTree->setCurrentItem(node);
    }
    QString assetPath(int id)
    {
        return t.dm().QueryString(
            "select F_type from t_assets where F_code = :c", {{"c", QString::number(id)}});
    }
    // The root has no row of its own: with four categories under it the count is 4.
    int treeRows() { return t.dm().QueryInt("select count(*) from t_treecode where F_flag = 'type'"); }

    // Declared before the form so that it exists before the dialog is built and outlives it.
    ScriptedHost host;
    TFrmTreeCodeMan form {t.dm()};
};

TEST_P(TreeCodeMan, APersonBuildsRenamesAndDeletesCategoriesAndTheAssetsFollow)
{
    form.SetTreeMode(TFrmTreeCodeMan::ModeMaintain);
    QTreeWidgetItem* root = form.tvTree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), text("资产类型"));
    EXPECT_TRUE(root->isExpanded());

    form.btnAdd->click(); // nothing selected: nothing happens
    form.tvTree->setCurrentItem(root);
    // A sibling of the root is refused with the first of the two messages checked below, before
    // any name is asked for.
    form.btnAdd->click();
    host.inputs = {text("电脑")};
    form.btnAddChild->click();
    select("电脑");
    host.inputs = {text("电脑配件")};
    form.btnAdd->click();
    // A backslash is refused and the name is asked for again.
    host.inputs = {text("笔记\\本"), text("笔记本")};
    // No select() comes first: the selection must still be on 电脑 after its sibling was added, or
    // 笔记本 would land under the wrong parent.
    form.btnAddChild->click();
    EXPECT_EQ(host.texts(),
        QStringList(
            {text("不能增加根节点的同类节点，该节点只能增加子节点！"), CategoryTree::backslashText()}));
    // Codes grow by three digits per level: 001 is 电脑 and 001001 its first child.
    EXPECT_EQ(t.dm().QueryString("select F_code from t_treecode where F_name = :n", {{"n", text("笔记本")}}),
        "001001");

    // The third path only begins with the same characters as 电脑. A rename that replaced a bare
    // text prefix would turn it into 计算机配件.
    const SqlParams assets
        = {{"a", text(R"(\\电脑)")}, {"b", text(R"(\\电脑\笔记本)")}, {"c", text(R"(\\电脑配件)")}};
    ASSERT_TRUE(t.dm().ExecSql(
        "insert into t_assets (F_code, F_type) values ('1', :a), ('2', :b), ('3', :c)", assets));
    select("电脑");
    host.inputs = {text("计算机")};
    form.Button1->click();
    EXPECT_EQ(assetPath(1), text(R"(\\计算机)"));
    EXPECT_EQ(assetPath(2), text(R"(\\计算机\笔记本)"));
    EXPECT_EQ(assetPath(3), text(R"(\\电脑配件)"));

    // The dialog builds on the new paths while it stays open.
    select("笔记本");
    host.inputs = {text("超薄")};
    form.btnAddChild->click();
    // Snapshot of the tree as edited in place. Setting the mode again reloads it, and the root is
    // fetched anew because the old items may be gone.
    const QStringList shown = shape(root);
    form.SetTreeMode(TFrmTreeCodeMan::ModeMaintain);
    EXPECT_EQ(shape(form.tvTree->topLevelItem(0)), shown) << "the view matches what was stored";
    EXPECT_TRUE(shown.contains(text(R"(笔记本>超薄 \\计算机\笔记本\超薄)")))
        << shown.join('\n').toStdString();

    host.messages.clear();
    select("计算机");
    host.answers = {MessNo};
    form.btnDelete->click();
    // Answering no keeps all four rows. Answering yes removes 计算机, 笔记本 and 超薄, which leaves only
    // 电脑配件.
    EXPECT_EQ(treeRows(), 4);
    host.answers = {MessYes};
    form.btnDelete->click();
    EXPECT_EQ(host.texts(), QStringList(2, text("此节点包含有子节点，真的要删除所有的子节点吗？")));
    EXPECT_EQ(treeRows(), 1);
    EXPECT_EQ(nodeNamed(form.tvTree, text("计算机")), nullptr);
    EXPECT_EQ(assetPath(2), text(R"(\\计算机\笔记本)")) << "deleting a category leaves its assets";
}

TEST_P(TreeCodeMan, PickModeSelectsTheCurrentPathAndAnswersWithTheChosenOne)
{
    CategoryTree tree(t.dm());
    ASSERT_EQ(tree.Add("001", text("电脑"), text(R"(\\电脑)")), CategoryTree::Outcome::Done);
    ASSERT_EQ(tree.Add("001001", text("笔记本"), text(R"(\\电脑\笔记本)")), CategoryTree::Outcome::Done);
    ASSERT_EQ(tree.Add("002", text("家具"), text(R"(\\家具)")), CategoryTree::Outcome::Done);
    form.SetTreeMode(TFrmTreeCodeMan::ModePick);
    const QString current = text(R"(\\电脑\笔记本)");

    QString selectedOnShow;
    // Queued before PickCategory because that call blocks until the dialog closes; the lambda runs
    // inside its event loop, once the current path has been selected.
    QTimer::singleShot(0, &form, [&] {
        QTreeWidgetItem* node = form.selectedNode();
        selectedOnShow = node ? NodeData(node).path : QString();
        // The keys work in pick mode too, on the selected node.
        QApplication::setActiveWindow(&form);
        // The root is chosen because it can be neither renamed nor deleted, so each key leaves one
        // message as evidence and the tree stays as it was.
        form.tvTree->setCurrentItem(form.tvTree->topLevelItem(0));
        QTest::keyClick(form.tvTree, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(form.tvTree, Qt::Key_Delete);
        select("家具");
        QTest::keyClick(form.tvTree, Qt::Key_Return);
    });
    QTimer::singleShot(20000, &form, &QDialog::reject); // never hang the run
    EXPECT_EQ(form.PickCategory(current), text(R"(\\家具)"));
    EXPECT_EQ(selectedOnShow, current);
    EXPECT_EQ(host.texts(), QStringList({text("根节点名称不能被修改！"), text("根节点不能被删除！")}));

    QTimer::singleShot(0, &form, [&] { QTest::keyClick(form.tvTree, Qt::Key_Escape); });
    EXPECT_EQ(form.PickCategory(current), current) << "cancel keeps the current path";
}

// TEST_P bodies run only when their suite is instantiated, here once for each engine.
QX_INSTANTIATE_ENGINES(TreeCodeMan);

namespace {

// A pictures folder that already holds "a.jpg".
void makeTakenPicture(const QTemporaryDir& images)
{
    // Opening for writing creates the file, and an empty one is enough because only its name
    // matters.
    QFile taken(QDir(images.path()).filePath("a.jpg"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
}

} // namespace

TEST(NameDialogs, EmptyTextAndTakenPictureNamesKeepTheDialogOpen)
{
    ScriptedHost host;
    QTemporaryDir images;
    makeTakenPicture(images);

    TDLGenterCaption caption;
    TDLGeditCurList value;
    value.setImagesDir(images.path());
    // The rows run in order on two shared dialogs, so a refused text is followed by an accepted
    // one on the same dialog.
    struct Case
    {
        QDialog* dialog;
        QLineEdit* edit;
        QPushButton* ok;
        QString typed;
        QString message; // empty: the dialog closes with OK
    };
    const Case cases[] = {
        {&caption, caption.edtCurValue, caption.Button1, "  ", text("部门名称不能为空！")},
        {&caption, caption.edtCurValue, caption.Button1, text("电脑"), {}},
        {&value, value.edtCurValue, value.Button1, " ", text("当前输入不能为空！")},
        {&value, value.edtCurValue, value.Button1, "a.jpg", text("当前文件名已经存在，请更换图片名！")},
        {&value, value.edtCurValue, value.Button1, "b.jpg", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        host.messages.clear();
        // The dialogs are never executed, so the result code tells whether OK went through. It is
        // reset for each case because an earlier acceptance would otherwise still show.
        c.dialog->setResult(QDialog::Rejected);
        c.edit->setText(c.typed);
        c.ok->click();
        EXPECT_EQ(host.texts(), c.message.isEmpty() ? QStringList() : QStringList({c.message}));
        EXPECT_EQ(c.dialog->result(), c.message.isEmpty() ? QDialog::Accepted : QDialog::Rejected);
    }
}

TEST(NameDialogs, AskingUnderAScriptRunsTheDialogsOwnChecks)
{
    ScriptedHost host;
    QTemporaryDir images;
    makeTakenPicture(images);

    TDLGenterCaption caption;
    // AskName takes its text from the queued input. A refused text comes back as an empty string
    // with one message, so a caller can't mistake it for a name.
    host.inputs = {"  "};
    EXPECT_EQ(caption.AskName(text("部门")), QString()) << "a blank name is refused, not returned";
    EXPECT_EQ(host.texts(), QStringList({text("部门名称不能为空！")}));
    host.inputs = {text("电脑")};
    EXPECT_EQ(caption.AskName(text("部门")), text("电脑"));

    TDLGeditCurList value;
    value.setImagesDir(images.path());
    host.messages.clear();
    host.inputs = {"a.jpg"};
    EXPECT_EQ(value.AskValue({}), QString());
    EXPECT_EQ(host.texts(), QStringList({text("当前文件名已经存在，请更换图片名！")}));
    host.inputs = {"b.jpg"};
    EXPECT_EQ(value.AskValue({}), "b.jpg");
}
