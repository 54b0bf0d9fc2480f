/*
 * Prints grids filled from a database and checks the result at two levels: the laid-out pages of
 * the ReportDocument and the text pdftotext reads back from the exported PDF. Two fixtures insert
 * assets, set the columns and open the grid; a GridPrint job then turns the grid into a layout,
 * the layout into a document and the document into a file. The page checks and the export must get
 * the same layout object, otherwise they would judge different pages.
 */
#include "GridPrint.h"
#include "DataGrid.h"
#include "DateRangeText.h"
#include "DateText.h"
#include "GridTestData.h"
#include "ReportDocument.h"
#include "ScriptedHost.h"
#include "TestDb.h"
#include "TextMeasure.h"

#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Text compared without blanks: the extraction breaks lines where the fonts change. The CJK font
// shares glyphs between ideographs and their radicals, so the compatibility form is compared.
QString squeezed(const QString& text)
{
    // Form KC also folds full-width signs: "￥" becomes "¥" and "（" becomes "(". An expected text
    // holding such signs has to pass through here too, or it would not match the page.
    QString out = text.normalized(QString::NormalizationForm_KC);
    out.remove(QRegularExpression(QStringLiteral("\\s+")));
    return out;
}

// The text of each page of a PDF file, squeezed.
QStringList pdfPages(const QString& file)
{
    QProcess p;
    // pdftotext has to be on the path. If it cannot start, the output is empty and the function
    // returns an empty list without reporting an error of its own.
    p.start("pdftotext", {"-enc", "UTF-8", file, "-"});
    p.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    // pdftotext ends a page with a form feed, the last one included, so the split leaves an empty
    // piece at the end. Left in, it would make the page count one too high.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    for (QString& page : pages)
        page = squeezed(page);
    return pages;
}

// The words of a PDF laid out as on paper, one line each as pdftotext -layout gives them.
QStringList pdfLines(const QString& file)
{
    QProcess p;
    p.start("pdftotext", {"-layout", "-enc", "UTF-8", file, "-"});
    p.waitForFinished(60000);
    // The blanks stay in, unlike in pdfPages, because the caller splits the lines at them to get
    // separate words.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC).split('\n');
}

// Exports the layout and returns the number of pages, taken from the last progress call. A failed
// export is recorded with its error text and gives 0, which is why callers assert on the count
// before they read the file.
int exportPdf(GridPrint& job, const GridPrintTemplate::Result& layout, const QString& path)
{
    std::unique_ptr<ReportDocument> doc = job.document(layout);
    QString error;
    int pages = 0;
    const bool ok = doc->exportTo(
        ReportDocument::Format::Pdf, path,
        [&pages](int done, int) {
            pages = done;
            return true;
        },
        &error);
    EXPECT_TRUE(ok) << error.toStdString();
    return ok ? pages : 0;
}

} // namespace

class GridPrintTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base ends just the base's own SetUp, so it has to be
        // asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        QList<QVariantMap> rows;
        // Row 7 becomes C0007, 资产7, 701.75 and flag 0; rows 0, 10, 20 and so on get flag 1. Zero
        // padding makes the text order of the codes the order of the numbers, so C0000 comes first
        // and row 149 last.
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

TEST_P(GridPrintTest, RowsPrintInTheColoursTheGridShowsThem)
{
    GridPrint job(&grid, QStringLiteral("资产明细列表"), 0, "date", {});
    std::unique_ptr<ReportDocument> doc = job.document(job.layout());
    const std::optional<ReportPage> page = doc->page(0);
    ASSERT_TRUE(page);
    // Keyed by the printed text: a text occurring twice would keep its last colour, so the checks
    // use codes and names that are unique in the list.
    QHash<QString, QColor> colours;
    for (const PageItem& it : page->items)
        if (it.kind == PageItem::Kind::Text)
            colours.insert(it.text(), it.color);
    ASSERT_TRUE(colours.contains("C0000") && colours.contains("C0001"));
    EXPECT_EQ(colours.value("C0000"), QColor(Qt::red)) << "a disposed asset, as on screen";
    EXPECT_EQ(colours.value("资产0"), QColor(Qt::red));
    EXPECT_EQ(colours.value("C0001"), QColor(Qt::black));
}

