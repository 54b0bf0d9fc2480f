/*
 * Checks the change record list, its two editors and the accessory editor against a test database,
 * comparing what the widgets show with t_BGrec, t_setREC and t_assets. The fixture saves a current
 * asset A1 and a disposed one D1, and the tests add change records to them. A name in F_PZemp
 * marks a change as approved, which blocks editing and deleting until it is revoked. The editors
 * run modal loops, so the steps of such a test are queued first and run while the editor is open.
 */
#include "AssetCard.h"
#include "ChangeRecord.h"
#include "CodeListCombo.h"
#include "DataGrid.h"
#include "NumberEdit.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "SqlValue.h"
#include "TestDb.h"
#include "TfrmAssetBGedit.h"
#include "TfrmAssetBGedit1.h"
#include "TfrmAssetBGman.h"
#include "TfrmSETrecEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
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
    // Must be queued before ShowEditor, which does not return until the editor closes. With the
    // editor as context object, the call is dropped if the editor is destroyed first.
    QTimer::singleShot(0, &editor, [&editor, work] {
        work();
        // A successful save may have closed the editor already. One still open has to be rejected,
        // or ShowEditor would never return. A failed ASSERT inside work leaves only work, so this
        // still runs.
        if (editor.isVisible())
            editor.reject();
    });
    return editor.ShowEditor(mode);
}

} // namespace

class RecordForms : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Each pair is a name and the F_type of the list it belongs to. The user of the seeded
        // assets, 李四, is not among them.
        for (const auto& [name, key] : {std::pair {"在用", "usestate"}, std::pair {"闲置", "usestate"},
                 std::pair {"张三", "user"}, std::pair {"财务部", "usedept"}})
            ASSERT_TRUE(t.dm().ExecSql("insert into t_code (F_name, F_type) values (:n, :k)",
                {{"n", text(name)}, {"k", QString::fromLatin1(key)}}));
        asset = addAsset("A1", false);
        disposed = addAsset("D1", true);
    }
    // Returns the new row's id, which change records refer to as F_mainID. ASSERT needs a void
    // function, so a failed save is reported by EXPECT and the test goes on.
    int addAsset(const QString& code, bool disposedFlag)
    {
        AssetCard c = NewAssetCard(QDate::currentDate());
        c.code = code;
        c.name = text("资产") + code;
        c.user = text("李四");
        c.useState = text("在用");
        c.originValue = 100;
        c.amount = 1;
        c.delFlag = disposedFlag;
        const RecordSaveResult r = SaveAssetCard(t.dm(), c, {}, "seed", QDate::currentDate());
        EXPECT_TRUE(r.saved());
        return r.id;
    }
    // A change of an asset recorded today, approved by approver when given.
    int addChange(int assetId, const QString& afterState, const QString& approver = {})
    {
        ChangeRecord r = NewChangeRecord(QDate::currentDate());
        r.mainId = assetId;
        // The search test relies on this name: "x" occurs in the record names but not in the code
        // A1.
        r.name = "x";
        // Only the state after the change is set here; the other values stay as NewChangeRecord
        // gives them.
        r.after.useState = afterState;
        const RecordSaveResult saved = SaveChangeRecord(t.dm(), r, {}, {});
        EXPECT_TRUE(saved.saved()) << saved.message.toStdString();
        // The approver is written straight to the row after the save, leaving F_rowver as it was.
        if (!approver.isEmpty())
            EXPECT_TRUE(t.dm().ExecSql(
                "update t_BGrec set F_PZemp = :a where F_ID = :id", {{"a", approver}, {"id", saved.id}}));
        return saved.id;
    }
    // The column name goes into the SQL text, so pass fixed column names only; the id is bound.
    QString stored(int id, const char* field)
    {
        return t.dm().QueryString(
            QStringLiteral("select %1 from t_BGrec where F_ID = :id").arg(QLatin1String(field)),
            {{"id", id}});
    }
    int changes() { return t.dm().QueryInt("select count(*) from t_BGrec"); }

    ScriptedHost host;
    ScopedOperState oper {"admin"};
    // Ids of A1 and D1, zero until SetUp has saved them.
    int asset = 0;
    int disposed = 0;
};

