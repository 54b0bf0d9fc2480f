/*
 * Checks the form that lists the accessories of assets and totals them. SetUp creates four assets
 * with one accessory each, and the single test opens the form, queries without a filter and
 * queries again by asset code, comparing rows, row count and footers each time. The accessories
 * carry their asset's code as their own, so codes tells directly which assets were selected.
 */
#include "TfrmAssetPJdetailTJ.h"

#include "DataGrid.h"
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

class TfrmAssetPJdetailTJTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Without this test the inserts would run even when the base SetUp had skipped or failed,
        // because neither ends the calling function.
        if (IsSkipped() || HasFatalFailure())
            return;
        // BA1 holds "A1" but does not begin with it; A9 is disposed.
        const std::pair<const char*, int> assets[] = {{"A1", 0}, {"A10", 0}, {"BA1", 0}, {"A9", 1}};
        for (const auto& [code, disposed] : assets)
            ASSERT_TRUE(t.dm().ExecSql(
                "insert into t_assets (F_code, F_delFlag) values (:c, :f)", {{"c", code}, {"f", disposed}}));
        // The accessories are tied to their asset by F_mainID, so it must be filled before the
        // inserts below copy it.
        ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_mainID = F_ID", {}));
        struct Accessory
        {
            const char* asset;
            double amount, price, total;
        };
        // A10 stands before A1 to show that the list is sorted. The total of A1 is 150.25, not 1.5
        // * 100, so a footer computed from amount and price would differ from the stored sum. A9
        // has values of 1000 that would be obvious in a footer.
        const Accessory accessories[]
            = {{"A10", 2, 10, 20}, {"A1", 1.5, 100, 150.25}, {"BA1", 4, 1, 4}, {"A9", 1000, 1, 1000}};
        // The select supplies F_mainID, and :c is both the accessory's code and the key of the
        // asset. A code without an asset would insert no row and still succeed, so each one has to
        // occur in the asset list above.
        for (const Accessory& a : accessories)
            ASSERT_TRUE(
                t.dm().ExecSql("insert into t_setREC (F_mainID, F_code, F_amount, F_price, F_totalprice) "
                               "select F_mainID, :c, :a, :p, :t from t_assets where F_code = :c",
                    {{"c", a.asset}, {"a", a.amount}, {"p", a.price}, {"t", a.total}}));
    }

    static QStringList codes(const TfrmAssetPJdetailTJ& form)
    {
        QStringList out;
        for (int r = 0; r < form.DBGridEh1->rowCount(); ++r)
            out << form.DBGridEh1->value(r, "s_code").toString();
        return out;
    }
    static QString footer(const TfrmAssetPJdetailTJ& form, const char* field)
    {
        return form.DBGridEh1->footerText(form.DBGridEh1->columnIndex(QLatin1String(field)));
    }

    ScopedOperState oper {QStringLiteral("admin")};
    ScriptedHost host;
};

TEST_P(TfrmAssetPJdetailTJTest, OpensQueriesAndTotalsTheListedAccessoriesOnly)
{
    // Three different formats, so a column using the wrong one is noticed: amounts get three
    // decimals, prices one, and totals two with a currency sign.
    CurOper().AmountFormat = QStringLiteral("0.000");
    CurOper().PriceFormat = QStringLiteral("0.0");
    CurOper().TotalFormat = QStringLiteral("￥,0.00");
    TfrmAssetPJdetailTJ form(t.dm());
    form.show();
    EXPECT_EQ(form.windowTitle(), text("固定资产附属配件统计列表"));
    for (const char* name : {"edtcode", "edtName", "edttype", "SpeedButton3", "edtspec", "edtGBcode",
             "cbbUseDept", "cbbUseState", "cbbUser", "edtPcode", "edtPname", "edtPspec", "edtPaddress"})
        EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
    QStringList fields;
    for (const GridColumn& c : form.DBGridEh1->columns())
        fields << c.field;
    EXPECT_EQ(fields.join(','),
        "F_code,F_name,F_type,F_spec,F_useState,F_user,F_useDept,s_code,s_name,S_spec,s_address,s_unit,"
        "s_amount,s_price,s_totalprice,s_memo1");
    ASSERT_NE(form.miPrint1, nullptr);
    // Export becomes available only through the query below, where the same button is checked
    // again.
    EXPECT_FALSE(form.tbExpert->isEnabled()) << "nothing to export before a query";

    form.tbQueryClick();
    EXPECT_EQ(codes(form), QStringList({"A1", "A10", "BA1"})) << "the disposed asset's left out";
    EXPECT_EQ(form.StatusPanels[2]->text(), text("记录数/3"));
    EXPECT_TRUE(form.tbExpert->isEnabled());
    EXPECT_EQ(footer(form, "F_code"), text("合  计"));
    // 1.5 + 2 + 4 = 7.5 for the amounts, and 150.25 + 20 + 4 = 174.25 for the totals.
    EXPECT_EQ(footer(form, "s_amount"), "7.500");
    EXPECT_EQ(footer(form, "s_totalprice"), text("￥174.25"));
    EXPECT_EQ(form.DBGridEh1->text(0, form.DBGridEh1->columnIndex("s_price")), "100.0");

    // The filter matches the start of the code, which keeps A10 and drops BA1. The footers must
    // follow the shorter list: 1.5 + 2 = 3.5 and 150.25 + 20 = 170.25.
    form.edtcode->setText("A1");
    form.tbQueryClick();
    EXPECT_EQ(codes(form), QStringList({"A1", "A10"})) << "codes beginning with A1";
    EXPECT_EQ(footer(form, "s_amount"), "3.500");
    EXPECT_EQ(footer(form, "s_totalprice"), text("￥170.25"));
    EXPECT_EQ(form.StatusPanels[2]->text(), text("记录数/2"));
    EXPECT_TRUE(host.messages.isEmpty());
}

QX_INSTANTIATE_ENGINES(TfrmAssetPJdetailTJTest);
