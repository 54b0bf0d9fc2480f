/*
 * Exercises the repair list, its two editors and the asset picker against a test database. The
 * fixture provides a current asset A1, a disposed one D1 and N1, whose disposal flag is NULL;
 * repairs are stored in t_AssetXL, and a name in F_PZemp marks one as approved. Forms open one
 * another modally, list to editor to picker, so the steps for each window are queued on a timer
 * before the call that opens it. Scripted answers stand in for the user, and the recorded messages
 * are compared with the expected ones.
 */
#include "AssetCard.h"
#include "CheckedDateEdit.h"
#include "CodeListCombo.h"
#include "DataGrid.h"
#include "NumberEdit.h"
#include "RepairRecord.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "SqlValue.h"
#include "TDLGassetXZ.h"
#include "TestDb.h"
#include "TfrmAssetWXedit.h"
#include "TfrmAssetWXedit1.h"
#include "TfrmAssetWXman.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Runs work once the editor's modal loop has started, then leaves it.
int runEditor(RecordEditorBase& editor, int mode, std::function<void()> work)
{
    // The work runs inside the event loop that ShowEditor starts, so it has to be queued first. It
    // can use ASSERT freely: a failure returns to this lambda, which still closes the editor.
    QTimer::singleShot(0, &editor, [&editor, work] {
        work();
        if (editor.isVisible())
            editor.reject();
    });
    return editor.ShowEditor(mode);
}

// Answers the asset picker the editor is about to open with the asset of code.
void pickWhenShown(const QString& code)
{
    // The picker does not exist yet, so the application serves as context object. The code is
    // captured by copy because the caller's string may be a temporary that is gone when the timer
    // fires.
    QTimer::singleShot(0, qApp, [code] {
        auto* picker = qobject_cast<TDLGassetXZ*>(QApplication::activeModalWidget());
        if (!picker) {
            ADD_FAILURE() << "no asset picker";
            return;
        }
        // The tree node and BitBtn3 come before locate(), which can find the code only among rows
        // the grid already holds.
        picker->tvTree->setCurrentItem(picker->tvTree->topLevelItem(0));
        picker->BitBtn3->click();
        EXPECT_TRUE(picker->DBGridEh1->locate("F_code", code));
        picker->BitBtn1->click();
    });
}

} // namespace

class RepairForms : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        asset = addAsset("A1", false);
        disposed = addAsset("D1", true);
        unflagged = addAsset("N1", false);
        // addAsset takes the flag as a bool and cannot store NULL, so N1 is saved as current and
        // changed afterwards.
        ASSERT_TRUE(
            t.dm().ExecSql("update t_assets set F_delFlag = NULL where F_ID = :id", {{"id", unflagged}}));
    }
    int addAsset(const QString& code, bool disposedFlag)
    {
        AssetCard c = NewAssetCard(QDate::currentDate());
        c.code = code;
        c.name = text("资产") + code;
        c.user = text("李四");
        c.useState = text("在用");
        // This text turns up again in the editor's edtPZmem and in the record's F_PZmem.
        c.memo1 = text("双核");
        c.amount = 1;
        c.delFlag = disposedFlag;
        const RecordSaveResult r = SaveAssetCard(t.dm(), c, {}, "seed", QDate::currentDate());
        EXPECT_TRUE(r.saved());
        return r.id;
    }
    // A repair of an asset sent today (or on sent), approved by approver when given.
    int addRepair(int assetId, const QString& fault, const QString& approver = {}, QDate sent = {})
    {
        // An invalid date, which is what the default argument gives, means today.
        RepairRecord r = NewRepairRecord(sent.isValid() ? sent : QDate::currentDate());
        r.fault = fault;
        r.approver = approver;
        RepairSaveOptions o;
        // The record itself carries no asset name or code. The asset is given by id in the
        // options, and the name check is off.
        o.asset.assetId = assetId;
        o.asset.snapshotAsset = true;
        o.checkName = false;
        const RecordSaveResult saved = SaveRepairRecord(t.dm(), r, {}, o);
        EXPECT_TRUE(saved.saved()) << saved.message.toStdString();
        return saved.id;
    }
    QString stored(int id, const char* field)
    {
        return t.dm().QueryString(
            QStringLiteral("select %1 from t_AssetXL where F_ID = :id").arg(QLatin1String(field)),
            {{"id", id}});
    }
    int repairs() { return t.dm().QueryInt("select count(*) from t_AssetXL"); }
    // Reads one column from top to bottom, so comparing the result with a list checks values,
    // order and row count at once.
    static QStringList column(const DataGrid* grid, const char* field)
    {
        QStringList values;
        for (int row = 0; row < grid->rowCount(); ++row)
            values << SqlValue::text(grid->value(row, QString::fromLatin1(field)));
        return values;
    }

    ScriptedHost host;
    ScopedOperState oper {"admin"};
    // Ids of A1, D1 and N1, zero until SetUp has saved them.
    int asset = 0;
    int disposed = 0;
    int unflagged = 0;
};

