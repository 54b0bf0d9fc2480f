/*
 * Checks the asset change query form against a test database. The fixture stores three assets and
 * four change records; each test then opens the form, and the query tests set filters, call
 * tbQueryClick directly and read the outcome back from DBGridEh1. The expected code lists and
 * totals are worked out from the rows in SetUp, so a row added or altered there changes the
 * numbers the tests must expect. The first two tests also require that host.messages stayed empty.
 */
#include "TfrmAssetBGcxtj.h"

#include "CodeListCombo.h"
#include "DataGrid.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// The literals hold UTF-8 bytes, so Chinese text passes through here before it is stored or
// compared as a QString.
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

class TfrmAssetBGcxtjTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal assertion in the base SetUp only returns from that function, so it must
        // be tested here before the inserts run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Assets 1 and 2 are current (2 with a NULL flag), 3 is disposed.
        for (const auto& [id, flag] : {std::pair {1, QVariant(0)}, {2, QVariant()}, {3, QVariant(1)}})
            ASSERT_TRUE(
                t.dm().ExecSql("insert into t_assets (F_mainID, F_code, F_delFlag) values (:m, :c, :f)",
                    {{"m", id}, {"c", QStringLiteral("A%1").arg(id)}, {"f", flag}}));
        // One change record: keeper, value and quantity before the change, with the bg fields
        // holding the state after it.
        struct Change
        {
            int asset;
            const char* code;
            const char* user;
            const char* bgUser;
            double origin, bgOrigin, amount, bgAmount;
        };
        // Stored out of code order, so a sorted result cannot come from the order of insertion.
        // ZC00 belongs to the disposed asset 3; it would sort first and its large figures would
        // spoil the totals if it got through.
        const Change changes[] = {
            {2, "ZC02", "张三", "李四", 100.5, 200, 1, 2},
            {1, "ZC01", "王五", "张三", 1000, 0, 3, 0},
            {1, "ZC03", "李四", nullptr, 10, 20, 1.5, 1},
            {3, "ZC00", "张三", "张三", 99999, 99999, 99, 99},
        };
        // A null bgUser is stored as SQL NULL, while a value or quantity that did not change is
        // stored as 0, as in ZC01.
        for (const Change& c : changes)
            ASSERT_TRUE(t.dm().ExecSql(
                "insert into t_BGrec (F_mainID, F_ZCcode, F_user, F_BGuser, F_OriginValue, F_BGoriginValue, "
                "F_amount, F_BGamount, F_BGdate) values (:m, :c, :u, :bu, :o, :bo, :a, :ba, :d)",
                {{"m", c.asset}, {"c", c.code}, {"u", text(c.user)},
                    {"bu", c.bgUser ? QVariant(text(c.bgUser)) : QVariant()}, {"o", c.origin},
                    {"bo", c.bgOrigin}, {"a", c.amount}, {"ba", c.bgAmount}, {"d", QDate(2024, 5, 6)}}));
    }

    // Keeps the grid's row order, so comparing the list checks the sorting as well as the content.
    static QStringList codes(const TfrmAssetBGcxtj& form)
    {
        QStringList out;
        for (int r = 0; r < form.DBGridEh1->rowCount(); ++r)
            out << form.DBGridEh1->value(r, "F_ZCcode").toString();
        return out;
    }

    // Finds the column by field name, ignoring case. The marker text at the end keeps a missing
    // column from passing for an empty footer.
    static QString footer(const TfrmAssetBGcxtj& form, const char* field)
    {
        const QList<GridColumn> columns = form.DBGridEh1->columns();
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].field.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                return form.DBGridEh1->footerText(i);
        return QStringLiteral("<no column>");
    }

    // Members are built before SetUp and the test body run, so operator and host are in place
    // before a form is constructed.
    ScopedOperState oper {QStringLiteral("admin")};
    ScriptedHost host;
};