TEST_P(GridPrintTest, EveryPageCarriesHeaderFooterAndPageNumberTheFirstTheTitle)
{
    const QString title = QStringLiteral("资产明细列表");
    const QString header = DateRangeText({}, false, {}, false);
    const QDate day(2012, 3, 1);
    // The run with 1 has to come last, as that is the fit the job at the end of the test is
    // expected to take over.
    for (const int fit : {0, 1}) {
        SCOPED_TRACE(fit);
        GridPrint job(&grid, title, fit, "date", header);
        job.setPrintDate(day);
        const QString path = dir.filePath(QStringLiteral("grid%1.pdf").arg(fit));
        const int pages = exportPdf(job, job.layout(), path);
        ASSERT_GT(pages, 1) << "150 rows need more than one page";

        const QStringList text = pdfPages(path);
        ASSERT_EQ(text.size(), pages);
        const QString printed = squeezed(QStringLiteral("打印日期：") + DateText::ReportText(day));
        for (int i = 0; i < pages; ++i) {
            EXPECT_TRUE(text[i].contains(printed)) << i;
            EXPECT_TRUE(text[i].contains(squeezed(header))) << i;
            EXPECT_TRUE(text[i].contains(QStringLiteral("编码"))) << "headings repeat on page " << i;
            // "页" comes back as a radical no normal form maps back, so the numbers are checked.
            EXPECT_TRUE(text[i].contains(QStringLiteral("第%1").arg(i + 1))) << i;
            EXPECT_TRUE(text[i].contains(QStringLiteral("共%1").arg(pages))) << i;
            // Compares two truth values, so it demands the title on page 0 and equally demands its
            // absence on later pages.
            EXPECT_EQ(text[i].contains(title), i == 0) << i;
        }
        // Column 2 is F_OriginValue. Its sum is 100.25 * (0 + 1 + ... + 149) = 100.25 * 11175 =
        // 1,120,293.75.
        EXPECT_TRUE(text.back().contains(squeezed(grid.footerText(2)))) << "the sum ends the table";
        EXPECT_TRUE(text.front().contains(QStringLiteral("C0000资产0")));
        EXPECT_TRUE(text.back().contains(QStringLiteral("资产149")));
    }
    // This new job is given 7 and reports the 1 from the loop, so the last fit outlives the job
    // that used it.
    EXPECT_EQ(GridPrint(&grid, title, 7, {}, {}).fit(), 1) << "another value keeps the previous fit";
}

QX_INSTANTIATE_ENGINES(GridPrintTest);

