/*
 * Runs the asset register inside a real main window over four seeded assets and checks that the
 * list, its count label, the detail pages and the reports stay in step. SetUp builds the window,
 * installs the register and its reports and shows the first list; a test then changes widgets or
 * runs commands and reads back the codes in the grid. Filters come from the navigation pane, the
 * search box, the disposed box and the department restriction in CurOper(), which is shared state
 * that has to be set before the list is read. Message boxes are answered from queues on the
 * scripted host, while modal forms are filled in by a zero timer started just before the call that
 * opens them.
 */
#include "AssetRegister.h"
#include "AppPaths.h"
#include "AssetRegisterView.h"
#include "AssetReports.h"
#include "CategoryTree.h"
#include "CategoryTreeView.h"
#include "CommandCodes.h"
#include "DataGrid.h"
#include "DataSource.h"
#include "IniFile.h"
#include "OperState.h"
#include "Rights.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "TDlgAssetCx.h"
#include "TFrmMain.h"
#include "TFrmReportGl.h"
#include "TestDb.h"
#include "TfrmAssetEdit.h"
#include "Workstation.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Host services that note what the count label said whenever a message was shown.
class LabelWatchingHost : public ScriptedHost
{
public:
    // May stay null, in which case an empty text is noted for each message.
    QLabel* label = nullptr;
    QStringList labelAtMessage;
    int showMess(const QString& message, int kind) override
    {
        // The label is read before the message is passed on, so entry n here belongs to message n
        // of the base class. The last test that uses this host depends on the two lists having the
        // same indexes.
        labelAtMessage << (label ? label->text() : QString());
        return ScriptedHost::showMess(message, kind);
    }
};

} // namespace

class AssetRegisterTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it has to be asked
        // for here; going on would use a database that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        struct Card
        {
            const char* code;
            const char* name;
            const char* type;
            const char* dept;
            int disposed;
        };
        // A1 and A2 lie below 电子设备 and A4 directly on it, so a subtree filter can be told from an
        // exact match. A4 is the only disposed asset, and each department has at least one that is
        // not.
        const Card cards[] = {
            {"A1", "笔记本电脑", "\\\\电子设备\\电脑", "技术部", 0},
            {"A2", "台式电脑", "\\\\电子设备\\电脑\\台式机", "技术部", 0},
            {"A3", "电脑桌", "\\\\家具", "财务部", 0},
            {"A4", "旧打印机", "\\\\电子设备", "财务部", 1},
        };
        for (const Card& c : cards) {
            ASSERT_TRUE(
                t.dm().ExecSql("insert into t_assets (F_code, F_name, F_type, F_useDept, F_delFlag, F_memo2) "
                               "values (:c, :n, :t, :d, :f, :m)",
                    {{"c", c.code}, {"n", QString::fromUtf8(c.name)}, {"t", QString::fromUtf8(c.type)},
                        {"d", QString::fromUtf8(c.dept)}, {"f", c.disposed},
                        {"m", QString::fromUtf8(c.name) + "的备注"}}));
        }
        // F_ID is given by the database on insert, so the link of each card to itself can only be
        // set in a second step.
        ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_mainID = F_ID"));
        // These two names, with "全部" in front, make up the three rows of the item list.
        for (const char* d : {"技术部", "财务部"})
            ASSERT_TRUE(t.dm().ExecSql(
                "insert into t_code (F_type, F_name) values ('usedept', :n)", {{"n", QString::fromUtf8(d)}}));
        // Only the two top categories get a tree row. The deeper paths of A1 and A2 exist on the
        // cards alone, which is enough for listing by the start of the path.
        const std::pair<const char*, const char*> categories[] = {{"001", "电子设备"}, {"002", "家具"}};
        for (const auto& [code, name] : categories)
            ASSERT_TRUE(t.dm().ExecSql("insert into t_treecode (F_code, F_name, F_likecode, F_flag) "
                                       "values (:c, :n, :p, 'type')",
                {{"c", QString::fromLatin1(code)}, {"n", QString::fromUtf8(name)},
                    {"p", "\\\\" + QString::fromUtf8(name)}}));
        // The order counts: the register is installed into the window, the reports need the
        // register, and FormShow comes last because it reads the first list with all of that in
        // place.
        main = std::make_unique<TFrmMain>(t.dm(), config, AppPaths::current());
        reg = InstallAssetRegister(*main, t.dm());
        InstallAssetReports(*main, *reg, t.dm());
        w = main->registerView();
        main->SetLimits(Rights::VisibleCommands(t.dm(), "admin"));
        reg->FormShow();
    }
    // The window goes while the database, config and host it works with still exist. In a skipped
    // run it was never built, and resetting an empty pointer does nothing.
    void TearDown() override { main.reset(); }
    // Looks a widget up by object name and type. The result is null if either does not match, and
    // the tests below use it unchecked.
    template <typename T> T* child(const char* name) { return w->findChild<T*>(QString::fromLatin1(name)); }

    // Codes come in the order of the grid, so comparisons with this list check sorting as well as
    // content.
    QStringList listedCodes()
    {
        QStringList codes;
        for (int r = 0; r < w->DBGridEh1->rowCount(); ++r)
            codes << w->DBGridEh1->value(r, "F_code").toString();
        return codes;
    }
    // Ids are generated, so tests find them by code instead of assuming 1 to 4.
    int idOf(const char* code)
    {
        return t.dm().QueryInt(
            "select F_ID from t_assets where F_code = :c", {{"c", QString::fromLatin1(code)}});
    }
    // Searches the whole tree for the exact caption and gives null when there is none, which the
    // tests use to show that a category has gone.
    QTreeWidgetItem* node(const QString& name)
    {
        const auto found = w->tvTree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    ScriptedHost host;
    // Sets the operator for the length of a test. Tests change fields of CurOper() directly, so
    // this has to be in place before SetUp reads the first list.
    ScopedOperState login {"admin"};
    IniFile config;
    std::unique_ptr<TFrmMain> main;
    AssetRegisterView* w = nullptr;
    AssetRegister* reg = nullptr;
};

