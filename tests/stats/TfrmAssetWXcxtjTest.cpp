/*
 * Checks the form that lists asset repairs with their cost. SetUp builds a small tree of
 * categories and five repairs, two of them for the same asset, so codes may return a code twice.
 * The tests cover the opened form, an unfiltered query with its total and sorting, and the
 * category filter, which has to respect the levels of the path rather than compare plain text.
 */
#include "TfrmAssetWXcxtj.h"

#include "CodeListCombo.h"
#include "DataGrid.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

class TfrmAssetWXcxtjTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Stops here if the base SetUp skipped or failed; neither of these leaves this function by
        // itself.
        if (IsSkipped() || HasFatalFailure())
            return;
        struct Asset
        {
            const char* code;
            const char* type;
            int disposed;
        };
        // A2's category begins like A1's parent but is its sibling; A4 is disposed.
        const Asset assets[] = {{"A1", "\\\\设备\\电脑", 0}, {"A2", "\\\\设备X", 0}, {"A3", "\\\\设备", 0},
            {"A4", "\\\\设备", 1}};
        for (const Asset& a : assets)
            ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code, F_type, F_delFlag) values (:c, :t, :f)",
                {{"c", a.code}, {"t", text(a.type)}, {"f", a.disposed}}));
        // The keys are given by the database, so they are read back and looked up by code; the
        // repairs store them in F_mainID. A code missing from the hash would yield 0.
        QSqlQuery q(t.db());
        ASSERT_TRUE(q.exec("select F_code, F_ID from t_assets"));
        QHash<QString, int> id;
        while (q.next())
            id.insert(q.value(0).toString(), q.value(1).toInt());
        // A4 costs 1000, so a disposed asset slipping into the total cannot go unnoticed.
        const std::pair<const char*, double> repairs[]
            = {{"A2", 20}, {"A1", 100.5}, {"A3", 7}, {"A4", 1000}, {"A1", 0.25}};
        for (const auto& [asset, price] : repairs)
            ASSERT_TRUE(
                t.dm().ExecSql("insert into t_AssetXL (F_mainID, F_sendDate, F_wxPrice) values (:m, :d, :p)",
                    {{"m", id.value(asset)}, {"d", QDate(2024, 5, 6)}, {"p", price}}));
    }

    static QStringList codes(const TfrmAssetWXcxtj& form)
    {
        QStringList out;
        for (int r = 0; r < form.DBGridEh1->rowCount(); ++r)
            out << form.DBGridEh1->value(r, "F_code").toString();
        return out;
    }

    ScopedOperState oper {QStringLiteral("admin")};
    ScriptedHost host;
};

TEST_P(TfrmAssetWXcxtjTest, OpensWithItsFiltersColumnsAndPrintMenu)
{
    TfrmAssetWXcxtj form(t.dm());
    form.show();
    EXPECT_EQ(form.windowTitle(), text("固定资产维修统计列表"));
    for (const char* name : {"dtpFromDate", "dtpToDate", "dtpfromDate1", "dtptoDate1", "edtMemo1", "edtMemo2",
             "edtcode", "edtName", "edttype", "SpeedButton3", "edtspec", "edtFactory", "edtGBcode", "Memo1",
             "cbbUseDept", "cbbUseState", "cbbUser", "edtAddress"})
        EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
    ASSERT_NE(form.miPrint1, nullptr);
    EXPECT_EQ(form.miPrint1->text(), text("打印格式二"));

    QStringList fields;
    for (const GridColumn& c : form.DBGridEh1->columns())
        fields << c.field.toLower();
    // Both sides are put in lower case, so the test fixes the names and order of the columns but
    // not their spelling in capitals.
    EXPECT_EQ(fields.join(','),
        QStringLiteral(
            "F_code,F_name,F_spec,F_type,F_useDept,F_user,F_useState,F_sendDate,F_memo1,F_wxDate,F_wxprice,"
            "F_memo2,F_PZemp,F_STemp")
            .toLower());
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(TfrmAssetWXcxtjTest, QueryWithoutFiltersListsCurrentRepairsWithTheCostTotal)
{
    CurOper().TotalFormat = QStringLiteral("￥,0.000");
    TfrmAssetWXcxtj form(t.dm());
    form.show();
    form.tbQueryClick();
    // One row for each repair, not for each asset: A1 appears twice.
    EXPECT_EQ(codes(form), QStringList({"A1", "A1", "A2", "A3"})) << "the disposed asset's left out";
    EXPECT_EQ(form.StatusPanels[2]->text(), text("记录数/4"));
    const int price = form.DBGridEh1->columnIndex("F_wxprice");
    EXPECT_EQ(form.DBGridEh1->footerText(form.DBGridEh1->columnIndex("F_code")), text("合  计"));
    // 100.5 + 0.25 + 20 + 7 = 127.75, shown with three decimals.
    EXPECT_EQ(form.DBGridEh1->footerText(price), text("￥127.750"));
    EXPECT_EQ(form.DBGridEh1->text(2, price), text("￥20.000"));
    // The list starts in ascending order, so a single click would prove nothing; the second one
    // turns it round.
    for (int click = 0; click < 2; ++click)
        form.DBGridEh1->clickHeading(form.DBGridEh1->columnIndex("F_code"));
    EXPECT_EQ(codes(form), QStringList({"A3", "A2", "A1", "A1"})) << "the second click sorts descending";
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(TfrmAssetWXcxtjTest, ACategorySelectsItselfAndWhatLiesBelowIt)
{
    TfrmAssetWXcxtj form(t.dm());
    form.show();
    struct Case
    {
        const char* type;
        QStringList codes;
    };
    // The first case finds A3 in the category itself and A1 one level below, but not A2, whose 设备X
    // merely begins with the same characters. A4 has the same category as A3 and is left out as
    // disposed. An empty category sets no limit.
    const Case cases[] = {
        {"\\\\设备", {"A1", "A1", "A3"}},
        {"\\\\设备\\电脑", {"A1", "A1"}},
        {"\\\\设备X", {"A2"}},
        {"", {"A1", "A1", "A2", "A3"}},
    };
    for (const Case& c : cases) {
        form.edttype->setText(text(c.type));
        form.tbQueryClick();
        EXPECT_EQ(codes(form), c.codes) << c.type;
    }
}

QX_INSTANTIATE_ENGINES(TfrmAssetWXcxtjTest);
