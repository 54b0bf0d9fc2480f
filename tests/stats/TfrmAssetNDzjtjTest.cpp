/*
 * Checks the yearly depreciation form, which spreads each asset's depreciation over twelve month
 * columns and a year total. The fixture stores four assets that differ only in code and method, so
 * differences between rows come from the method alone. Tests set the year through dtpDate, run
 * tbQueryClick and compare displayed cell and footer texts, not raw values. For printing, a
 * recording report runner is installed in place of the current one and keeps the template name and
 * the texts handed over.
 */
#include "TfrmAssetNDzjtj.h"

#include "DataGrid.h"
#include "ReportRunner.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QAction>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// An ordinary function name: it would be read as a literal prefix only if it touched the opening
// quote, so the parenthesis must stay.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// A report engine that keeps the texts of the last preview.
class TextsRunner : public ReportRunner
{
public:
    // Installs itself on construction and puts the previous runner back on destruction, so
    // instances must end in reverse order of creation, as local variables do.
    TextsRunner() { m_previous = install(this); }
    ~TextsRunner() override { install(m_previous); }
    void preview(const QString& name, DataGrid*, const Variables&) override { templates << name; }
    // Goes through preview so that the template name is recorded for either kind of call; the
    // texts replace those of the preceding preview.
    void previewWithTexts(const QString& name, DataGrid* source, const Variables& variables,
        const QHash<QString, QString>& given) override
    {
        preview(name, source, variables);
        texts = given;
    }
    void design(const QString&, DataGrid*, const Variables&) override { }

    QStringList templates;
    QHash<QString, QString> texts;

private:
    // Kept only to be reinstalled; this class does not delete it.
    ReportRunner* m_previous;
};

} // namespace

class TfrmAssetNDzjtjTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // 12000 over five years from March 2024: straight line 200 a month, double declining
        // balance 400; a method text naming no method is listed without figures.
        const std::pair<const char*, const char*> assets[]
            = {{"Y1", "平均年限法"}, {"Y2", "双倍余额递减法"}, {"Y3", "工作量法"}, {"Y4", "不计提折旧"}};
        // Each asset costs 12000 with no residual value. Y1 writes off 12000 / 60 = 200 a month,
        // Y2 12000 * 2/5 / 12 = 400 in its first year.
        for (const auto& [code, method] : assets)
            ASSERT_TRUE(t.dm().ExecSql(
                "insert into t_assets (F_code, F_type, F_useDept, F_method, F_OriginValue, F_endValue, "
                "F_useYears, F_begDate) values (:c, :t, :d, :m, 12000, 0, 5, :b)",
                {{"c", code}, {"t", u8("电子")}, {"d", u8("技术部")}, {"m", u8(method)},
                    {"b", QDate(2024, 3, 10)}}));
    }

    // Reads the text as displayed, so currency sign, grouping and blank cells are part of what is
    // compared.
    QString cell(const TfrmAssetNDzjtj& form, int row, const char* field)
    {
        return form.DBGridEh1->text(row, form.DBGridEh1->columnIndex(QLatin1String(field)));
    }
    QString footer(const TfrmAssetNDzjtj& form, const char* field)
    {
        return form.DBGridEh1->footerText(form.DBGridEh1->columnIndex(QLatin1String(field)));
    }

    ScopedOperState oper {QStringLiteral("admin")};
    ScriptedHost host;
};