TEST_P(AssetRegisterTest, NavigationPaneSearchAndDisposedBoxDriveTheList)
{
    // The first showing lists the highlighted node, "全部": every asset not disposed.
    EXPECT_EQ(listedCodes(), QStringList({"A1", "A2", "A3"}));
    EXPECT_EQ(w->lblZCnum->text(), "资产总数：3 条  ");

    // A click on a department lists that department only; "全部" lists them all again.
    ASSERT_EQ(w->vleList->rowCount(), 3);
    EXPECT_EQ(w->vleList->item(0, 1)->text(), "全部");
    // The order of the two departments is not taken for granted; the row of 财务部 is looked up, with
    // row 0 being "全部".
    const int finance = w->vleList->item(1, 1)->text() == "财务部" ? 1 : 2;
    w->vleList->setCurrentCell(finance, 1);
    reg->RefreshAssetList();
    EXPECT_EQ(listedCodes(), QStringList({"A3"}));
    EXPECT_EQ(w->lblZCnum->text(), "资产总数：1 条  ");
    // Ticking the box lists again by itself, with no call to RefreshAssetList.
    w->CheckBox1->setChecked(true);
    EXPECT_EQ(listedCodes(), QStringList({"A3", "A4"})) << "disposed included and counted";
    EXPECT_EQ(w->lblZCnum->text(), "资产总数：2 条  ");

    // On the tree page the item selection no longer applies; a category lists its subtree.
    w->rpcZClist->setCurrentIndex(1);
    // The box is still ticked, so the disposed A4 is listed. A3 drops out although 财务部 is still
    // selected on the other page, which shows that only the visible page filters.
    w->tvTree->setCurrentItem(node("电子设备"));
    reg->RefreshAssetList();
    EXPECT_EQ(listedCodes(), QStringList({"A1", "A2", "A4"}));
    w->tvTree->setCurrentItem(w->tvTree->topLevelItem(0));
    reg->RefreshAssetList();
    EXPECT_EQ(listedCodes().size(), 4) << "the root adds no condition";

    // Each keystroke narrows; another search column empties the text and lists all again.
    w->CheckBox1->setChecked(false);
    w->ComboBox1->setCurrentIndex(2);
    // The text may stand anywhere in the name: 电脑 ends 笔记本电脑 and begins 电脑桌, so all three match,
    // while 电脑桌 leaves only A3.
    w->Edit1->setText("电脑");
    EXPECT_EQ(listedCodes(), QStringList({"A1", "A2", "A3"}));
    w->Edit1->setText("电脑桌");
    EXPECT_EQ(listedCodes(), QStringList({"A3"}));
    w->ComboBox1->setCurrentIndex(1);
    EXPECT_TRUE(w->Edit1->text().isEmpty());
    EXPECT_EQ(listedCodes().size(), 3);

    // Another kind of item list refills and refreshes.
    w->cbbListType->setCurrentIndex(4);
    EXPECT_EQ(w->vleList->horizontalHeaderItem(1)->text(), "折旧方法");
    // The refilled list starts on its first row, so a selection made in the former kind of list is
    // not carried over.
    EXPECT_EQ(w->vleList->currentRow(), 0);
}

