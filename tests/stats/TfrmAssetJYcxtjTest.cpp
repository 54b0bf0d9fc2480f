/*
 * Checks the form that lists asset lendings, using three assets and four lendings inserted by
 * SetUp. The tests fill in filters, call tbQueryClick and compare whole grid columns through
 * column, so a wrong row, a wrong order and a wrong format all show up as a difference. One of the
 * lendings belongs to a disposed asset and must not turn up in any result. The opening test covers
 * the widgets, the print menu and the order of the grid columns before any query.
 */
#include "TfrmAssetJYcxtj.h"

#include "CodeListCombo.h"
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

// The Chinese literals are UTF-8 bytes; without this conversion they could not be compared
// reliably with the form's QString texts.
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

class TfrmAssetJYcxtjTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Assets 1 and 2 are current (2 with a NULL flag), 3 is disposed.
        for (const auto& [id, flag] : {std::pair {1, QVariant(0)}, {2, QVariant()}, {3, QVariant(1)}})
            ASSERT_TRUE(
                t.dm().ExecSql("insert into t_assets (F_mainID, F_code, F_delFlag) values (:m, :c, :f)",
                    {{"m", id}, {"c", QStringLiteral("A%1").arg(id)}, {"f", flag}}));
        struct Lending
        {
            int asset;
            const char* code;
            const char* borrower;
            QDate planned;
            int returned;
            double amount;
        };
        // ZC01 was saved without a planned return date: the placeholder of no date.
        const Lending lendings[] = {
            {2, "ZC02", "张三", QDate(2024, 6, 1), 1, 2},
            {1, "ZC01", "李四", QDate(1900, 8, 14), 0, 1.25},
            {1, "ZC03", "张三丰", QDate(2024, 7, 1), 0, 3},
            {3, "ZC00", "张三", QDate(2024, 6, 1), 0, 99},
        };
        for (const Lending& l : lendings)
            ASSERT_TRUE(
                t.dm().ExecSql("insert into t_AssetJY (F_mainID, F_ZCcode, F_JYname, F_JYdate, F_NHdate, "
                               "F_flag, F_amount) values (:m, :c, :n, :d, :p, :f, :a)",
                    {{"m", l.asset}, {"c", l.code}, {"n", text(l.borrower)}, {"d", QDate(2024, 5, 6)},
                        {"p", l.planned}, {"f", l.returned}, {"a", l.amount}}));
    }

    // Returns display texts, not stored values: a quantity of 2 comes back as "2.00" under the
    // format 0.00, and a placeholder date as an empty string.
    static QStringList column(const TfrmAssetJYcxtj& form, const char* field)
    {
        const int c = form.DBGridEh1->columnIndex(QLatin1String(field));
        QStringList out;
        for (int r = 0; r < form.DBGridEh1->rowCount(); ++r)
            out << form.DBGridEh1->text(r, c);
        return out;
    }

    static QString footer(const TfrmAssetJYcxtj& form, const char* field)
    {
        return form.DBGridEh1->footerText(form.DBGridEh1->columnIndex(QLatin1String(field)));
    }

    // As a fixture member it exists before SetUp runs and lasts until the test is over, so changes
    // to CurOper() are made within its lifetime.
    ScopedOperState oper {QStringLiteral("admin")};
    ScriptedHost host;
};

TEST_P(TfrmAssetJYcxtjTest, OpensWithItsFiltersColumnsAndPrintMenu)
{
    TfrmAssetJYcxtj form(t.dm());
    form.show();
    EXPECT_EQ(form.windowTitle(), text("固定资产借用查询统计列表"));
    for (const char* name :
        {"dtpFromDate", "dtpToDate", "dtpfromDate1", "dtptoDate1", "edtcode", "edtName", "edtspec",
            "edtGBcode", "cbbUseState", "cbbUser", "cbbUseDept", "edtAddress", "edtJYname", "cbbJYdept"})
        EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(form.findChild<QWidget*>("cbbSTemp"), nullptr) << "a lending has no applicant to search";
    EXPECT_EQ(form.cbbJYdept->codeKey(), "usedept");
    // ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(form.miPrint1, nullptr);
    EXPECT_EQ(form.miPrint1->text(), text("打印格式二"));

    QStringList fields;
    for (const GridColumn& c : form.DBGridEh1->columns())
        fields << c.field;
    // Joined into one string, so a missing, added or moved column fails the test.
    EXPECT_EQ(fields.join(','),
        "F_ZCcode,F_ZCname,F_spec,F_useState,F_PZmem,F_user,F_useDept,F_JYname,F_JYdept,F_JYdate,F_NHdate,"
        "F_amount,F_empname,F_memo1,F_GHdate,F_empname1,F_memo2");
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(TfrmAssetJYcxtjTest, QueryWithoutFiltersListsLentAndReturnedRowsWithTheQuantityTotal)
{
    CurOper().AmountFormat = QStringLiteral("0.00");
    TfrmAssetJYcxtj form(t.dm());
    form.show();
    form.tbQueryClick();
    // ZC02 is marked returned and the other two are not; without filters both kinds are listed.
    EXPECT_EQ(column(form, "F_ZCcode"), QStringList({"ZC01", "ZC02", "ZC03"}))
        << "the disposed asset's left out";
    EXPECT_EQ(form.StatusPanels[2]->text(), text("记录数/3"));
    EXPECT_EQ(footer(form, "F_ZCcode"), text("合  计"));
    // 1.25 + 2 + 3 = 6.25, with the 99 of the disposed asset left out.
    EXPECT_EQ(footer(form, "F_amount"), "6.25");
    EXPECT_EQ(column(form, "F_amount"), QStringList({"1.25", "2.00", "3.00"}));
    EXPECT_EQ(column(form, "F_NHdate"), QStringList({"", "2024-06-01", "2024-07-01"}))
        << "no planned return date shows empty";
    // Two clicks are needed: a first ascending sort would give the same order as now, and only a
    // descending one would be visible.
    for (int click = 0; click < 2; ++click)
        form.DBGridEh1->clickHeading(form.DBGridEh1->columnIndex("F_ZCcode"));
    EXPECT_EQ(column(form, "F_ZCcode"), QStringList({"ZC01", "ZC02", "ZC03"})) << "headings do not sort";
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(TfrmAssetJYcxtjTest, TheBorrowerAndCodeFieldsFilterTheList)
{
    TfrmAssetJYcxtj form(t.dm());
    form.show();
    struct Case
    {
        const char* borrower;
        const char* code;
        QStringList codes;
    };
    // A borrower matches by part of the name, so 张三 also finds 张三丰. Blanks around the name are
    // ignored, the code matches in either case, and both filters must hold together. ZC00 is lent
    // to 张三 too, yet stays out.
    const Case cases[] = {
        {"张三", "", {"ZC02", "ZC03"}},
        {" 李四 ", "", {"ZC01"}},
        {"张三", "zc03", {"ZC03"}},
        {"", "", {"ZC01", "ZC02", "ZC03"}},
    };
    for (const Case& c : cases) {
        // Both fields are set in each round, empty ones included, so no filter of the previous
        // case lingers.
        form.edtJYname->setText(text(c.borrower));
        form.edtcode->setText(text(c.code));
        form.tbQueryClick();
        EXPECT_EQ(column(form, "F_ZCcode"), c.codes) << c.borrower << c.code;
    }
}

QX_INSTANTIATE_ENGINES(TfrmAssetJYcxtjTest);