TEST_P(RepairForms, TheListShowsRepairsOfAssetsNotDisposedAndTheApproverListNarrowsThem)
{
    // Read as a pattern, "50%" would match "500 元" in the next repair as well. This pair therefore
    // tells a literal search from a wildcard one.
    addRepair(asset, text("屏幕 50% 坏"), "boss");
    addRepair(asset, text("键盘 500 元"), "chief");
    addRepair(unflagged, text("电源"));
    // A repair kept from before the asset was disposed of (none is saved for one after).
    ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_delFlag = 0 where F_ID = :id", {{"id", disposed}}));
    addRepair(disposed, text("风扇"), "other");
    ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_delFlag = 1 where F_ID = :id", {{"id", disposed}}));
    TfrmAssetWXman form(t.dm());
    form.FormShow();
    EXPECT_EQ(form.windowTitle(), text("资产维修记录管理"));
    // Four repairs are stored; the one of D1 is left out, while the one of N1 stays in.
    EXPECT_EQ(form.DBGridEh1->rowCount(), 3) << "a NULL disposal flag counts as current";
    EXPECT_EQ(form.StatusPanels[2]->text(), text("记录数：3"));

    form.cbbListType->setCurrentIndex(4);
    EXPECT_EQ(form.vleList->horizontalHeaderItem(1)->text(), text("批准人"));
    QStringList approvers;
    for (int row = 0; row < form.vleList->rowCount(); ++row)
        approvers << form.vleList->item(row, 1)->text();
    // "other" approved only the repair of the disposed asset and must be missing. The repair
    // without an approver adds no blank entry.
    EXPECT_EQ(approvers, QStringList({text("全部"), "boss", "chief"}));
    form.vleList->setCurrentCell(1, 1);
    form.RunQuery();
    EXPECT_EQ(column(form.DBGridEh1, "F_PZemp"), QStringList({"boss"}));
    // Back to "全部", so that the approver does not narrow the searches that follow.
    form.vleList->setCurrentCell(0, 1);

    struct Case
    {
        // Index into ComboBox1, which chooses the searched column.
        int queryType;
        const char* typed;
        QStringList faults;
    };
    const Case cases[] = {
        {4, "50%", {text("屏幕 50% 坏")}}, // the wildcard is a character like any other
        {4, " 500 ", {text("键盘 500 元")}},
        {0, "N1", {text("电源")}},
        {6, "x", {}},
    };
    for (const Case& c : cases) {
        // The column is chosen before the text is typed, because a change of column empties the
        // text. The second case keeps index 4, so its text simply replaces the first one.
        form.ComboBox1->setCurrentIndex(c.queryType);
        form.Edit1->setText(text(c.typed));
        EXPECT_EQ(column(form.DBGridEh1, "F_memo1"), c.faults) << c.typed;
    }
    // Choosing another searched column empties the text and lists every row again.
    form.ComboBox1->setCurrentIndex(0);
    form.Edit1->setText("N1");
    ASSERT_EQ(form.DBGridEh1->rowCount(), 1);
    form.ComboBox1->setCurrentIndex(1);
    // The change list behaves differently here: it keeps the text and searches the new column for
    // it.
    EXPECT_EQ(form.Edit1->text(), QString());
    EXPECT_EQ(form.DBGridEh1->rowCount(), 3);
    // The repairs were sent today, so a period that starts tomorrow holds none of them.
    form.dtpFromDate->setDate(QDate::currentDate().addDays(1));
    EXPECT_EQ(form.DBGridEh1->rowCount(), 0) << "the sending date starts the period";
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(RepairForms, AnApprovedRepairRefusesEditAndDeleteUntilRevoked)
{
    const int id = addRepair(asset, text("屏幕"));
    TfrmAssetWXman form(t.dm());
    form.FormShow();
    ASSERT_EQ(form.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(form.tbPZ->text(), text("批准"));
    form.tbPZClick();
    EXPECT_EQ(stored(id, "F_PZemp"), "admin");
    EXPECT_EQ(form.tbPZ->text(), text("撤消"));

    form.tbEditClick();
    form.tbDelClick();
    // The two refusals differ in kind, an error for editing and a warning for deleting. Comparing
    // the whole list also shows that nothing else was said.
    const QList<QPair<QString, int>> refusals {{text("此维修记录经过审批，不能修改！"), MessError},
        {text("此维修记录已经经过审批，不能删除！"), MessWarning}};
    EXPECT_EQ(host.messages, refusals);
    EXPECT_EQ(repairs(), 1);

    form.tbPZClick();
    EXPECT_EQ(stored(id, "F_PZemp"), "");
    EXPECT_EQ(form.tbPZ->text(), text("批准"));
    // Emptied so that the count of two below covers the delete questions alone.
    host.messages.clear();
    // Used in order: the first delete is declined and leaves the record, the second is confirmed.
    host.answers << MessNo << MessYes;
    form.tbDelClick();
    EXPECT_EQ(repairs(), 1) << "cancelled";
    form.tbDelClick();
    EXPECT_EQ(repairs(), 0);
    EXPECT_EQ(form.DBGridEh1->rowCount(), 0);
    ASSERT_EQ(host.messages.size(), 2);
    EXPECT_EQ(
        host.messages[0], qMakePair(text("真的要删除当前资产名称 为 资产A1 维修记录吗？"), int(MessConfirm)));
}

// Goes through three windows, each opened from the one before. The test sets neither date, so both
// come from the new record's defaults.
TEST_P(RepairForms, ANewRepairOfAPickedAssetIsSentAndRepairedToday)
{
    TfrmAssetWXman form(t.dm());
    form.FormShow();
    // Queued before tbNewClick, which returns only after the editor has been closed.
    QTimer::singleShot(0, qApp, [&] {
        auto* editor = qobject_cast<TfrmAssetWXedit*>(QApplication::activeModalWidget());
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->windowTitle(), text("资产维修记录 - 新增"));
        // Has to come before the click, which opens the picker and does not return until an asset
        // has been picked.
        pickWhenShown("A1");
        editor->SpeedButton2->click();
        EXPECT_EQ(editor->edtZCname->text(), text("资产A1"));
        EXPECT_EQ(editor->edtPZmem->text(), text("双核"));
        editor->Memo1->setPlainText(text(" 不开机 "));
        // Four decimals, to show that the price is not rounded on its way to the table and back.
        editor->ceWXprice->setValue(12.3456);
        editor->Button1Click();
        EXPECT_TRUE(editor->isVisible()) << "continuous add";
        EXPECT_TRUE(editor->edtZCname->text().isEmpty());
        // The save left the editor open for the next record, so it is closed here to let
        // tbNewClick return.
        editor->reject();
    });
    form.tbNewClick();
    ASSERT_EQ(form.DBGridEh1->rowCount(), 1);
    const int id = form.DBGridEh1->value("F_ID").toInt();
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    EXPECT_EQ(SqlValue::toDate(form.DBGridEh1->value("F_sendDate")).toString("yyyy-MM-dd"), today);
    EXPECT_EQ(SqlValue::toDate(form.DBGridEh1->value("F_wxDate")).toString("yyyy-MM-dd"), today);
    EXPECT_EQ(stored(id, "F_memo1"), text("不开机"));
    EXPECT_EQ(stored(id, "F_user"), text("李四"));
    EXPECT_EQ(stored(id, "F_mainID").toInt(), asset);
    EXPECT_DOUBLE_EQ(SqlValue::toDouble(form.DBGridEh1->value("F_wxPrice")), 12.3456);
    EXPECT_TRUE(host.messages.isEmpty());
}

// The typed code and name match A1 exactly, yet that is not enough: the asset has to come from the
// picker. The refusal leaves the typed text in place, so nothing has to be entered twice.
TEST_P(RepairForms, ARepairTypedWithoutPickingAnAssetIsRefusedAndKept)
{
    TfrmAssetWXedit editor(t.dm(), nullptr);
    runEditor(editor, RecordEditorBase::ModeNew, [&] {
        editor.edtZCcode->setText("A1");
        editor.edtZCname->setText(text("资产A1"));
        editor.Memo1->setPlainText(text("屏幕"));
        editor.Button1Click();
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.Memo1->toPlainText(), text("屏幕"));
    });
    EXPECT_EQ(host.texts(), QStringList(text("请先点击资产编号右边的按钮，选择要维修的资产！")));
    EXPECT_EQ(repairs(), 0);
}