TEST_P(AssetRegisterTest, TheFirstShowingListsUnderTheRestriction)
{
    // SetUp has already listed without a restriction, so the fields are set first and FormShow is
    // run again to read the list under them.
    CurOper().DeptFlag = 1;
    CurOper().OperDept = "技术部";
    reg->FormShow();
    EXPECT_EQ(listedCodes(), QStringList({"A1", "A2"}));
    EXPECT_EQ(w->lblZCnum->text(), "资产总数：2 条  ");
    // Refreshing must build the same condition as the first showing; otherwise A3 of the other
    // department would appear.
    main->runCommand(Cmd::Refresh);
    EXPECT_EQ(listedCodes(), QStringList({"A1", "A2"}));
}

TEST_P(AssetRegisterTest, ShowAssetWidensTheListOnlyWhenItDoesNotHoldTheAsset)
{
    // The code of the current row, read after each call to see which asset the grid went to.
    auto current = [this] { return w->DBGridEh1->value("F_code").toString(); };
    EXPECT_TRUE(reg->ShowAsset(idOf("A2"))) << "before any list";
    EXPECT_EQ(current(), "A2");

    w->ComboBox1->setCurrentIndex(2);
    w->Edit1->setText("电脑桌");
    ASSERT_EQ(listedCodes(), QStringList({"A3"}));
    EXPECT_TRUE(reg->ShowAsset(idOf("A3")));
    EXPECT_EQ(listedCodes(), QStringList({"A3"})) << "a list that holds it stays";

    // A1 is not in the list narrowed to 电脑桌, so the search is reset to its first column with no
    // text, and the list is read again before A1 is made current.
    EXPECT_TRUE(reg->ShowAsset(idOf("A1")));
    EXPECT_EQ(current(), "A1");
    EXPECT_EQ(listedCodes(), QStringList({"A1", "A2", "A3"}));
    EXPECT_EQ(w->ComboBox1->currentIndex(), 0);
    EXPECT_TRUE(w->Edit1->text().isEmpty());

    // The disposed box is not ticked, so even the widened list lacks A4 and the call reports
    // false.
    EXPECT_FALSE(reg->ShowAsset(idOf("A4"))) << "disposed";
}

TEST_P(AssetRegisterTest, DeleteMovesToTheNextRowAndKeepsAttachedRecords)
{
    reg->RefreshAssetList();
    ASSERT_EQ(listedCodes(), QStringList({"A1", "A2", "A3"}));
    // A record attached to A2, the asset about to be deleted; the count further down shows that it
    // is still there afterwards.
    ASSERT_TRUE(
        t.dm().ExecSql("insert into t_SetREC (F_mainID, F_name) values (:m, 'x')", {{"m", idOf("A2")}}));

    // Row 1 is A2, whose name the question has to quote.
    w->DBGridEh1->setCurrentRow(1);
    host.answers = {MessNo};
    main->runCommand(Cmd::AssetDelete);
    EXPECT_EQ(listedCodes().size(), 3) << "cancel deletes nothing";
    ASSERT_FALSE(host.messages.isEmpty());
    EXPECT_EQ(host.messages.last().first, "真的要删除固定资产 \"台式电脑\" 的资料吗？");
    EXPECT_EQ(host.messages.last().second, MessConfirm);

    host.answers = {MessYes};
    main->runCommand(Cmd::AssetDelete);
    EXPECT_EQ(listedCodes(), QStringList({"A1", "A3"}));
    EXPECT_EQ(w->lblZCnum->text(), "资产总数：2 条  ") << "the count follows the rows";
    // A3 has moved up into row 1, the place A2 had, and is the current row without the test
    // setting it.
    EXPECT_EQ(w->DBGridEh1->value("F_code").toString(), "A3") << "the row after the deleted one";
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_SetREC"), 1) << "attached records stay";

    // Deleting the last row leaves the list on its first row.
    host.answers = {MessYes};
    // The current row is A3, now the last one, so there is no next row to move to.
    main->runCommand(Cmd::AssetDelete);
    EXPECT_EQ(listedCodes(), QStringList({"A1"}));
    EXPECT_EQ(w->DBGridEh1->currentRow(), 0);
    EXPECT_EQ(w->lblZCnum->text(), "资产总数：1 条  ");
    // A row gone by another path (a disposal reopens the list the same way) is counted too.
    ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_delFlag = 1 where F_code = 'A1'"));
    // Reopening the grid bypasses the register's own refresh, so this shows that the label follows
    // the grid itself and not just the commands.
    w->DBGridEh1->reopen();
    EXPECT_EQ(w->lblZCnum->text(), "资产总数：0 条  ");
}

