/*
 * Checks the statistics form that groups assets by a chosen property and shows the groups in a
 * grid and a pie chart. A click on ListBox1 is what computes: it reads the date and the switch for
 * disposed assets, so both must be set beforehand. The tests then compare slice labels, captions,
 * footers and the status text. Printing is observed through a recording report runner, and the
 * saved picture is read back and examined for drawn pixels.
 */
#include "TfrmCltStatCx.h"

#include "DataGrid.h"
#include "ReportRunner.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// A report engine that keeps what the last preview was given.
class TextsRunner : public ReportRunner
{
public:
    // The constructor swaps this runner in and the destructor restores the one before. In the
    // tests it is declared ahead of the form and so outlives it.
    TextsRunner() { m_previous = install(this); }
    ~TextsRunner() override { install(m_previous); }
    // A missing grid is recorded as -1, which keeps it apart from a grid with no rows.
    void preview(const QString& name, DataGrid* source, const Variables&) override
    {
        templates << name;
        rows = source ? source->rowCount() : -1;
    }
    // Records name and row count through preview, then replaces the texts as a whole, so an entry
    // read later belongs to the latest call.
    void previewWithTexts(const QString& name, DataGrid* source, const Variables& variables,
        const QHash<QString, QString>& given) override
    {
        preview(name, source, variables);
        texts = given;
    }
    void design(const QString&, DataGrid*, const Variables&) override { }

    QStringList templates;
    int rows = -1;
    QHash<QString, QString> texts;

private:
    ReportRunner* m_previous;
};

} // namespace

class TfrmCltStatCxTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Straight line over five years from January 2020: in March 2021 each has written off
        // 14/60 of its value. S3 is disposed.
        struct Asset
        {
            const char *code, *type, *dept;
            double original;
            int disposed;
        };
        // Written off are 700 for each 3000 and 1400 for the 6000, counting the 14 months from
        // February 2020 to March 2021. The original values add up to 12000 without S3 and 15000
        // with it.
        const Asset assets[] = {{"S1", "电子", "技术部", 3000, 0}, {"S2", "家具", "技术部", 6000, 0},
            {"S3", "电子", "财务部", 3000, 1}, {"S4", "电子", "财务部", 3000, 0}};
        for (const Asset& a : assets)
            ASSERT_TRUE(t.dm().ExecSql(
                "insert into t_assets (F_code, F_type, F_useDept, F_amount, F_method, F_OriginValue, "
                "F_endValue, "
                "F_useYears, F_begDate, F_delFlag) values (:c, :t, :d, 1, :m, :o, 0, 5, :b, :x)",
                {{"c", a.code}, {"t", u8(a.type)}, {"d", u8(a.dept)}, {"m", u8("平均年限法")},
                    {"o", a.original}, {"b", QDate(2020, 1, 5)}, {"x", a.disposed}}));
    }

    // Labels in slice order, each with the group name and its share, so order and rounding are
    // compared too.
    static QStringList slices(const TfrmCltStatCx& form)
    {
        QStringList out;
        for (QPieSlice* s : form.Series1->slices())
            out << s->label();
        return out;
    }

    // Runs the grouping at position for March 2021 by a click on it.
    static void clickGrouping(TfrmCltStatCx& form, int position)
    {
        // The date and the row come first because the handler, called directly here, computes from
        // what is set at that moment.
        form.dtpDate->setDate(QDate(2021, 3, 15));
        form.ListBox1->setCurrentRow(position);
        form.ListBox1Click();
    }

    ScopedOperState oper {QStringLiteral("admin")};
    ScriptedHost host;
};

