/*
 * Checks the monthly depreciation form with one asset for each of three methods, one without
 * depreciation and one with no useful life. SetUp gives them the same value and start date, so for
 * a given month the figures differ by method alone. The tests choose March 2021, call tbQueryClick
 * and read the rows, the footers and the status panel that counts assets left uncalculated. Two
 * further tests narrow the list, once by the filter fields and once by the operator's own
 * department.
 */
#include "TfrmAssetZjtj.h"

#include "DataGrid.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// O = 12000, E = 0, U = 5, in use from January 2020: in March 2021 M = 14.
class TfrmAssetZjtjTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // ASSERT and skip in the base SetUp return to this point, so the state is tested before
        // the inserts.
        if (IsSkipped() || HasFatalFailure())
            return;
        struct Asset
        {
            const char *code, *dept, *type, *method;
            int years;
        };
        // A4 and A5 are both kept off the list, but for different reasons: the method of A4 calls
        // for no depreciation, while A5 has 0 years and is reported in the status panel.
        const Asset assets[] = {
            {"A1", "技术部", "\\\\电子\\电脑", "平均年限法", 5},
            {"A2", "财务部", "\\\\电子", "年数总和法", 5},
            {"A3", "技术部", "\\\\家具", "双倍余额递减法", 5},
            {"A4", "技术部", "\\\\电子", "不计提折旧", 5},
            {"A5", "技术部", "\\\\电子", "平均年限法", 0},
        };
        for (const Asset& a : assets)
            ASSERT_TRUE(
                t.dm().ExecSql("insert into t_assets (F_code, F_name, F_useDept, F_type, F_method, "
                               "F_OriginValue, F_endValue, F_useYears, F_begDate) values (:c, :c, :d, "
                               ":t, :m, 12000, 0, :u, :b)",
                    {{"c", u8(a.code)}, {"d", u8(a.dept)}, {"t", u8(a.type)}, {"m", u8(a.method)},
                        {"u", a.years}, {"b", QDate(2020, 1, 10)}}));
    }

    static QStringList codes(const TfrmAssetZjtj& form)
    {
        QStringList out;
        for (int r = 0; r < form.DBGridEh1->rowCount(); ++r)
            out << form.DBGridEh1->value(r, "F_code").toString();
        return out;
    }

    static QString footer(const TfrmAssetZjtj& form, const char* field)
    {
        return form.DBGridEh1->footerText(form.DBGridEh1->columnIndex(field));
    }

    ScopedOperState oper {QStringLiteral("admin")};
    ScriptedHost host;
};

TEST_P(TfrmAssetZjtjTest, OpensOnThe28thOfThisMonthWithTheMonthColumns)
{
    TfrmAssetZjtj form(t.dm());
    form.show();
    EXPECT_EQ(form.windowTitle(), u8("固定资产折旧统计"));
    const QDate today = QDate::currentDate();
    // The day is fixed at 28, which every month has, and the display format shows only year and
    // month.
    EXPECT_EQ(form.dtpDate->date(), QDate(today.year(), today.month(), 28));
    EXPECT_EQ(form.dtpDate->displayFormat(), "yyyy-MM");
    for (const char* name : {"cbbUseDept", "edttype", "SpeedButton3", "edtCode"})
        EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
    QStringList titles;
    for (const GridColumn& c : form.DBGridEh1->columns())
        titles << c.field + "=" + c.caption;
    EXPECT_EQ(titles.join(','),
        u8("F_type=类别,F_code=资产编号,F_name=资产名称,F_begDate=入帐日期,F_OriginValue=资产原值,"
           "F_endValue=残值,F_useYears=使用年限,F_method=折旧方法,F_curZJ=本月折旧,F_leijiZJ=累计折旧,"
           "F_endZJ=净值"));
    EXPECT_FALSE(form.tbExpert->isEnabled()) << "nothing to export before the first query";
}