TEST_P(AssetRegisterTest, BatchCategoryChange)
{
    reg->RefreshAssetList();
    // Nothing selected: the message comes after both dialogs.
    w->DBGridEh1->view()->clearSelection();
    // Both the confirmation and the category are queued, because the command asks for both before
    // it looks at the selection.
    host.answers = {MessYes};
    host.inputs = {"\\\\家具"};
    main->runCommand(Cmd::BatchTypeChange);
    ASSERT_FALSE(host.messages.isEmpty());
    EXPECT_EQ(host.messages.last().first, "请选择需要更改资产类型的资产资料！");

    // A path no category has is refused and changes nothing.
    w->DBGridEh1->setCurrentRow(0);
    w->DBGridEh1->selectAll();
    w->DBGridEh1->view()->selectRow(0);
    host.answers = {MessYes};
    host.inputs = {"\\\\家具\\桌子"};
    main->runCommand(Cmd::BatchTypeChange);
    // The path is checked against the stored categories. 家具 exists but 桌子 below it does not, so
    // the parent alone is not enough, and A1 keeps its old path.
    EXPECT_EQ(host.messages.last().first,
        "类别“\\\\家具\\桌子”不存在，可能已被其他操作员修改或删除，请重新选择类别！");
    EXPECT_EQ(t.dm().QueryString("select F_type from t_assets where F_code = 'A1'"), "\\\\电子设备\\电脑");

    // The selected rows take the category as entered; the others keep theirs.
    ASSERT_TRUE(t.dm().ExecSql("insert into t_treecode (F_code, F_name, F_likecode, F_flag) "
                               "values ('002001', '桌子', '\\\\家具\\桌子', 'type')"));
    w->DBGridEh1->view()->selectRow(0);
    host.answers = {MessYes};
    host.inputs = {"\\\\家具\\桌子"};
    main->runCommand(Cmd::BatchTypeChange);
    EXPECT_EQ(t.dm().QueryString("select F_type from t_assets where F_code = 'A1'"), "\\\\家具\\桌子");
    // A2 is listed but not selected, so it must not follow A1 into the new category.
    EXPECT_EQ(
        t.dm().QueryString("select F_type from t_assets where F_code = 'A2'"), "\\\\电子设备\\电脑\\台式机");
}

TEST_P(AssetRegisterTest, DetailPagesFollowTheCurrentAsset)
{
    ASSERT_TRUE(
        t.dm().ExecSql("insert into t_SetREC (F_mainID, F_name) values (:m, '电源')", {{"m", idOf("A1")}}));
    // One borrowing with F_flag 0 and one with 1. The second is the returned one, which the page
    // leaves out until its box is ticked.
    ASSERT_TRUE(t.dm().ExecSql("insert into t_AssetJY (F_mainID, F_JYname, F_JYdate, F_flag) values "
                               "(:m, '张三', '2026-03-01', 0), (:m, '李四', '2026-02-01', 1)",
        {{"m", idOf("A1")}}));
    reg->RefreshAssetList();
    // The notes are filled by the refresh, before any detail page has been chosen.
    EXPECT_EQ(child<QPlainTextEdit>("memNotes")->toPlainText(), "笔记本电脑的备注");

    // The rows of ListView1 choose the page: 0 opens the accessories, 3 the notes and 6 the
    // borrowings.
    w->ListView1->setCurrentRow(0);
    EXPECT_EQ(reg->CurrentDetailTab(), DetailTab::Accessories);
    EXPECT_EQ(child<DataGrid>("DBGridEh2")->rowCount(), 1);
    w->DBGridEh1->setCurrentRow(1);
    EXPECT_EQ(child<DataGrid>("DBGridEh2")->rowCount(), 0) << "the open page follows the asset";
    EXPECT_EQ(child<QPlainTextEdit>("memNotes")->toPlainText(), "台式电脑的备注");

    w->DBGridEh1->setCurrentRow(0);
    w->ListView1->setCurrentRow(6);
    EXPECT_EQ(child<DataGrid>("DBGridEh6")->rowCount(), 1) << "returned borrowings hidden";
    child<QCheckBox>("CheckBox2")->setChecked(true);
    EXPECT_EQ(child<DataGrid>("DBGridEh6")->rowCount(), 2);
    // The commands on offer change with the page: borrowings can be returned but not renamed.
    EXPECT_TRUE(main->action(Cmd::DetailReturn)->isVisible());
    EXPECT_FALSE(main->action(Cmd::DetailRename)->isVisible());

    // Delete on the accessories page asks with the record's name; the notes page points left.
    w->ListView1->setCurrentRow(0);
    host.answers = {MessYes};
    // The current asset is A1 again, so the record in question is 电源, and the page has to show its
    // removal without a further refresh.
    main->runCommand(Cmd::DetailDelete);
    EXPECT_EQ(host.messages.last().first, "真的要删除名称为电源的配件记录吗？");
    EXPECT_EQ(child<DataGrid>("DBGridEh2")->rowCount(), 0);
    w->ListView1->setCurrentRow(3);
    main->runCommand(Cmd::DetailDelete);
    EXPECT_EQ(host.messages.last().first, "请点击一下左边的列表。");
}