TEST_P(RecordForms, TheListShowsCurrentAssetsChangesAndTheValueListNarrowsThem)
{
    addChange(asset, text("闲置"));
    addChange(asset, text("在用"));
    // A record kept from before the asset was disposed of (no record is saved for one after).
    ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_delFlag = 0 where F_ID = :id", {{"id", disposed}}));
    // Saved while the flag is cleared for a moment; the next statement disposes of the asset
    // again.
    addChange(disposed, text("闲置"));
    ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_delFlag = 1 where F_ID = :id", {{"id", disposed}}));
    TfrmAssetBGman form(t.dm());
    form.FormShow();
    // Three changes are stored, but the one of the disposed D1 is left out.
    EXPECT_EQ(form.DBGridEh1->rowCount(), 2);
    // Row 0 is "全部", which sets no condition; the states follow, with 闲置 in row 2.
    ASSERT_EQ(form.vleList->rowCount(), 3);
    EXPECT_EQ(form.vleList->item(0, 1)->text(), text("全部"));
    EXPECT_EQ(form.vleList->item(2, 1)->text(), text("闲置"));
    EXPECT_EQ(form.vleList->horizontalHeaderItem(1)->text(), text("使用情况"));

    // A value matches the state before or after the change; "全部" drops the condition again.
    form.vleList->setCurrentCell(2, 1);
    form.RunQuery();
    // One change went to 闲置. The other has that state on neither side, so it drops out.
    EXPECT_EQ(form.DBGridEh1->rowCount(), 1);
    form.vleList->setCurrentCell(0, 1);
    form.RunQuery();
    EXPECT_EQ(form.DBGridEh1->rowCount(), 2);
    EXPECT_TRUE(form.StatusPanels[2]->text().endsWith("2"));
}

// Another query type searches the text already typed in its own column.
TEST_P(RecordForms, AnotherQueryTypeKeepsTheSearchText)
{
    addChange(asset, text("闲置"));
    addChange(asset, text("在用"));
    TfrmAssetBGman form(t.dm());
    form.FormShow();
    form.ComboBox1->setCurrentIndex(0); // 资产编号
    // Searched as an asset number, "x" finds nothing.
    form.Edit1->setText("x");
    EXPECT_EQ(form.DBGridEh1->rowCount(), 0);
    form.ComboBox1->setCurrentIndex(1); // 资产名称
    EXPECT_EQ(form.Edit1->text(), "x");
    // Both records are named "x", so changing the column alone must have run the search again with
    // the text kept.
    EXPECT_EQ(form.DBGridEh1->rowCount(), 2);
}