TEST_P(RepairForms, TheNavigatorCannotSaveAnApprovedRepair)
{
    addRepair(asset, text("屏幕"));
    const int approved = addRepair(asset, text("键盘"), "boss");
    TfrmAssetWXman form(t.dm());
    form.FormShow();
    ASSERT_EQ(form.DBGridEh1->rowCount(), 2);
    // The list must start with the unapproved repair for this test to mean anything.
    form.DBGridEh1->setCurrentRow(0);
    TfrmAssetWXedit editor(t.dm(), form.DBGridEh1);
    runEditor(editor, RecordEditorBase::ModeEdit, [&] {
        EXPECT_EQ(editor.windowTitle(), text("资产维修记录 - 修改"));
        editor.DBNavigator1Click(3);
        // If the navigator stopped elsewhere, this would end the work before the save, and the
        // check for the refusal message would then fail.
        ASSERT_EQ(form.DBGridEh1->value("F_ID").toInt(), approved);
        EXPECT_EQ(editor.edtPZemp->text(), "boss");
        editor.Memo3->setPlainText("changed");
        editor.Button1Click();
    });
    EXPECT_EQ(host.texts(), QStringList(text("此维修记录经过审批，不能修改！")));
    // The edit typed into Memo3 must not have reached the row.
    EXPECT_EQ(stored(approved, "F_memo3"), "");
}