TEST_P(AssetRegisterTest, ACardSavedFromTheFirstListShowsInIt)
{
    CurOper().DeptFlag = 1;
    CurOper().OperDept = "技术部";
    reg->FormShow();
    // Creating a card blocks in a modal form, so the code that fills it in must be waiting in the
    // event loop beforehand. Started after runCommand, it would not run until the form had closed.
    QTimer::singleShot(0, [] {
        auto* card = qobject_cast<TfrmAssetEdit*>(QApplication::activeModalWidget());
        // This returns from the lambda only; the test itself goes on.
        ASSERT_NE(card, nullptr);
        card->CheckBox1->setChecked(false);
        card->edtcode->setText("N1");
        card->edtName->setText("新卡");
        // The department has to be the operator's own, or the restricted list would not show the
        // new card.
        card->cbbUseDept->setCurrentText("技术部");
        card->Button1Click();
        // If saving was refused the card is still open. Closing it lets the command return, so the
        // test fails on its expectations instead of hanging.
        if (card->isVisible())
            card->reject();
    });
    main->runCommand(Cmd::AssetNew);
    EXPECT_EQ(listedCodes(), QStringList({"A1", "A2", "N1"})) << "an ordinary list, restricted";
    EXPECT_EQ(w->DBGridEh1->value("F_code").toString(), "N1");
    EXPECT_EQ(w->lblZCnum->text(), "资产总数：3 条  ");
}

TEST_P(AssetRegisterTest, ClearImportRowsRemovesEmptyCardsAndLinksTheRest)
{
    // Two rows have neither code nor name, once as empty text and once as NULL, and both count as
    // empty. B9 has a code and therefore stays.
    ASSERT_TRUE(
        t.dm().ExecSql("insert into t_assets (F_code, F_name) values ('', ''), (NULL, NULL), ('B9', NULL)"));
    main->runCommand(Cmd::ClearImportRows);
    EXPECT_EQ(host.messages.last().first, "清除当前数据空行成功！");
    // Four seeded cards plus three new ones, less the two empty ones.
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_assets"), 5);
    // B9 was inserted without F_mainID, so five matches mean that the command filled it in.
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_assets where F_mainID = F_ID"), 5);
}

namespace {

// The values of a field over every row of a report source, in its order.
QStringList column(DataSource* source, const char* field)
{
    QStringList values;
    // A missing source gives a marker instead of an empty list, so that a comparison with an empty
    // list cannot pass by accident and nothing is dereferenced.
    if (!source)
        return {QStringLiteral("<no source>")};
    // Moves the source itself and leaves it past its last row; an empty source gives an empty list
    // because first() returns false.
    for (bool more = source->first(); more; more = source->next())
        values << source->value(QString::fromLatin1(field)).toString();
    return values;
}

} // namespace

TEST_P(AssetRegisterTest, AssetReportsNeedRowsExceptTheManagersDepartmentSummaryAndDesign)
{
    auto* reports = reg->findChild<AssetReports*>();
    ASSERT_NE(reports, nullptr);
    // A department without assets: the list is empty.
    CurOper().DeptFlag = 1;
    // The list is read under a department that has no assets and the restriction is lifted again
    // without another refresh. The reports thus meet an empty list and an operator who may see
    // everything.
    CurOper().OperDept = "无资产部门";
    reg->RefreshAssetList();
    CurOper().DeptFlag = 0;
    ASSERT_EQ(w->DBGridEh1->rowCount(), 0);
    // The second argument of prepare asks for the design and the third says that the call comes
    // from the report manager. Without rows, the plain call gives nothing, the design call gives a
    // job for each report, and the manager's call gives one for the department summary alone.
    for (int r = 0; r < AssetReports::ReportCount; ++r) {
        const auto report = AssetReports::Report(r);
        EXPECT_EQ(reports->prepare(report, false, false), nullptr)
            << AssetReports::templateName(report).toStdString();
        EXPECT_NE(reports->prepare(report, true, true), nullptr) << "design does not ask for rows";
        EXPECT_EQ(reports->prepare(report, false, true) != nullptr, report == AssetReports::DeptSummary)
            << AssetReports::templateName(report).toStdString();
    }
    // The refusals above are silent: prepare returns null and leaves it to its caller to tell the
    // operator.
    EXPECT_TRUE(host.messages.isEmpty()) << host.texts().join('\n').toStdString();
    const auto summary = reports->prepare(AssetReports::DeptSummary, false, true);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(column(summary->job.sources.value("frxDM"), "F_code"), QStringList()) << "the empty list";
}