TEST_P(TfrmAssetZjtjTest, QueryShowsTheMonthsFiguresTotalsAndWhatWasLeftOut)
{
    TfrmAssetZjtj form(t.dm());
    form.show();
    form.dtpDate->setDate(QDate(2021, 3, 28));
    form.tbQueryClick();
    EXPECT_EQ(codes(form), QStringList({"A1", "A2", "A3"}));
    EXPECT_EQ(form.StatusPanels[2]->text(), u8("记录数/3"));
    // One, not two: A4 is missing from the list without being counted here.
    EXPECT_EQ(form.StatusPanels[1]->text(), u8("另有1项资产因使用年限为0或无入帐日期未计算折旧"));
    const DataGrid* g = form.DBGridEh1;
    struct Row
    {
        const char *c, *a, *n;
    };
    // Straight line, sum of the years' digits, double declining balance.
    const Row rows[] = {{"￥200.00", "￥2,800.00", "￥9,200.00"}, {"￥266.67", "￥4,533.33", "￥7,466.67"},
        {"￥240.00", "￥5,280.00", "￥6,720.00"}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(g->text(r, g->columnIndex("F_curZJ")), u8(rows[r].c)) << r;
        EXPECT_EQ(g->text(r, g->columnIndex("F_leijiZJ")), u8(rows[r].a)) << r;
        EXPECT_EQ(g->text(r, g->columnIndex("F_endZJ")), u8(rows[r].n)) << r;
    }
    EXPECT_EQ(footer(form, "F_type"), u8("合  计"));
    EXPECT_EQ(footer(form, "F_OriginValue"), u8("￥36,000.00"));
    // 200 + 266.67 + 240 = 706.67; A4 and A5 add nothing to any footer.
    EXPECT_EQ(footer(form, "F_curZJ"), u8("￥706.67"));
    EXPECT_EQ(footer(form, "F_leijiZJ"), u8("￥12,613.33"));
    EXPECT_EQ(footer(form, "F_endZJ"), u8("￥23,386.67"));
    EXPECT_EQ(footer(form, "F_useYears"), "15");
    EXPECT_EQ(form.reportVariable("memoDate").toString(), u8("2021年03月"));
    // Sorted by the month's charge in descending order: 266.67, 240, 200.
    for (int click = 0; click < 2; ++click)
        form.DBGridEh1->clickHeading(form.DBGridEh1->columnIndex("F_curZJ"));
    EXPECT_EQ(codes(form), QStringList({"A2", "A3", "A1"})) << "the second click sorts descending";
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(TfrmAssetZjtjTest, TheFiltersNarrowTheAssets)
{
    TfrmAssetZjtj form(t.dm());
    form.show();
    form.dtpDate->setDate(QDate(2021, 3, 28));
    struct Case
    {
        const char *dept, *type, *code;
        QStringList codes;
    };
    // The three filters match differently. The department must begin with the text, so 部 finds
    // nothing although every department ends in it; category and code may contain it anywhere. A
    // percent sign is an ordinary character, not a wildcard, and no code has one.
    const Case cases[] = {
        {"技术", "", "", {"A1", "A3"}},
        {"", "电子", "", {"A1", "A2"}},
        {"", "", "2", {"A2"}},
        {"部", "", "", {}},
        {"", "", "%", {}},
    };
    for (const Case& c : cases) {
        form.cbbUseDept->setCurrentText(u8(c.dept));
        form.edttype->setText(u8(c.type));
        form.edtCode->setText(u8(c.code));
        form.tbQueryClick();
        EXPECT_EQ(codes(form), c.codes) << c.dept << c.type << c.code;
    }
    // Relies on the last case, whose filter also excludes A5; the first case would still count it.
    EXPECT_TRUE(form.StatusPanels[1]->text().isEmpty()) << "the left-out asset A5 is filtered away here";
}

TEST_P(TfrmAssetZjtjTest, AnOperatorRestrictedToHisDepartmentSeesOnlyIt)
{
    // Set before the form exists, because the department box must already be disabled when no
    // query has run.
    CurOper().DeptFlag = 1;
    CurOper().OperDept = u8("财务部");
    TfrmAssetZjtj form(t.dm());
    form.show();
    form.dtpDate->setDate(QDate(2021, 3, 28));
    EXPECT_FALSE(form.cbbUseDept->isEnabled());
    form.tbQueryClick();
    // A2 is the only asset of 财务部, and no filter was entered: the restriction comes from the
    // operator alone.
    EXPECT_EQ(codes(form), QStringList({"A2"}));
}

QX_INSTANTIATE_ENGINES(TfrmAssetZjtjTest);
