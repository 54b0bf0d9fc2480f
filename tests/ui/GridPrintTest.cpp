/*
 * Prints a 150-row grid to PDF and reads the file back to check what lands on which page. The
 * fixture fills t_assets and opens the grid, the test renders it once for each of two fit values,
 * and the external pdftotext program turns the result into one string per page. Extracted and
 * expected texts are compared after the same normalisation.
 */
#include "GridPrint.h"
#include "DataGrid.h"
#include "DateRangeText.h"
#include "DateText.h"
#include "GridTestData.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Text compared without blanks: the extraction breaks lines where the fonts change. The CJK font
// shares glyphs between ideographs and their radicals, so the compatibility form is compared.
QString squeezed(const QString& text)
{
    QString out = text.normalized(QString::NormalizationForm_KC);
    out.remove(QRegularExpression(QStringLiteral("\\s+")));
    return out;
}

// The text of each page of a PDF file, squeezed.
QStringList pdfPages(const QString& file)
{
    QProcess p;
    p.start("pdftotext", {"-enc", "UTF-8", file, "-"});
    // The result of the wait is not examined: if the program cannot start, the output is empty,
    // the list ends up empty and the page count assertion in the test fails.
    p.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    // pdftotext ends a page with a form feed, so three pages split into four pieces; the blank
    // last piece is dropped to keep one entry per page.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    for (QString& page : pages)
        page = squeezed(page);
    return pages;
}

} // namespace

class GridPrintTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be checked again here.
        if (IsSkipped() || HasFatalFailure())
            return;
        QList<QVariantMap> rows;
        // Padding makes text order equal number order, C0000 to C0149, which is how the test knows
        // the first and last row. The values add up to 100.25 * 11175 = 1120293.75, and fifteen
        // rows carry the flag.
        for (int i = 0; i < 150; ++i)
            rows.append({{"F_code", QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0'))},
                {"F_name", QStringLiteral("资产%1").arg(i)}, {"F_OriginValue", 100.25 * i},
                {"F_delFlag", i % 10 == 0 ? 1 : 0}});
        ASSERT_TRUE(InsertAssets(t.dm(), rows));
        GridColumn value {"F_OriginValue", "原值"};
        value.displayFormat = QStringLiteral("￥,0.00");
        value.footerKind = FooterKind::Sum;
        grid.setColumns({{"F_code", "编码"}, {"F_name", "名称"}, value});
        grid.setRowColorHook([](const DataGridRow& r) -> std::optional<DataGridRowColors> {
            if (r.value("F_delFlag").toInt() == 1)
                return DataGrid::alertColors();
            return std::nullopt;
        });
        ASSERT_TRUE(grid.open(t.dm(), RowQuery {"select * from t_assets", {}, "F_ID", {{"F_code"}}}));
    }

    ScriptedHost host;
    DataGrid grid;
    QTemporaryDir dir;
};

TEST_P(GridPrintTest, EveryPageCarriesHeaderFooterAndPageNumberTheFirstTheTitle)
{
    const QString title = QStringLiteral("资产明细列表");
    const QString header = DateRangeText({}, false, {}, false);
    const QDate day(2012, 3, 1);
    for (const int fit : {0, 1}) {
        SCOPED_TRACE(fit);
        GridPrint job(&grid, title, fit, "date", header);
        // A fixed day keeps the expected text independent of when the test runs.
        job.setPrintDate(day);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("grid%1.pdf").arg(fit)));
        printer.setPageSize(QPageSize(QPageSize::A4));
        const int pages = job.render(&printer);
        // With a single page the checks for repeated headings and a title on the first page alone
        // would prove nothing.
        ASSERT_GT(pages, 1) << "150 rows need more than one page";

        const QStringList text = pdfPages(printer.outputFileName());
        ASSERT_EQ(text.size(), pages);
        // Expected texts need squeezing too, because the normal form turns the full-width colon
        // into a plain one.
        const QString printed = squeezed(QStringLiteral("打印日期：") + DateText::ReportText(day));
        for (int i = 0; i < pages; ++i) {
            EXPECT_TRUE(text[i].contains(printed)) << i;
            EXPECT_TRUE(text[i].contains(squeezed(header))) << i;
            EXPECT_TRUE(text[i].contains(QStringLiteral("编码"))) << "headings repeat on page " << i;
            // "页" comes back as a radical no normal form maps back, so the numbers are checked.
            EXPECT_TRUE(text[i].contains(QStringLiteral("第%1").arg(i + 1))) << i;
            EXPECT_TRUE(text[i].contains(QStringLiteral("共%1").arg(pages))) << i;
            EXPECT_EQ(text[i].contains(title), i == 0) << i;
        }
        EXPECT_TRUE(text.back().contains(squeezed(grid.footerText(2)))) << "the sum ends the table";
        EXPECT_TRUE(text.front().contains(QStringLiteral("C0000资产0")));
        EXPECT_TRUE(text.back().contains(QStringLiteral("资产149")));
    }
    EXPECT_EQ(GridPrint(&grid, title, 7, {}, {}).fit(), 1) << "another value keeps the previous fit";
}

QX_INSTANTIATE_ENGINES(GridPrintTest);