TEST_P(AssetRegisterTest, AssetReportsReadTheListAndTheSummariesRerunTheLastOrdinaryList)
{
    auto* reports = reg->findChild<AssetReports*>();
    ASSERT_NE(reports, nullptr);
    reg->RefreshAssetList();
    // The flag true sorts downwards, as the next check shows. An order unlike that of the ids
    // makes it visible which reports follow the grid.
    w->DBGridEh1->sortBy({{"F_code", true}});
    ASSERT_EQ(listedCodes(), QStringList({"A3", "A2", "A1"}));

    // The list reports read the list as shown; the summaries read it again grouped by their
    // column (财务部 before 技术部 in pinyin order), ties by F_ID.
    auto list = reports->prepare(AssetReports::AssetList, false, false);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(column(list->job.sources.value("frxDM"), "F_code"), QStringList({"A3", "A2", "A1"}));
    // The same rows are offered under both source names.
    EXPECT_EQ(column(list->job.sources.value("frxMain"), "F_code"), QStringList({"A3", "A2", "A1"}));
    EXPECT_EQ(list->job.variables("sCurKHname").toString(), CurOper().CompanyName);
    auto dept = reports->prepare(AssetReports::DeptSummary, false, false);
    ASSERT_NE(dept, nullptr);
    // A3 belongs to 财务部; A1 and A2 follow for 技术部 in the order of their ids, not in the grid's
    // downward order.
    EXPECT_EQ(column(dept->job.sources.value("frxDM"), "F_code"), QStringList({"A3", "A1", "A2"}));
    auto types = reports->prepare(AssetReports::CategorySummary, false, false);
    ASSERT_NE(types, nullptr);
    // 电子设备 comes before 家具, and within it the shorter path of A1 before that of A2.
    EXPECT_EQ(column(types->job.sources.value("frxDM"), "F_code"), QStringList({"A1", "A2", "A3"}));

    // After an advanced query the list reports show its result, the summaries the last
    // ordinary list.
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<TDlgAssetCx*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->edtcode->setText("A2");
        dlg->Button1Click();
    });
    w->SpeedButton2->click();
    // The query form replaced the list, and the register now knows that it shows a result rather
    // than an ordinary list.
    ASSERT_TRUE(reg->advancedMode());
    ASSERT_EQ(listedCodes(), QStringList({"A2"}));
    list = reports->prepare(AssetReports::AssetList, false, false);
    EXPECT_EQ(column(list->job.sources.value("frxDM"), "F_code"), QStringList({"A2"}));
    dept = reports->prepare(AssetReports::DeptSummary, false, false);
    // All three assets appear although the grid shows only A2, since the summary goes back to the
    // query of the last ordinary list.
    EXPECT_EQ(column(dept->job.sources.value("frxDM"), "F_code"), QStringList({"A3", "A1", "A2"}));
}

TEST_P(AssetRegisterTest, AssetCardDetailsFollowTheAssetTheReportIsOn)
{
    auto* reports = reg->findChild<AssetReports*>();
    ASSERT_NE(reports, nullptr);
    // Two accessories for A1, one for A2 and none for A3, so the report has to cope with several,
    // one and no detail rows.
    const std::pair<const char*, const char*> accessories[]
        = {{"A1", "电源"}, {"A1", "鼠标"}, {"A2", "键盘"}};
    for (const auto& [code, name] : accessories)
        ASSERT_TRUE(t.dm().ExecSql("insert into t_setREC (F_mainID, F_name) values (:m, :n)",
            {{"m", idOf(code)}, {"n", QString::fromUtf8(name)}}));
    reg->RefreshAssetList();
    auto card = reports->prepare(AssetReports::AssetCard, false, false);
    ASSERT_NE(card, nullptr);
    // No detail page was chosen in this test, so their queries can only have been opened by
    // preparing the card.
    for (DetailTab tab : {DetailTab::Accessories, DetailTab::Changes, DetailTab::Borrowings})
        EXPECT_TRUE(reg->page(tab)->isOpen()) << "the card opens every detail query first";

    DataSource* assets = card->job.sources.value("frxDM");
    DataSource* parts = card->job.sources.value("frxDetail1");
    ASSERT_NE(assets, nullptr);
    ASSERT_NE(parts, nullptr);
    for (int n = 1; n <= 6; ++n)
        EXPECT_TRUE(card->job.sources.contains(QStringLiteral("frxDetail%1").arg(n))) << n;
    QStringList seen;
    for (bool more = assets->first(); more; more = assets->next()) {
        // The detail source does not follow by itself: it has to be told after each move of the
        // asset source, or it would still hold the rows of the asset before. Reading it to its end
        // does no harm, as the next call sets it up again.
        parts->masterMoved(*assets);
        seen << assets->value("F_code").toString() + ":" + column(parts, "F_name").join(',');
    }
    EXPECT_EQ(seen, QStringList({"A1:电源,鼠标", "A2:键盘", "A3:"}));
}

