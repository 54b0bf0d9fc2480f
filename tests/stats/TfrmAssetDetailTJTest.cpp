/*
 * Runs the asset detail statistics form against a test database holding four small assets and
 * checks what its grid, status panels and report variable show. SetUp inserts the rows; a test
 * then sets the form's inputs, calls tbQueryClick and reads the grid through codes, cell and
 * footer. The expected figures follow from the table in SetUp, so changing an asset there changes
 * the numbers in the tests. The first test makes no query and looks at the form as it opens.
 */
#include "TfrmAssetDetailTJ.h"

#include "CheckedDateEdit.h"
#include "DataGrid.h"
#include "DateRangeText.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Named like the literal prefix, but u8(...) is a call of this function; the prefix applies only
// directly before a quote.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

class TfrmAssetDetailTJTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or an ASSERT leaves only the function it stands in, so one raised in the base
        // SetUp returns here and must be tested before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        struct Asset
        {
            const char *code, *method;
            double residual;
            int years;
            QDate begin;
            // QVariant lets a row bind NULL, as D1 does for its build date.
            QVariant amount, built;
            const char* spec;
        };
        // D1 and D2 are the assets a query for March 2021 lists. D3 has the method without
        // depreciation and D4 has 0 years; both stay off the list, but only D4 is counted in the
        // status note.
        const Asset assets[] = {
            // March 2021 is the 60th and last month of its life.
            {"D1", "平均年限法", 600, 5, QDate(2016, 3, 10), 2, QVariant(), "X1"},
            {"D2", "年数总和法", 0, 5, QDate(2020, 1, 10), 3, QDate(2020, 5, 10), "Y'2"},
            {"D3", "不计提折旧", 0, 5, QDate(2020, 1, 10), 1, QDate(2020, 5, 10), ""},
            {"D4", "平均年限法", 0, 0, QDate(2020, 1, 10), 1, QDate(2020, 5, 10), ""},
        };
        for (const Asset& a : assets)
            ASSERT_TRUE(t.dm().ExecSql(
                "insert into t_assets (F_code, F_name, F_method, F_OriginValue, F_endValue, F_useYears, "
                "F_begDate, F_amount, F_buildDate, F_spec, F_useDept) values (:c, :c, :m, 12000, :e, :u, :b, "
                ":n, :bd, :s, :d)",
                {{"c", u8(a.code)}, {"m", u8(a.method)}, {"e", a.residual}, {"u", a.years}, {"b", a.begin},
                    {"n", a.amount}, {"bd", a.built}, {"s", u8(a.spec)}, {"d", u8("技术部")}}));
    }

    // Keeps the grid's row order, so one comparison checks both the selection and the sequence.
    static QStringList codes(const TfrmAssetDetailTJ& form)
    {
        QStringList out;
        for (int r = 0; r < form.DBGridEh1->rowCount(); ++r)
            out << form.DBGridEh1->value(r, "F_code").toString();
        return out;
    }

    // Gives the displayed text, number format included, so expectations spell out currency sign
    // and decimals.
    static QString cell(const TfrmAssetDetailTJ& form, int row, const char* field)
    {
        return form.DBGridEh1->text(row, form.DBGridEh1->columnIndex(field));
    }

    static QString footer(const TfrmAssetDetailTJ& form, const char* field)
    {
        return form.DBGridEh1->footerText(form.DBGridEh1->columnIndex(field));
    }

    ScopedOperState oper {QStringLiteral("admin")};
    ScriptedHost host;
};

TEST_P(TfrmAssetDetailTJTest, OpensWithItsConditionsAndRangesSwitchedOff)
{
    TfrmAssetDetailTJ form(t.dm());
    form.show();
    EXPECT_EQ(form.windowTitle(), u8("固定资产明细统计列表"));
    for (const char* name : {"edtcode", "edtName", "edtspec", "edtFactory", "edtGBcode", "edtMemo1",
             "cbbUseDept", "cbbUseState", "cbbUser", "edtAddress", "dtpDate", "CheckBox1", "dtpfromDate",
             "dtptoDate", "CheckBox2", "dtpfromDate1", "dtptoDate1"})
        EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(form.DBGridEh1->columns().size(), 22);
    EXPECT_EQ(form.dtpDate->date(), QDate::currentDate());
    EXPECT_FALSE(form.dtpfromDate->isEnabled());
    form.CheckBox1->click();
    EXPECT_TRUE(form.dtpfromDate->isEnabled());
    EXPECT_TRUE(form.dtptoDate->isEnabled());
    EXPECT_FALSE(form.dtpfromDate1->isEnabled()) << "the other range stays off";
    ASSERT_NE(form.miPrint1, nullptr);
}