// One button approves and revokes, and its caption names what the next click will do. The stored
// name follows: empty, "admin", then empty again.
TEST_P(RecordForms, AnApprovedRecordRefusesEditAndDeleteUntilRevoked)
{
    const int id = addChange(asset, text("闲置"));
    TfrmAssetBGman form(t.dm());
    form.FormShow();
    ASSERT_EQ(form.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(form.tbPZ->text(), text("批准"));
    form.tbPZClick();
    EXPECT_EQ(stored(id, "F_PZemp"), "admin");
    EXPECT_EQ(form.tbPZ->text(), text("撤消"));

    // No answer is queued, since both slots should refuse with a message instead of asking.
    form.tbEditClick();
    form.tbDelClick();
    EXPECT_EQ(host.texts(),
        QStringList({text("此变更已经经过批准，不能修改！"), text("此变更记录已经经过批准，不能删除！")}));
    EXPECT_EQ(changes(), 1);

    form.tbPZClick();
    EXPECT_EQ(stored(id, "F_PZemp"), "");
    EXPECT_EQ(form.tbPZ->text(), text("批准"));
    // With the approval gone, deleting asks for confirmation and needs this answer.
    host.answers << MessYes;
    form.tbDelClick();
    EXPECT_EQ(changes(), 0);
    EXPECT_EQ(form.DBGridEh1->rowCount(), 0);
}

TEST_P(RecordForms, AnApprovalGivenElsewhereMeanwhileIsNotUndoneByTheList)
{
    const int id = addChange(asset, text("闲置"));
    TfrmAssetBGman form(t.dm());
    form.FormShow();
    // Another workstation approves after the list was read: revoking or approving what the
    // list shows would overwrite that unseen.
    ASSERT_TRUE(t.dm().ExecSql("update t_BGrec set F_PZemp = 'other', F_rowver = F_rowver + 1"));
    // The form still shows the record as unapproved, so this click is meant as an approval by
    // admin. The name stored meanwhile must survive it.
    form.tbPZClick();
    EXPECT_EQ(stored(id, "F_PZemp"), "other");
    EXPECT_EQ(form.tbPZ->text(), text("撤消")); // the list now shows the stored state
}

TEST_P(RecordForms, TheNavigatorCannotSaveAnApprovedRecord)
{
    addChange(asset, text("闲置"));
    const int approved = addChange(asset, text("在用"), "boss");
    TfrmAssetBGman form(t.dm());
    form.FormShow();
    ASSERT_EQ(form.DBGridEh1->rowCount(), 2);
    // The editor opens on the record that is not approved, so a check made at opening says nothing
    // about the one moved to later. The save itself has to look at the approval again.
    form.DBGridEh1->setCurrentRow(0);
    TfrmAssetBGedit editor(t.dm(), form.DBGridEh1);
    runEditor(editor, RecordEditorBase::ModeEdit, [&] {
        // The editor moves the current row of the grid it was given, which is how the next line
        // can tell that the approved record was reached.
        editor.DBNavigator1Click(3);
        ASSERT_EQ(form.DBGridEh1->value("F_ID").toInt(), approved);
        editor.BGmem->setPlainText("changed");
        editor.Button1Click();
    });
    EXPECT_EQ(host.texts(), QStringList(text("此变更已经经过批准，不能修改！")));
    EXPECT_EQ(stored(approved, "F_BGmem"), "");
}

TEST_P(RecordForms, TheListsEditorRefusesARecordWithoutAPickedAsset)
{
    TfrmAssetBGedit editor(t.dm(), nullptr);
    runEditor(editor, RecordEditorBase::ModeNew, [&] {
        editor.edtZCcode->setText("A1"); // typed, not picked
        editor.edtZCname->setText(text("资产A1"));
        editor.Button1Click();
    });
    // Only the number of messages is fixed here, not the wording.
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(changes(), 0);
}

// Follows one new change from the typed fields to the voucher, the stored record and the asset.
// Only the department is checked as changed on the asset; the user, which was not touched, must
// stay 李四.
TEST_P(RecordForms, ThePagesEditorAppliesTheChangeAndFillsTheVoucher)
{
    DataGrid assets;
    ASSERT_TRUE(assets.open(
        t.dm(), RowQuery {"select * from t_assets where F_ID = :id", {{"id", asset}}, "F_ID", {}}));
    DataGrid records;
    ASSERT_TRUE(records.open(t.dm(), "select * from t_BGrec where F_mainID = :m", {{"m", asset}}));
    TfrmAssetBGedit1 editor(t.dm(), &records, &assets);
    QVariant reopenedOn;
    // Receives the id of the asset whose data changed, so that its owner can read it again.
    editor.setAssetsChanged([&](const QVariant& id) { reopenedOn = id; });
    int written = 0;
    QObject::connect(&editor, &RecordEditorBase::recordWritten, [&](int id) { written = id; });
    runEditor(editor, RecordEditorBase::ModeNew, [&] {
        editor.CheckBox1->setChecked(false);
        editor.cbbBGuseDept->setCurrentText(text("财务部"));
        editor.ceBGoriginValue->setValue(1234.5);
        editor.BGmem->setPlainText(text(" 调拨 "));
        // Taken before the save, so the voucher is built from the fields as they stand and needs
        // no stored record.
        const QHash<QString, QString> v = editor.voucherTexts();
        EXPECT_EQ(v.value("memBGuseDept"), text("财务部"));
        // Thousands are grouped and the decimals are not padded: 1234.5 prints as 1,234.5.
        EXPECT_EQ(v.value("memBGoriginValue"), text("￥1,234.5"));
        EXPECT_EQ(v.value("memBGmem"), text("调拨"));
        EXPECT_EQ(v.value("memBGDate"), QDate::currentDate().toString("yyyy-MM-dd"));
        // The voucher names its asset and sets the values it changes from beside those it
        // changes to; what stays as it was prints blank, however the field holds it.
        EXPECT_EQ(v.value("memZCcode"), "A1");
        EXPECT_EQ(v.value("memZCname"), text("资产A1"));
        EXPECT_EQ(v.value("memOldUser"), text("李四"));
        EXPECT_EQ(v.value("memBGuser"), "");
        EXPECT_EQ(v.value("memBGamount"), "");
        EXPECT_EQ(v.value("memBGuseState"), "");
        editor.cbbSTemp->setCurrentText(text("王五"));
        // The hash v was filled before this name was typed, so the texts are asked for again.
        EXPECT_EQ(editor.voucherTexts().value("memSTemp"), text("王五"));
        editor.CheckBox2->setChecked(true);
        editor.Button1Click();
    });
    // Zero would mean that recordWritten never came, and the lookups by id below would find
    // nothing.
    ASSERT_GT(written, 0);
    EXPECT_EQ(reopenedOn.toInt(), asset);
    EXPECT_EQ(stored(written, "F_user"), text("李四")); // the before-value, from the asset
    EXPECT_EQ(t.dm().QueryString("select F_useDept from t_assets where F_ID = :id", {{"id", asset}}),
        text("财务部"));
    EXPECT_EQ(
        t.dm().QueryString("select F_user from t_assets where F_ID = :id", {{"id", asset}}), text("李四"));
    EXPECT_TRUE(host.messages.isEmpty());
}

QX_INSTANTIATE_ENGINES(RecordForms);

// Price times quantity fills the total, 12.5 × 4 = 50, until a total is typed. The typed 48 is
// stored and comes back on reopening. A new quantity of 2 then replaces it with 12.5 × 2 = 25.
TEST_P(RecordForms, TheAccessoryAmountFollowsPriceAndQuantityUntilTypedOver)
{
    DataGrid assets;
    ASSERT_TRUE(assets.open(
        t.dm(), RowQuery {"select * from t_assets where F_ID = :id", {{"id", asset}}, "F_ID", {}}));
    DataGrid records;
    ASSERT_TRUE(records.open(t.dm(), "select * from t_setREC where F_mainID = :m", {{"m", asset}}));
    TfrmSETrecEdit editor(t.dm(), &records, &assets);
    runEditor(editor, RecordEditorBase::ModeNew, [&] {
        editor.CheckBox1->setChecked(false);
        editor.cePrice->setValue(12.5);
        editor.rceAmount->setValue(4);
        EXPECT_DOUBLE_EQ(editor.ceTotalPrice->value(), 50);
        editor.ceTotalPrice->setValue(48); // a discount typed over
        editor.Button1Click();
    });
    // The grid was read before the save and has to be read again to hold the new row, which the
    // second editor then edits.
    ASSERT_TRUE(records.reopen());
    ASSERT_EQ(records.rowCount(), 1);
    EXPECT_DOUBLE_EQ(SqlValue::toDouble(records.value("F_totalprice")), 48);

    // Opened again, the stored amount stands until the price or quantity is changed.
    TfrmSETrecEdit again(t.dm(), &records, &assets);
    runEditor(again, RecordEditorBase::ModeEdit, [&] {
        EXPECT_DOUBLE_EQ(again.ceTotalPrice->value(), 48);
        again.rceAmount->setValue(2);
        EXPECT_DOUBLE_EQ(again.ceTotalPrice->value(), 25);
    });
}