TEST_P(AssetRegisterTest, RefreshReadsAnotherWorkstationsCategoriesAndADeletedChoiceIsReported)
{
    // A second workstation on the same database, so its changes reach this register only when it
    // reads again.
    Workstation other(t);
    ASSERT_TRUE(other.ok()) << other.error();
    w->rpcZClist->setCurrentIndex(1);
    w->tvTree->setCurrentItem(node("电子设备"));
    reg->CategoryChosen();
    // A4 is in the category too but disposed, so it is left out here and in the lists that follow.
    EXPECT_EQ(listedCodes(), QStringList({"A1", "A2"}));

    // Renamed elsewhere: "刷新" shows the new name, keeps the node by its code and lists its assets.
    ASSERT_EQ(CategoryTree(other.dm()).Rename("001", "\\\\电子设备", "\\\\电器", "电器"),
        CategoryTree::Outcome::Done);
    reg->Refresh();
    ASSERT_NE(w->tvTree->currentItem(), nullptr);
    EXPECT_EQ(w->tvTree->currentItem()->text(0), "电器");
    // The code is what stays the same through a rename, so the selection is found again by it and
    // not by the caption.
    EXPECT_EQ(NodeData(w->tvTree->currentItem()).code, "001");
    EXPECT_EQ(node("电子设备"), nullptr);
    // The rename changed the paths on the cards as well. With the old path on either side, the
    // list would be empty.
    EXPECT_EQ(listedCodes(), QStringList({"A1", "A2"}));
    EXPECT_EQ(w->lblZCnum->text(), "资产总数：2 条  ");

    // Renamed again and chosen before any refresh: the list follows the stored path.
    ASSERT_EQ(
        CategoryTree(other.dm()).Rename("001", "\\\\电器", "\\\\设备", "设备"), CategoryTree::Outcome::Done);
    // The tree still holds the path from the last refresh, which no card has any more. The choice
    // is therefore looked up by code first, and the node gets its new caption on the way.
    reg->CategoryChosen();
    EXPECT_EQ(w->tvTree->currentItem()->text(0), "设备");
    EXPECT_EQ(listedCodes(), QStringList({"A1", "A2"}));
    EXPECT_TRUE(host.messages.isEmpty());

    // Deleted elsewhere: choosing it says so, reloads the tree and lists everything.
    w->tvTree->setCurrentItem(node("家具"));
    // A3 still carries this category's path. Removing the category does not remove the card, which
    // is why A3 is in the full list at the end.
    ASSERT_TRUE(CategoryTree(other.dm()).Delete("002"));
    reg->CategoryChosen();
    EXPECT_EQ(host.texts(), QStringList({"资产类别“家具”已被其他操作员删除，资产分类已重新载入。"}));
    EXPECT_EQ(node("家具"), nullptr);
    EXPECT_EQ(listedCodes(), QStringList({"A1", "A2", "A3"}));
}

TEST_P(AssetRegisterTest, TheCountFollowsAListThatARefreshCouldNotRead)
{
    // Created after the fixture's host, it takes the messages from here on, and the label is
    // handed over before anything can fail.
    LabelWatchingHost watching;
    watching.label = w->lblZCnum;
    reg->RefreshAssetList();
    ASSERT_EQ(w->lblZCnum->text(), "资产总数：3 条  ");
    // Closing the connection beneath the data module makes the next read fail while the window is
    // still open with three rows listed.
    t.db().close();
    reg->Refresh();
    EXPECT_EQ(w->DBGridEh1->rowCount(), 0);
    EXPECT_EQ(w->lblZCnum->text(), "资产总数：0 条  ");
    // The grid's own message already stands over the emptied list with its count.
    const int gridMessage = int(watching.texts().lastIndexOf(DataServices::openFailText()));
    // SQLite must show the grid's message. For another engine it is not required, but if it
    // appears the label is checked in the same way.
    if (GetParam() == Engine::SQLite)
        ASSERT_GE(gridMessage, 0);
    // The label must be down to 0 by the time the message is up; updating it afterwards would
    // leave "3" beside an empty grid for as long as the message stands.
    if (gridMessage >= 0)
        EXPECT_EQ(watching.labelAtMessage.value(gridMessage), "资产总数：0 条  ");
}

