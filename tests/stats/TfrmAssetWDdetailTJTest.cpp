/*
 * Checks the form that lists the documents filed with assets. SetUp gives each of four assets one
 * document that is named after the asset and has its own date, so names shows at once which assets
 * a query selected. The single test looks at the opened form, then queries three times on it:
 * unfiltered, up to a date, and by asset code. Inputs stay set between the queries, so each step
 * has to undo what the one before it switched on.
 */
#include "TfrmAssetWDdetailTJ.h"

#include "CheckedDateEdit.h"
#include "DataGrid.h"
#include "DataGridFooter.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

class TfrmAssetWDdetailTJTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The base SetUp can skip or fail without ending this function, and then there is no point
        // in inserting.
        if (IsSkipped() || HasFatalFailure())
            return;
        // BA1 holds "A1" but does not begin with it; A9 is disposed.
        const std::pair<const char*, int> assets[] = {{"A1", 0}, {"A10", 0}, {"BA1", 0}, {"A9", 1}};
        for (const auto& [code, disposed] : assets)
            ASSERT_TRUE(t.dm().ExecSql(
                "insert into t_assets (F_code, F_delFlag) values (:c, :f)", {{"c", code}, {"f", disposed}}));
        // F_mainID is what a document row refers to; it is copied from the asset in the loop below
        // and so has to be set first.
        ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_mainID = F_ID", {}));
        // The order here is neither by code nor by ascending date. A9 has the earliest date, so
        // only its disposal can keep it out of the query up to a date.
        const std::pair<const char*, QDate> documents[] = {{"A10", QDate(2024, 5, 2)},
            {"A1", QDate(2024, 3, 1)}, {"BA1", QDate(2024, 2, 1)}, {"A9", QDate(2024, 1, 1)}};
        // A code that matched no asset would add no document and raise no error.
        for (const auto& [asset, date] : documents)
            ASSERT_TRUE(t.dm().ExecSql("insert into t_FileREC (F_mainID, F_FileName, F_FileDate) "
                                       "select F_mainID, :c, :d from t_assets where F_code = :c",
                {{"c", asset}, {"d", date}}));
    }

    // The field is spelled as the grid's column list has it, Fl_fileName.
    static QStringList names(const TfrmAssetWDdetailTJ& form)
    {
        QStringList out;
        for (int r = 0; r < form.DBGridEh1->rowCount(); ++r)
            out << form.DBGridEh1->value(r, "Fl_fileName").toString();
        return out;
    }

    ScopedOperState oper {QStringLiteral("admin")};
    ScriptedHost host;
};

TEST_P(TfrmAssetWDdetailTJTest, OpensUntickedAndQueriesByCodeAndDate)
{
    TfrmAssetWDdetailTJ form(t.dm());
    // Needed for the footer check too: isVisible is true only while the parents of a widget are
    // shown.
    form.show();
    EXPECT_EQ(form.windowTitle(), text("固定资产附属文档统计列表"));
    for (const char* name : {"dtpFromDate", "dtpToDate", "edtcode", "edtName", "edttype", "SpeedButton3",
             "edtspec", "edtGBcode", "cbbUseDept", "cbbUseState", "cbbUser", "cbbFileType", "edtFileName",
             "cbbEmpName", "edtAddress", "edtMemo1"})
        EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
    QStringList fields;
    for (const GridColumn& c : form.DBGridEh1->columns())
        fields << c.field;
    EXPECT_EQ(fields.join(','),
        "F_code,F_name,F_type,F_spec,F_useState,F_user,F_useDept,fl_fileDate,fl_fileType,Fl_fileName,"
        "fl_empName,fl_address,fl_memo1,fl_memo2");
    EXPECT_FALSE(form.dtpFromDate->isChecked() || form.dtpToDate->isChecked());
    const auto* footer = form.DBGridEh1->findChild<DataGridFooter*>();
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->isVisible()) << "a footer row without values";
    // The footer row is there, but no column may carry a total or a caption.
    for (int c = 0; c < form.DBGridEh1->columns().size(); ++c)
        EXPECT_EQ(form.DBGridEh1->footerText(c), "") << c;

    form.tbQueryClick();
    EXPECT_EQ(names(form), QStringList({"A1", "A10", "BA1"})) << "the disposed asset's left out";
    EXPECT_EQ(form.StatusPanels[2]->text(), text("记录数/3"));

    form.dtpToDate->setChecked(true);
    // The limit is inclusive: A1 is dated exactly 2024-03-01 and stays, BA1 is earlier, and A10 of
    // May drops out.
    form.dtpToDate->setDate(QDate(2024, 3, 1));
    form.tbQueryClick();
    EXPECT_EQ(names(form), QStringList({"A1", "BA1"})) << "everything up to the to-date";
    // The from-date is still unticked, so the text names the start of the system's use in place of
    // a date.
    EXPECT_EQ(form.reportVariable("memoDate").toString(), text("文档日期：自 启用系统 至 2024年03月01日"));

    // Left ticked, the to-date would still hide A10, and the code filter could not show that it
    // finds both A1 and A10.
    form.dtpToDate->setChecked(false);
    form.edtcode->setText("A1");
    form.tbQueryClick();
    EXPECT_EQ(names(form), QStringList({"A1", "A10"})) << "codes beginning with A1";
    EXPECT_TRUE(host.messages.isEmpty());
}

QX_INSTANTIATE_ENGINES(TfrmAssetWDdetailTJTest);