TEST_P(RepairForms, ThePagesEditorKeepsTheAssetsCopyAndFillsTheVoucher)
{
    // addAsset sets no department, so it is added here, before the grid reads the asset. Finding
    // it in the repair later shows that the record keeps its own copy.
    ASSERT_TRUE(t.dm().ExecSql(
        "update t_assets set F_useDept = :d where F_ID = :id", {{"d", text("财务部")}, {"id", asset}}));
    DataGrid assets;
    ASSERT_TRUE(assets.open(
        t.dm(), RowQuery {"select * from t_assets where F_ID = :id", {{"id", asset}}, "F_ID", {}}));
    DataGrid records;
    ASSERT_TRUE(records.open(t.dm(), "select * from t_AssetXL where F_mainID = :m", {{"m", asset}}));
    TfrmAssetWXedit1 editor(t.dm(), &records, &assets);
    int written = 0;
    QObject::connect(&editor, &RecordEditorBase::recordWritten, [&](int id) { written = id; });
    runEditor(editor, RecordEditorBase::ModeNew, [&] {
        EXPECT_EQ(editor.windowTitle(), text("固定资产维修记录 - 新增"));
        EXPECT_TRUE(editor.Memo4->toPlainText().contains(text("资产A1")));
        editor.CheckBox1->setChecked(false);
        editor.Memo1->setPlainText(text(" 屏幕 "));
        editor.ceWXprice->setValue(1234.5);
        // The two dates differ, so a mix-up between the sending and the repair field would show in
        // the voucher and in the stored row.
        editor.dtpSendDate->setDate(QDate(2024, 3, 2));
        editor.dtpWXdate->setDate(QDate(2024, 3, 9));
        // The leading space separates the two uses: the voucher prints the name trimmed, while the
        // record stores it as typed.
        editor.cbbSTemp->setCurrentText(text(" 张三"));
        // Read while the editor is open and nothing is saved, so the texts come from the fields
        // and the asset.
        const QHash<QString, QString> v = editor.voucherTexts();
        EXPECT_EQ(v.value("memWXprice"), text("￥1,234.5"));
        EXPECT_EQ(v.value("memMemo1"), text("屏幕"));
        EXPECT_EQ(v.value("memWXdate"), "2024-03-09");
        EXPECT_EQ(v.value("memSendDate"), "2024-03-02");
        EXPECT_EQ(v.value("memSTemp"), text("张三"));
        EXPECT_EQ(v.value("memZCcode"), "A1");
        EXPECT_EQ(v.value("memZCname"), text("资产A1"));
        editor.Button1Click();
    });
    // The id arrives through recordWritten; zero would mean that no record was written.
    ASSERT_GT(written, 0);
    EXPECT_EQ(stored(written, "F_mainID").toInt(), asset);
    EXPECT_EQ(stored(written, "F_ZCcode"), "A1");
    EXPECT_EQ(stored(written, "F_useDept"), text("财务部"));
    EXPECT_EQ(stored(written, "F_PZmem"), text("双核"));
    EXPECT_EQ(stored(written, "F_STemp"), text(" 张三")) << "the applicant is kept as typed";
    EXPECT_EQ(SqlValue::toDate(stored(written, "F_wxDate")), QDate(2024, 3, 9)) << "from its own field";
    EXPECT_EQ(SqlValue::toDate(stored(written, "F_sendDate")), QDate(2024, 3, 2))
        << "a sending before the repair";
    EXPECT_TRUE(host.messages.isEmpty());
}