// GoogleTest pairs parameters with tests when the run starts, so the TEST_P that follows this line
// gets the engines too.
QX_INSTANTIATE_ENGINES(AssetRegisterTest);

// After a restore the program goes on with another database: what it keeps from the database is
// read from that one, not left from the one it replaced.
TEST_P(AssetRegisterTest, ReadingTheDatabaseAgainTakesItsCompanyCaptionsDecimalsRestrictionAndTree)
{
    // Loads the operator from the data as it is now, so that there are old values to be replaced.
    // The updates below then change the same database in place, standing in for a restored one.
    LoadOperState(t.dm(), nullptr, "admin", &CurOper());
    const QString oldCompany = CurOper().CompanyName;
    ASSERT_TRUE(t.dm().ExecSql("update SysInfo set F_code = :c", {{"c", QString::fromUtf8("新单位")}}));
    // The row with the lowest id is the first caption, read back below as keyValue(1) and as the
    // heading of F_ZF1.
    ASSERT_TRUE(
        t.dm().ExecSql("update KeyValue set F_Value = :v where F_ID = (select min(F_ID) from KeyValue)",
            {{"v", QString::fromUtf8("资产标签")}}));
    // Offset 12 is the thirteenth row by id, which holds the number of decimals: 3 gives the
    // format "0.###".
    ASSERT_TRUE(t.dm().ExecSql("update KeyValue set F_Value = '3' where F_ID = "
                               "(select F_ID from KeyValue order by F_ID limit 1 offset 12)"));
    // The operator is replaced by one of the same name who is restricted to 财务部, so the rights
    // must be read again and not kept from the login.
    ASSERT_TRUE(t.dm().ExecSql("delete from OperList where F_Name = 'admin'"));
    ASSERT_TRUE(t.dm().ExecSql("insert into OperList (F_Name, F_deptFlag, F_dept) values ('admin', 1, :d)",
        {{"d", QString::fromUtf8("财务部")}}));
    ASSERT_TRUE(t.dm().ExecSql("insert into t_treecode (F_code, F_name, F_likecode, F_flag) "
                               "values ('003', :n, :p, 'type')",
        {{"n", QString::fromUtf8("车辆")}, {"p", QString::fromUtf8("\\\\车辆")}}));

    ReadDatabaseAgain(*main, *reg, t.dm(), nullptr);
    EXPECT_EQ(CurOper().CompanyName, QString::fromUtf8("新单位")) << oldCompany.toStdString();
    EXPECT_EQ(CurOper().keyValue(1), QString::fromUtf8("资产标签"));
    EXPECT_EQ(CurOper().AmountFormat, "0.###");
    EXPECT_EQ(CurOper().DeptFlag, 1);
    EXPECT_NE(node(QString::fromUtf8("车辆")), nullptr);
    const int c = w->DBGridEh1->columnIndex("F_ZF1");
    // An unknown field would give a negative index, which must not be used to read a column.
    ASSERT_GE(c, 0);
    EXPECT_EQ(w->DBGridEh1->column(c).caption, QString::fromUtf8("资产标签"));
    EXPECT_EQ(w->DBGridEh1->column(w->DBGridEh1->columnIndex("F_amount")).displayFormat, "0.###");
    // The list is built again under the restored database's restriction.
    EXPECT_EQ(listedCodes(), QStringList({"A3"}));
}

// A plain test without an engine parameter: the form works from a fixed list of reports and two
// callbacks, so no database is needed.
TEST(ReportManagerTest, DesignAndPreviewActOnTheChosenEntryOnly)
{
    TFrmReportGl form(AssetReports::managed());
    EXPECT_EQ(form.windowTitle(), "报表管理器");
    ASSERT_EQ(form.ListBox1->count(), 6);
    EXPECT_EQ(form.ListBox1->item(4)->text(), "固定资产分类统计表");
    QStringList runs;
    // The first callback previews and the second designs; each notes its name and the row it was
    // given.
    form.setActions([&](int r) { runs << "预览" + QString::number(r); },
        [&](int r) { runs << "设计" + QString::number(r); });
    form.Button3->click();
    form.Button4->click();
    EXPECT_TRUE(runs.isEmpty()) << "nothing chosen, nothing done";
    // Row 2 is handed on as the number 2. Button4 is clicked first here, so the order of the
    // results shows that it previews and Button3 designs.
    form.ListBox1->setCurrentRow(2);
    form.Button4->click();
    form.Button3->click();
    EXPECT_EQ(runs, QStringList({"预览2", "设计2"}));
}