// A wide list on A4: long codes, seven-figure money, dates and Chinese text in many columns, the
// way the asset lists show them. Every value must come back whole from the PDF.
class GridPrintFitTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QList<QVariantMap> rows;
        // Codes run from ZC000001 to ZC000040. Row 7 carries the one large amount, which lifts the
        // column's sum to 26000 * 39 + 773 + 829397 = 1,844,170, wider than any single value.
        for (int i = 0; i < 40; ++i)
            rows.append({{"F_code", QStringLiteral("ZC%1").arg(i + 1, 6, 10, QLatin1Char('0'))},
                {"F_name", i % 3 ? QStringLiteral("台式计算机%1").arg(i) : QStringLiteral("激光打印机")},
                {"F_type", QStringLiteral("电子设备")},
                {"F_spec", QStringLiteral("ThinkCentre-M%1").arg(4500 + i)},
                {"F_factory", QStringLiteral("联想（北京）有限公司")},
                {"F_useDept", QStringLiteral("财务部")}, {"F_user", QStringLiteral("张三")},
                {"F_Address", QStringLiteral("行政楼三层东侧")},
                {"F_OriginValue", i == 7 ? 829397.0 : 26000.0 + i}, {"F_EndValue", 1300.5}, {"F_amount", 1},
                {"F_buyDate", QDate(2012, 3, 1).addDays(i)}, {"F_begDate", QDate(2012, 4, 1).addDays(i)},
                {"F_Method", QStringLiteral("平均年限法")},
                {"F_memo1", QStringLiteral("随机附带键盘鼠标各一套，保修三年")}});
        ASSERT_TRUE(InsertAssets(t.dm(), rows));
        auto money = [](const char* field, const char* caption, bool sum) {
            GridColumn c {field, caption};
            c.displayFormat = QStringLiteral("￥,0.00");
            if (sum)
                c.footerKind = FooterKind::Sum;
            c.width = 60; // narrower on screen than the sum needs
            return c;
        };
        QList<GridColumn> columns {{"F_code", "资产编码", 50}, {"F_name", "资产名称", 90},
            {"F_type", "类别", 60}, {"F_spec", "规格型号", 70}, {"F_factory", "生产厂家", 90},
            {"F_useDept", "使用部门", 60}, {"F_user", "使用人", 50}, {"F_Address", "存放地点", 80},
            money("F_OriginValue", "原值", true), money("F_EndValue", "净残值", false),
            {"F_amount", "数量", 40}, {"F_buyDate", "购入日期", 60}, {"F_begDate", "启用日期", 60},
            {"F_Method", "折旧方法", 60}, {"F_memo1", "备注", 120}};
        grid.setColumns(columns);
        ASSERT_TRUE(grid.open(t.dm(), RowQuery {"select * from t_assets", {}, "F_ID", {{"F_code"}}}));
        const int value = grid.columnIndex("F_OriginValue");
        // Confirms that grid row 7 is the inserted row 7 and that the display format is applied,
        // before other checks build on the grid's texts.
        ASSERT_EQ(grid.text(7, value), QStringLiteral("￥829,397.00"));
        total = grid.footerText(value);
        ASSERT_FALSE(total.isEmpty());
    }

    // Each figure of the list (codes, money, dates) as one word of the PDF's lines: found whole,
    // never cut and never broken over two lines; the text as its cells' lines.
    void expectEveryValueWhole(const QString& path, GridPrint& job, const GridPrintTemplate::Result& layout)
    {
        // A figure cut off or broken over two lines would come out as shorter pieces, none equal
        // to the cell's text. Being a set, it shows that a value occurs, not how often;
        // expectFiguresFitTheirCells does the counting.
        QSet<QString> words;
        for (const QString& line : pdfLines(path))
            for (const QString& w : line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
                words.insert(w);
        for (const char* field :
            {"F_code", "F_OriginValue", "F_EndValue", "F_buyDate", "F_begDate", "F_spec"}) {
            const int column = grid.columnIndex(field);
            for (int r = 0; r < grid.rowCount(); ++r) {
                const QString cell = grid.text(r, column).normalized(QString::NormalizationForm_KC);
                EXPECT_TRUE(words.contains(cell)) << field << " row " << r << ": " << cell.toStdString();
            }
        }
        EXPECT_TRUE(words.contains(total.normalized(QString::NormalizationForm_KC))) << total.toStdString();
        // Text wraps in its cell: each of the cell's lines is found as printed.
        const QString all = pdfPages(path).join(QString());
        // Repeated texts collapse: 26 numbered names, one shared printer name, one factory and one
        // memo make 29 entries.
        QSet<QString> texts;
        for (int r = 0; r < grid.rowCount(); ++r)
            for (const char* field : {"F_name", "F_factory", "F_memo1"})
                texts.insert(grid.text(r, grid.columnIndex(field)));
        // The PDF text does not tell where a cell was wrapped, so the layout is turned into pages
        // again and the lines are taken from the items. Joining them without a separator gives
        // back the cell's text because these texts hold no blanks.
        std::unique_ptr<ReportDocument> doc = job.document(layout);
        QSet<QString> laid;
        for (int i = 0; std::optional<ReportPage> page = doc->page(i); ++i)
            for (const PageItem& it : page->items)
                if (it.kind == PageItem::Kind::Text && texts.contains(it.lines.join(QString()))) {
                    laid.insert(it.lines.join(QString()));
                    for (const QString& line : it.lines)
                        EXPECT_TRUE(all.contains(squeezed(line))) << line.toStdString();
                }
        // laid can hold nothing that is not in texts, so equality means none was missed; without
        // it a text absent from the pages would go unchecked.
        EXPECT_EQ(laid, texts);
    }

    // The same on the laid-out pages: each figure one line of its own cell, as wide as its box
    // at most (what is wider is cut off where the painter clips the cell).
    void expectFiguresFitTheirCells(GridPrint& job, const GridPrintTemplate::Result& layout)
    {
        // Equal figures add up: the end value is wanted 40 times, and 2012-04-01 to 2012-04-09
        // twice, since the purchase dates run into the start dates there.
        QMap<QString, int> wanted; // figure text -> times it is printed
        for (const char* field :
            {"F_code", "F_OriginValue", "F_EndValue", "F_buyDate", "F_begDate", "F_spec"})
            for (int r = 0; r < grid.rowCount(); ++r)
                ++wanted[grid.text(r, grid.columnIndex(field))];
        ++wanted[total];
        std::unique_ptr<ReportDocument> doc = job.document(layout);
        TextMeasure measure;
        QMap<QString, int> found;
        for (int i = 0; std::optional<ReportPage> page = doc->page(i); ++i) {
            for (const PageItem& it : page->items) {
                if (it.kind != PageItem::Kind::Text)
                    continue;
                // Joined first, so that a figure broken over lines is still recognised and fails
                // the line check below instead of just going missing.
                const QString joined = it.lines.join(QString());
                if (!wanted.contains(joined))
                    continue;
                ++found[joined];
                EXPECT_EQ(it.lines.size(), 1) << joined.toStdString() << " broken over lines";
                EXPECT_LE(measure.width(joined, it.font), it.rect.width() - 2 * PageItem::PadX)
                    << joined.toStdString() << " wider than its cell";
                EXPECT_GE(it.font.pointSize, GridPrintTemplate::Floor) << joined.toStdString();
            }
        }
        // Runs over what is wanted, so a figure that did not appear counts as 0 and fails.
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
            EXPECT_EQ(found.value(it.key()), it.value()) << it.key().toStdString();
    }

    ScriptedHost host;
    DataGrid grid;
    QString total;
    QTemporaryDir dir;
};

