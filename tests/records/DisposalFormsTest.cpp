/*
 * Runs the disposal form and the disposal history form against a test database, while a scripted
 * host answers their message boxes and keeps what they said. The fixture saves assets A1, A2 and
 * A3 and opens a grid with A2 as its current row, which the disposal form reads through a
 * callback. A test queues its answers first, then clicks a button or calls a slot, since the
 * question is asked and answered inside that call. Results are checked twice, in the widgets and
 * in t_assets.
 */
#include "AssetCard.h"
#include "CodeListCombo.h"
#include "DataGrid.h"
#include "HostServices.h"
#include "ReportPageView.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "SqlValue.h"
#include "TestDb.h"
#include "TfrmAssetDel.h"
#include "TfrmAssetDelTj.h"
#include "TfrmReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <gtest/gtest.h>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

class DisposalFormsTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so without
        // this check the seeding below would still run.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* code : {"A1", "A2", "A3"}) {
            AssetCard c = NewAssetCard(QDate::currentDate());
            c.code = code;
            c.name = text("硬盘") + code;
            c.spec = "S-" + c.code;
            c.buildDate = {QDate(2019, 7, 1), true};
            ASSERT_TRUE(SaveAssetCard(t.dm(), c, {}, "seed", QDate::currentDate()).saved());
        }
        grid.setColumns({GridColumn {"F_code", text("编码")}, GridColumn {"F_name", text("名称")}});
        // A NULL flag counts as 0 here, so such an asset would be listed as current. The order by
        // F_code fixes which row holds which asset.
        ASSERT_TRUE(
            grid.open(t.dm(), "select * from t_assets where isNull(F_delFlag,0) = 0 order by F_code"));
        // Rows count from 0, so with the codes sorted row 1 is A2.
        grid.setCurrentRow(1);
    }

    // The field name becomes part of the SQL text because a column cannot be bound as a parameter;
    // the code is bound.
    QString stored(const char* code, const char* field)
    {
        return t.dm().QueryString(
            QStringLiteral("select %1 from t_assets where F_code = :c").arg(field), {{"c", code}});
    }
    // The condition is pasted in as SQL. Left out, it counts the whole table, disposed assets
    // included.
    int count(const char* where = "1=1")
    {
        return t.dm().QueryInt(QStringLiteral("select count(*) from t_assets where %1").arg(where));
    }

    // Tests that need another operator declare a second ScopedOperState in their own body, which
    // ends before this one does.
    ScopedOperState login {"clerk"};
    ScriptedHost host;
    DataGrid grid;
};

TEST_P(DisposalFormsTest, DisposalAsksThenWritesTheCurrentAssetAndClosesWithOk)
{
    TfrmAssetDel form(t.dm());
    int reopened = 0;
    QObject::connect(&form, &TfrmAssetDel::assetListChanged, [&] { ++reopened; });
    // The form asks for values by field name, and the grid answers from its current row, A2.
    form.setAsset([this](const QString& f) { return grid.value(f); });
    EXPECT_EQ(form.edtcode->text(), "A2");
    EXPECT_EQ(form.edtspec->text(), "S-A2");
    EXPECT_EQ(form.edtBuildDate->text(), "2019-07-01");
    EXPECT_EQ(form.dtpDelDate->date(), QDate::currentDate());

    // A date other than today's default, so the stored F_delDate proves that the field was read.
    form.dtpDelDate->setDate(QDate(2024, 5, 6));
    // The type is stored without its outer spaces, while the reason below is stored with them.
    form.cbbDelType->setEditText(text(" 报废 "));
    form.Memo1->setPlainText(text(" 无法修复 "));
    host.answers = {MessNo};
    form.Button2->click();
    EXPECT_EQ(host.messages.value(0), qMakePair(text("真的要清理当前资产“硬盘A2”吗？"), int(MessQuestion)));
    EXPECT_EQ(count("isNull(F_delFlag,0) <> 0"), 0) << "no is no";
    EXPECT_EQ(reopened, 0);

    host.answers = {MessYes};
    form.Button2->click();
    EXPECT_EQ(stored("A2", "F_delFlag"), "1");
    EXPECT_EQ(stored("A2", "F_delType"), text("报废"));
    EXPECT_EQ(stored("A2", "F_delReason"), text(" 无法修复 "));
    // Compares the start only, so a time part after the date does not matter.
    EXPECT_TRUE(stored("A2", "F_delDate").startsWith("2024-05-06"));
    EXPECT_EQ(count("isNull(F_delFlag,0) <> 0"), 1) << "only the current asset";
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// Deleting removes the row itself, from three to two, where disposal only sets its flag. The form
// then stays open, emptied and with its three buttons disabled.
TEST_P(DisposalFormsTest, DeletingKeepsTheFormOpenWithoutAsset)
{
    TfrmAssetDel form(t.dm());
    int reopened = 0;
    QObject::connect(&form, &TfrmAssetDel::assetListChanged, [&] { ++reopened; });
    form.setAsset([this](const QString& f) { return grid.value(f); });
    host.answers = {MessYes};
    form.Button1->click();
    EXPECT_EQ(host.texts(), QStringList({text("真的要删除当前资产“硬盘A2“吗？")}));
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(count("F_code = 'A2'"), 0);
    EXPECT_EQ(reopened, 1);
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.edtcode->text().isEmpty() && form.edtName->text().isEmpty());
    EXPECT_FALSE(form.Button1->isEnabled() || form.Button2->isEnabled() || form.Button4->isEnabled());
}