TEST_P(TfrmAssetBGcxtjTest, OpensWithItsFiltersColumnsAndPrintMenu)
{
    TfrmAssetBGcxtj form(t.dm());
    form.show();
    EXPECT_EQ(form.windowTitle(), text("固定资产变更查询统计列表"));
    for (const char* name : {"dtpFromDate", "dtpToDate", "edtcode", "edtName", "edtspec", "edtGBcode",
             "cbbUseState", "cbbUser", "cbbUseDept", "edtAddress", "cbbSTemp"})
        EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(form.cbbUseState->codeKey(), "usestate");
    EXPECT_EQ(form.cbbUser->codeKey(), "user");
    EXPECT_EQ(form.cbbSTemp->codeKey(), "user");
    ASSERT_NE(form.miPrint1, nullptr);
    EXPECT_EQ(form.miPrint->text(), text("打印格式一"));
    EXPECT_EQ(form.miPrint1->text(), text("打印格式二"));

    QStringList fields;
    for (const GridColumn& c : form.DBGridEh1->columns())
        fields << c.field.toLower();
    // Both sides are in lower case, so only letter case is free: the set of columns and their
    // order must match exactly.
    EXPECT_EQ(fields,
        QStringList(
            {"F_ZCcode", "F_ZCname", "F_spec", "F_BGmem", "F_BGdate", "F_user", "F_BGuser", "F_useDept",
                "F_BGuseDept", "F_useState", "F_Address", "F_BGaddress", "F_BGuseState", "F_OriginValue",
                "F_BGoriginValue", "F_amount", "F_BGamount", "F_QTmem", "F_STemp", "F_PZemp", "F_memo1"})
            .join(',')
            .toLower()
            .split(','));
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(TfrmAssetBGcxtjTest, QueryWithoutFiltersListsCurrentRecordsByCodeWithTheirTotals)
{
    // Set before the form is built. With one decimal, 1 + 3 + 1.5 shows as 5.5 and 2 + 0 + 1 as
    // 3.0.
    CurOper().AmountFormat = QStringLiteral("0.0");
    TfrmAssetBGcxtj form(t.dm());
    form.show();
    form.tbQueryClick();
    EXPECT_EQ(codes(form), QStringList({"ZC01", "ZC02", "ZC03"})) << "the disposed asset's record left out";
    EXPECT_EQ(form.StatusPanels[2]->text(), text("记录数/3"));
    EXPECT_EQ(footer(form, "F_ZCcode"), text("合  计"));
    // 100.5 + 1000 + 10 over the three current records; the new values below add up as 200 + 0 +
    // 20.
    EXPECT_EQ(footer(form, "F_OriginValue"), text("￥1,110.50"));
    EXPECT_EQ(footer(form, "F_BGoriginValue"), text("￥220.00"));
    // Quantities in the operator's pattern, the cells and the totals alike.
    EXPECT_EQ(footer(form, "F_amount"), "5.5");
    EXPECT_EQ(footer(form, "F_BGamount"), "3.0");
    const DataGrid* g = form.DBGridEh1;
    // Row 1 is ZC02 and row 0 is ZC01, by the code order checked above.
    EXPECT_EQ(g->text(1, g->columnIndex("F_amount")), "1.0");
    EXPECT_EQ(g->text(1, g->columnIndex("F_BGamount")), "2.0");
    EXPECT_EQ(g->text(1, g->columnIndex("F_BGoriginValue")), text("￥200.00"));
    // ZC01 left the value and the quantity as they were: blank, not a change to nothing.
    EXPECT_EQ(g->text(0, g->columnIndex("F_BGoriginValue")), "");
    EXPECT_EQ(g->text(0, g->columnIndex("F_BGamount")), "");
    EXPECT_EQ(g->text(0, g->columnIndex("F_OriginValue")), text("￥1,000.00"));
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(TfrmAssetBGcxtjTest, AKeeperFilterFindsTheKeeperBeforeOrAfterTheChange)
{
    TfrmAssetBGcxtj form(t.dm());
    form.show();
    struct Case
    {
        const char* keeper;
        QStringList codes;
    };
    // 张三 is the new keeper in ZC01 and the old one in ZC02; ZC00 names him twice but stays out
    // with its disposed asset. Blanks around a name are ignored, and an empty name filters
    // nothing.
    const Case cases[] = {
        {"张三", {"ZC01", "ZC02"}},
        {"李四", {"ZC02", "ZC03"}},
        {" 王五 ", {"ZC01"}},
        {"", {"ZC01", "ZC02", "ZC03"}},
    };
    for (const Case& c : cases) {
        form.cbbUser->setCurrentText(text(c.keeper));
        form.tbQueryClick();
        EXPECT_EQ(codes(form), c.codes) << c.keeper;
    }
    form.cbbUser->setCurrentText(text("张三"));
    // Lower case input still finds ZC02. The keeper alone would also give ZC01, so one row shows
    // that both conditions hold together.
    form.edtcode->setText("zc02");
    form.tbQueryClick();
    EXPECT_EQ(codes(form), QStringList({"ZC02"})) << "the filters combine";
}

QX_INSTANTIATE_ENGINES(TfrmAssetBGcxtjTest);