TEST_P(TfrmAssetNDzjtjTest, AYearListsTwelveMonthsUnderOneHeadingWithTheirTotals)
{
    TfrmAssetNDzjtj form(t.dm());
    form.show();
    EXPECT_EQ(form.windowTitle(), u8("固定资产年度折旧统计"));
    EXPECT_EQ(form.dtpDate->displayFormat(), u8("yyyy"));
    // Day 28 exists in every month, so the date stays valid whatever year or month is set.
    EXPECT_EQ(form.dtpDate->date().day(), 28);
    form.dtpDate->setDate(QDate(2024, 6, 28));
    form.tbQueryClick();
    // Four assets are stored but three listed: Y4, whose method says that no depreciation is
    // taken, is left out, while Y3 stays as a row without figures.
    ASSERT_EQ(form.DBGridEh1->rowCount(), 3);
    EXPECT_EQ(form.StatusPanels[2]->text(), u8("记录数/3"));

    // The part before the bar is the same in the first and the last month column; it is the shared
    // heading.
    const int first = form.DBGridEh1->columnIndex("F_1");
    EXPECT_EQ(form.DBGridEh1->column(first).caption, u8("资产折旧|一月"));
    EXPECT_EQ(form.DBGridEh1->column(form.DBGridEh1->columnIndex("F_12")).caption, u8("资产折旧|十二月"));
    struct Case
    {
        int row;
        const char* field;
        const char* text;
    };
    // Depreciation starts the month after March, so F_3 is a real zero and not a blank. April to
    // December are nine months: 9 * 200 = 1800 for Y1 and 9 * 400 = 3600 for Y2.
    const Case cases[] = {
        {0, "F_3", "￥0.00"},
        {0, "F_4", "￥200.00"},
        {0, "F_12", "￥200.00"},
        {0, "F_NDzj", "￥1,800.00"},
        {1, "F_4", "￥400.00"},
        {1, "F_NDzj", "￥3,600.00"},
        {2, "F_4", ""}, // no method named: empty months and total
        {2, "F_NDzj", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cell(form, c.row, c.field), u8(c.text)) << c.row << " " << c.field;

    // The sums run over the three listed rows: 3 * 12000, 200 + 400 for April, 1800 + 3600 for the
    // year and 3 * 5 years. Y3's blank months add nothing.
    const std::pair<const char*, const char*> footers[]
        = {{"F_type", "合  计"}, {"F_OriginValue", "￥36,000.00"}, {"F_4", "￥600.00"},
            {"F_NDzj", "￥5,400.00"}, {"F_useYears", "15"}};
    for (const auto& [field, text] : footers)
        EXPECT_EQ(footer(form, field), u8(text)) << field;
    EXPECT_TRUE(host.messages.isEmpty());
}

// A layout narrower than its sums: after a run each summed column is wide enough for its sum,
// and a column wide enough already keeps its width.
// Until the first query the result commands are off, "设置" with them; the navigation moves in
// the result and leaves the buttons as they are.
TEST_P(TfrmAssetNDzjtjTest, ResultCommandsWaitForTheFirstQueryAndNavigationTogglesNothing)
{
    TextsRunner reports;
    TfrmAssetNDzjtj form(t.dm());
    form.show();
    for (QAction* a : {form.tbSet, form.tbPrint, form.tbExpert, form.tbFirst, form.tbNext})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    form.dtpDate->setDate(QDate(2024, 6, 28));
    form.tbQueryClick();
    ASSERT_EQ(form.DBGridEh1->rowCount(), 3);
    EXPECT_TRUE(form.tbSet->isEnabled());
    // The order takes in both ends: next is called on the last row and prior on the first, and
    // even there the four buttons must stay enabled.
    for (auto move : {&TfrmAssetNDzjtj::tbLastClick, &TfrmAssetNDzjtj::tbNextClick,
             &TfrmAssetNDzjtj::tbFirstClick, &TfrmAssetNDzjtj::tbPriorClick}) {
        (form.*move)();
        for (QAction* a : {form.tbFirst, form.tbPrior, form.tbNext, form.tbLast})
            EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    }
    // Three rows count from 0, so the last is row 2 and one step back is row 1.
    form.tbLastClick();
    EXPECT_EQ(form.DBGridEh1->currentRow(), 2);
    form.tbPriorClick();
    EXPECT_EQ(form.DBGridEh1->currentRow(), 1);
}

TEST_P(TfrmAssetNDzjtjTest, ColumnsWidenToShowTheirSums)
{
    TfrmAssetNDzjtj form(t.dm());
    form.show();
    form.dtpDate->setDate(QDate(2024, 6, 28));
    // Column settings come back as a copy, so the width takes effect only through setColumn. At 20
    // pixels the sums cannot fit, which forces the query to widen these columns.
    for (const char* field : {"F_OriginValue", "F_4", "F_NDzj"}) {
        GridColumn c = form.DBGridEh1->column(form.DBGridEh1->columnIndex(field));
        c.width = 20;
        form.DBGridEh1->setColumn(form.DBGridEh1->columnIndex(field), c);
    }
    // Taken before the query, as the reference for a column that was not narrowed.
    const int nameWidth = form.DBGridEh1->column(form.DBGridEh1->columnIndex("F_name")).width;
    form.tbQueryClick();
    const QFontMetrics metrics = form.DBGridEh1->fontMetrics();
    for (const char* field : {"F_OriginValue", "F_4", "F_NDzj"}) {
        const int i = form.DBGridEh1->columnIndex(field);
        // The 8 pixels are room beyond the bare text width, so a column exactly as wide as its sum
        // would fail.
        EXPECT_GE(
            form.DBGridEh1->column(i).width - 8, metrics.horizontalAdvance(form.DBGridEh1->footerText(i)))
            << field;
    }
    EXPECT_EQ(form.DBGridEh1->column(form.DBGridEh1->columnIndex("F_name")).width, nameWidth);
}

TEST_P(TfrmAssetNDzjtjTest, FiltersNarrowTheYearAndTheReportNamesIt)
{
    TextsRunner runner;
    TfrmAssetNDzjtj form(t.dm());
    form.show();
    // The year after the start: January to March still belong to the first twelve months of
    // depreciation, and the new rate year begins in April.
    form.dtpDate->setDate(QDate(2025, 1, 28));
    form.edtCode->setText(QStringLiteral("Y2"));
    form.tbQueryClick();
    ASSERT_EQ(form.DBGridEh1->rowCount(), 1);
    // Months 10 to 12 of the life at 400, then the second year's 7200 * 0.4 / 12.
    EXPECT_EQ(cell(form, 0, "F_3"), u8("￥400.00"));
    // The first twelve months took 12 * 400 = 4800 of the 12000, which leaves the 7200 that this
    // month is computed from.
    EXPECT_EQ(cell(form, 0, "F_4"), u8("￥240.00"));

    form.tbPrintClick();
    EXPECT_EQ(runner.templates, QStringList({"frAssetNDzjtj"}));
    // The year in the text follows the date picker, which was set to 2025 above.
    EXPECT_EQ(runner.texts.value("MemoDate"), u8("年  份：2025年"));
}

QX_INSTANTIATE_ENGINES(TfrmAssetNDzjtjTest);