TEST_P(DisposalFormsTest, WithAnEmptyListTheActionsDoNothing)
{
    TfrmAssetDel form(t.dm());
    // An empty callback stands for a list without a current asset.
    form.setAsset({});
    EXPECT_TRUE(form.edtcode->text().isEmpty());
    host.answers = {MessYes, MessYes};
    // The slots are called directly because click() on a disabled button does nothing and would
    // prove nothing.
    form.Button2Click();
    form.Button1Click();
    form.Button4Click();
    EXPECT_TRUE(host.messages.isEmpty()) << "nothing asked";
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(count("isNull(F_delFlag,0) <> 0"), 0);
}

// The name must match exactly: neither another case nor a leading space passes for "admin".
TEST_P(DisposalFormsTest, HistoryDeleteIsTheAdministratorsAlone)
{
    struct Case
    {
        const char* oper;
        bool shown;
    };
    for (const Case& c :
        {Case {"admin", true}, Case {"Admin", false}, Case {" admin", false}, Case {"clerk", false}}) {
        ScopedOperState as {text(c.oper)};
        TfrmAssetDelTj form(t.dm());
        EXPECT_EQ(form.tbDel->isVisible(), c.shown) << c.oper;
    }
    // The command not shown refuses however it is reached (its slot, a key), asking nothing.
    ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_delFlag = 1"));
    ScopedOperState as {text("clerk")};
    TfrmAssetDelTj form(t.dm());
    form.show();
    // The list is filled first, so that the refusal cannot come from having no current row.
    form.tbQueryClick();
    ASSERT_EQ(form.DBGridEh1->rowCount(), 3);
    host.answers = {MessYes};
    form.tbDelClick();
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(count(), 3);
}

TEST_P(DisposalFormsTest, HistoryDeleteRemovesTheCurrentRowAndStaysNearIt)
{
    ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_delFlag = 1"));
    ScopedOperState as {"admin"};
    TfrmAssetDelTj form(t.dm());
    form.show();
    EXPECT_FALSE(form.tbDel->isEnabled()) << "only after a query";
    form.tbQueryClick();
    ASSERT_EQ(form.DBGridEh1->rowCount(), 3);
    EXPECT_TRUE(form.tbDel->isEnabled());
    // Deleting the middle row tells "stays near" from a jump to the first row: A3 moves up into
    // row 1 and becomes current.
    form.DBGridEh1->setCurrentRow(1);

    host.answers = {MessNo};
    form.tbDel->trigger();
    EXPECT_EQ(host.texts(), QStringList({text("真的要删除当前历史资产“硬盘A2“的记录吗？")}));
    EXPECT_EQ(count(), 3);

    host.answers = {MessYes};
    form.tbDel->trigger();
    EXPECT_EQ(count("F_code = 'A2'"), 0);
    EXPECT_EQ(form.DBGridEh1->rowCount(), 2) << "the row leaves the list at once";
    EXPECT_EQ(form.DBGridEh1->value("F_code").toString(), "A3");
    EXPECT_EQ(form.StatusPanels[2]->text(), text("记录数/2"));
}

// Tests defined below this line run too, since googletest expands parameterised suites at start-up
// and not where the macro stands.
QX_INSTANTIATE_ENGINES(DisposalFormsTest);

TEST_P(DisposalFormsTest, TheSlipShowsTheDisposalBeingEntered)
{
    TfrmAssetDel form(t.dm());
    form.setAsset([this](const QString& f) { return grid.value(f); });
    form.dtpDelDate->setDate(QDate(2024, 5, 6));
    form.cbbDelType->setEditText(text("报废"));
    form.Memo1->setPlainText(text("无法修复"));
    QStringList shown;
    // Handles the preview the form opens, collecting the printed lines. A dialog of another type
    // leaves the list empty, so the checks below fail.
    host.dialogs << [&](QObject* dialog) {
        if (auto* preview = qobject_cast<TfrmReportPreview*>(dialog))
            for (const PageItem& it : preview->view()->page()->items)
                shown += it.lines;
        return 0;
    };
    form.Button4Click();
    // Nothing is stored yet: the slip prints what the form holds, beside the asset's own fields.
    EXPECT_EQ(stored("A2", "F_delType"), "");
    // Each expected text must be a whole printed line, because contains() on a string list
    // compares entire entries.
    for (const char* expected : {"A2", "2024-05-06", "报废", "无法修复"})
        EXPECT_TRUE(shown.contains(text(expected))) << expected << " in " << shown.join('|').toStdString();
}