TEST_P(TfrmAssetDetailTJTest, QueryShowsTheAssetsFieldsFiguresAndTotals)
{
    CurOper().TotalFormat = u8("￥,0.000");
    CurOper().AmountFormat = QStringLiteral("0.0");
    TfrmAssetDetailTJ form(t.dm());
    form.show();
    form.dtpDate->setDate(QDate(2021, 3, 1));
    form.tbQueryClick();
    // ASSERT, because the cell checks below need rows 0 and 1 to exist.
    ASSERT_EQ(codes(form), QStringList({"D1", "D2"}));
    EXPECT_EQ(form.StatusPanels[2]->text(), u8("记录数/2"));
    EXPECT_EQ(form.StatusPanels[1]->text(), u8("另有1项资产因使用年限为0或无入帐日期未计算折旧"));
    // The last month of life carries its charge, as in the month statistics.
    EXPECT_EQ(cell(form, 0, "F_curZJ"), u8("￥190.000"));
    EXPECT_EQ(cell(form, 0, "F_leijiZJ"), u8("￥11,400.000"));
    EXPECT_EQ(cell(form, 0, "F_endZJ"), u8("￥600.000"));
    EXPECT_EQ(cell(form, 0, "F_curYears"), "5");
    // D2 is in its 14th month, so in the second year of five: 12000 * 4/15 / 12 = 266.667.
    EXPECT_EQ(cell(form, 1, "F_curZJ"), u8("￥266.667"));
    EXPECT_EQ(cell(form, 1, "F_spec"), u8("Y'2"));
    EXPECT_EQ(cell(form, 1, "F_buildDate"), "2020-05-10");
    EXPECT_EQ(cell(form, 1, "F_amount"), "3.0");
    EXPECT_EQ(footer(form, "F_code"), u8("合  计"));
    // 2 + 3 pieces; the amounts of D3 and D4 do not enter the total.
    EXPECT_EQ(footer(form, "F_amount"), "5.0");
    EXPECT_EQ(footer(form, "F_OriginValue"), u8("￥24,000.000"));
    EXPECT_EQ(footer(form, "F_endValue"), u8("￥600.000"));
    EXPECT_TRUE(footer(form, "F_curZJ").isEmpty()) << "the figures of the month are not summed here";
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(TfrmAssetDetailTJTest, TheConditionsAndTheBuildDateRangeNarrowTheList)
{
    TfrmAssetDetailTJ form(t.dm());
    form.show();
    form.dtpDate->setDate(QDate(2021, 3, 1));
    form.edtcode->setText("D");
    form.edtspec->setText("'");
    form.tbQueryClick();
    EXPECT_EQ(codes(form), QStringList({"D2"})) << "a quote is matched as itself";

    form.edtspec->clear();
    form.CheckBox1->click();
    // With the from-date unticked the range is open at its start. D2, built on 2020-05-10, lies
    // inside it, while D1 has a NULL build date.
    form.dtpfromDate->setChecked(false);
    form.dtptoDate->setDate(QDate(2020, 6, 30));
    form.tbQueryClick();
    EXPECT_EQ(codes(form), QStringList({"D2"})) << "built up to the to-date; no build date is not in range";
    EXPECT_EQ(form.reportVariable("memoDate").toString(),
        DateRangeText(form.dtpfromDate->date(), false, QDate(2020, 6, 30), true, u8("出厂")));
    // A second click switches the range off again, which brings D1 back and empties the report's
    // date text.
    form.CheckBox1->click();
    form.tbQueryClick();
    EXPECT_EQ(codes(form), QStringList({"D1", "D2"}));
    EXPECT_TRUE(form.reportVariable("memoDate").toString().isEmpty());
}

QX_INSTANTIATE_ENGINES(TfrmAssetDetailTJTest);