TEST_P(GridPrintFitTest, ManyColumnsOnA4KeepEveryFigureWhole)
{
    GridPrint job(&grid, QStringLiteral("资产明细查询"), 0, "date", {});
    const GridPrintTemplate::Result chosen = job.layout();
    EXPECT_TRUE(chosen.fits) << chosen.problem.toStdString();
    EXPECT_TRUE(chosen.report.landscape) << "fifteen columns need the paper on its side";
    EXPECT_GE(chosen.pointSize, GridPrintTemplate::Floor);
    const QString path = dir.filePath("wide.pdf");
    expectFiguresFitTheirCells(job, chosen);
    ASSERT_GT(exportPdf(job, chosen, path), 0);
    expectEveryValueWhole(path, job, chosen);

    // Upright A4 as the operator's page setup asks: smaller type and wrapped text, every figure
    // still whole, or a plain "does not fit".
    const GridPrintTemplate::Result upright
        = job.layout(GridPrint::defaultPaper(), GridPrintTemplate::Orientation::AsGiven);
    EXPECT_FALSE(upright.report.landscape);
    // Both outcomes are accepted, but a layout that claims to fit has to pass the same checks as
    // the chosen one, and one that does not has to give a reason.
    if (upright.fits) {
        expectFiguresFitTheirCells(job, upright);
        const QString portrait = dir.filePath("upright.pdf");
        ASSERT_GT(exportPdf(job, upright, portrait), 0);
        expectEveryValueWhole(portrait, job, upright);
    } else {
        EXPECT_FALSE(upright.problem.isEmpty());
    }
}

TEST_P(GridPrintFitTest, AFewColumnsStayUprightAtTheBaseSize)
{
    // Leaves five columns: the first four and F_OriginValue, which stays because its sum is looked
    // for in the PDF. The job is built afterwards, so it sees the reduced grid.
    for (int c = 0; c < grid.columnCount(); ++c)
        grid.setColumnVisible(c, c < 4 || grid.column(c).field == QLatin1String("F_OriginValue"));
    GridPrint job(&grid, QStringLiteral("资产明细查询"), 0, "date", {});
    const GridPrintTemplate::Result r = job.layout();
    EXPECT_TRUE(r.fits);
    EXPECT_FALSE(r.report.landscape);
    EXPECT_EQ(r.pointSize, GridPrintTemplate::BaseSize);
    const QString path = dir.filePath("narrow.pdf");
    ASSERT_GT(exportPdf(job, r, path), 0);
    EXPECT_TRUE(pdfPages(path).join(QString()).contains(squeezed(total)));
}

QX_INSTANTIATE_ENGINES(GridPrintFitTest);