// Closes the connection under an open editor. The save must fail with exactly one message, leave
// the editor open with its values unchanged, and write no row.
TEST_P(RepairForms, ASaveWhileTheDatabaseIsClosedKeepsTheForm)
{
    DataGrid assets;
    ASSERT_TRUE(assets.open(
        t.dm(), RowQuery {"select * from t_assets where F_ID = :id", {{"id", asset}}, "F_ID", {}}));
    TfrmAssetWXedit1 editor(t.dm(), nullptr, &assets);
    runEditor(editor, RecordEditorBase::ModeNew, [&] {
        editor.Memo1->setPlainText(text("屏幕"));
        editor.ceWXprice->setValue(80);
        // Taken before the connection is closed, as the copy that the fields are compared with
        // after the failed save.
        const RepairRecord typed = editor.record();
        t.db().close();
        editor.Button1Click();
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.record(), typed);
    });
    // A PostgreSQL connection that went away is a lost connection, told as one.
    EXPECT_EQ(host.messages,
        (QList<QPair<QString, int>> {GetParam() == Engine::PostgreSQL
                ? qMakePair(DataServices::lostText(false), int(MessWarning))
                : qMakePair(text("保存失败，请检测数据库连接！"), int(MessError))}));
    // The count below needs a working connection, so it is opened and attached again first.
    ASSERT_TRUE(t.db().open());
    t.dm().attach(t.db(), t.dialect()); // reconnected
    EXPECT_EQ(repairs(), 0);
}

QX_INSTANTIATE_ENGINES(RepairForms);