TEST_P(TfrmCltStatCxTest, EachGroupingFillsTheListAndThePie)
{
    // A layout saved by an earlier version, without sums under the quantity and the
    // accumulated depreciation: the sums show all the same.
    ASSERT_TRUE(t.dm().ExecSql("update cfg_Grid set F_FooterType = 0 where F_name = 'cltstatcx' and "
                               "F_FieldName in ('F_amount', 'F_leijiZJ')"));
    TfrmCltStatCx form(t.dm());
    form.show();
    EXPECT_EQ(form.ListBox1->count(), 7);
    EXPECT_EQ(form.ListBox1->currentRow(), 0);
    EXPECT_EQ(form.DBChart1->chart()->title(), u8("固定资产统计分析"));
    EXPECT_EQ(form.StatusPanels[2]->text(), u8("记录总数：0"));
    // The first grouping is already selected on opening, yet the grid stays empty until a click.
    EXPECT_EQ(form.DBGridEh1->rowCount(), 0) << "nothing is computed on opening";

    struct Case
    {
        int position;
        bool disposed;
        const char* caption;
        QStringList slices;
    };
    // Shares of the original value: 财务部 has 3000 of 12000, or 25%, and 6000 of 15000, or 40%, once
    // S3 counts. By type, S1 and S4 together equal S2. The checks after the loop read the last
    // case, so it has to stay last.
    const Case cases[] = {
        {3, false, "使用部门", {u8("财务部 25.0%"), u8("技术部 75.0%")}},
        {0, false, "资产类别", {u8("电子 50.0%"), u8("家具 50.0%")}},
        {3, true, "使用部门", {u8("财务部 40.0%"), u8("技术部 60.0%")}},
    };
    for (const Case& c : cases) {
        // Set before the click, since the click is what computes the groups.
        form.CheckBox1->setChecked(c.disposed);
        clickGrouping(form, c.position);
        EXPECT_EQ(slices(form), c.slices) << c.caption;
        EXPECT_EQ(form.DBGridEh1->rowCount(), int(c.slices.size()));
        EXPECT_EQ(form.DBGridEh1->column(form.DBGridEh1->columnIndex("F_name")).caption, u8(c.caption));
        EXPECT_EQ(form.DBChart1->chart()->title(), u8(c.caption) + u8("/固定资产统计分析图"));
        EXPECT_EQ(form.StatusPanels[2]->text(), u8("记录总数：") + QString::number(c.slices.size()));
    }
    // 财务部 with the disposed asset: 1400 of 6000 written off.
    EXPECT_EQ(form.DBGridEh1->text(0, form.DBGridEh1->columnIndex("F_rate")), u8("23.33"));
    // All four assets count here: 3000 + 6000 + 3000 + 3000, and below 700 + 1400 + 700 + 700 =
    // 3500 written off.
    EXPECT_EQ(form.DBGridEh1->footerText(form.DBGridEh1->columnIndex("F_OriginValue")), u8("￥15,000.00"));
    EXPECT_EQ(form.DBGridEh1->footerText(form.DBGridEh1->columnIndex("F_amount")), u8("4"));
    EXPECT_EQ(form.DBGridEh1->footerText(form.DBGridEh1->columnIndex("F_leijiZJ")), u8("￥3,500.00"));
    // A rate is a ratio per group and has no meaningful sum, so its footer stays empty.
    EXPECT_EQ(form.DBGridEh1->footerText(form.DBGridEh1->columnIndex("F_rate")), QString());
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(TfrmCltStatCxTest, TheReportAndThePictureShowTheGrouping)
{
    TextsRunner runner;
    TfrmCltStatCx form(t.dm());
    form.show();
    EXPECT_FALSE(form.Button1->isEnabled()) << "no grouped rows yet";
    clickGrouping(form, 3);
    ASSERT_TRUE(form.Button1->isEnabled());
    form.Button1Click();
    EXPECT_EQ(runner.templates, QStringList({"frStatFx"}));
    // Two rows, one for each department; S3 is left out, but 财务部 still has S4.
    EXPECT_EQ(runner.rows, 2);
    EXPECT_EQ(runner.texts.value("Memo1"), u8("使用部门/固定资产统计分析图"));
    EXPECT_EQ(runner.texts.value("Memo2"), u8("使用部门"));
    // The chart page's 打印 is the chart template with the same grouping.
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    form.btnDYClick();
    // The list grows with each preview, so the first template is still in front and each button
    // has printed once.
    EXPECT_EQ(runner.templates, QStringList({"frStatFx", "frcltstatcx"}));
    EXPECT_EQ(runner.texts.value("Memo2"), u8("使用部门"));
    EXPECT_EQ(runner.texts.value("Chart1"), u8("使用部门/固定资产统计分析图"));

    QTemporaryDir dir;
    // The answer must be queued before the click that asks for a file name. It has no extension;
    // the picture is expected under the same name with .png added.
    host.inputs << dir.filePath("chart");
    form.btnPictureClick();
    const QImage saved(dir.filePath("chart.png"));
    ASSERT_FALSE(saved.isNull());
    // Not a blank page: the slices are drawn.
    int coloured = 0;
    // Looks at every tenth pixel in both directions, about one in a hundred. White has a grey
    // value of 255, so anything below 200 counts as drawn.
    for (int y = 0; y < saved.height(); y += 10)
        for (int x = 0; x < saved.width(); x += 10)
            coloured += qGray(saved.pixel(x, y)) < 200 ? 1 : 0;
    // More than 200 samples stand for roughly 20000 darker pixels, more than a few thin lines or
    // letters would give.
    EXPECT_GT(coloured, 200);
    EXPECT_TRUE(host.messages.isEmpty());
}

QX_INSTANTIATE_ENGINES(TfrmCltStatCxTest);
