/*
 * Exercises the report preview as window, exporter and printer, reached through PreviewReport,
 * through GridReportRunner or built directly. Windows opened by the code itself are handed to
 * lambdas queued in a ScriptedHost, which also collects the messages shown. Many expected values
 * rest on one list of 90 rows that fills four pages; its layout is written out above
 * ListTemplate(), and a change there moves the page numbers in the tests. Pages are counted
 * lazily, so a test that needs the total calls countPages() or goes to the end first. Page indexes
 * start at 0, the texts shown to the user at 1.
 */
#include "DataGrid.h"
#include "GridPrint.h"
#include "GridReportRunner.h"
#include "GridTestData.h"
#include "ReportBuild.h"
#include "ReportJob.h"
#include "ReportPageView.h"
#include "ScriptedHost.h"
#include "TemplateXml.h"
#include "TestDb.h"
#include "TfrmReportDesigner.h"
#include "TfrmReportPreview.h"
#include "VectorSource.h"

#include <QFile>
#include <QPrintDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// There is no `code` among the fields although ListTemplate() prints one; the test for a missing
// field depends on it.
const QStringList Fields = {QStringLiteral("dept"), QStringLiteral("name")};

// Assets of three departments, n to each, "资产1".. in order.
QList<QVariantList> Assets(int perDept)
{
    QList<QVariantList> rows;
    // Runs on through the departments and is not reset: with 30 each, 财务部 has 1 to 30, 仓库 31 to 60
    // and 车间 61 to 90.
    int n = 0;
    for (const char* dept : {"财务部", "仓库", "车间"})
        for (int i = 0; i < perDept; ++i)
            rows.append({QString::fromUtf8(dept), QStringLiteral("资产%1").arg(++n)});
    return rows;
}

// A header per department and a 10 mm row per asset (its code is not a field of the rows): 27
// bands to an A4 page, a department going on over a page break heading the next page again.
// Page 1: 财务部, 资产1..26; page 2: 财务部（续）, 资产27..30, 仓库, 资产31..51; page 3: 仓库（续）,
// 资产52..60, 车间, 资产61..76; page 4: 车间（续）, 资产77..90.
ReportTemplate ListTemplate()
{
    // An A4 page has 2970 - 200 = 2770 units between its margins, room for 27 bands of 100. Page 1
    // is a heading and 26 rows. Page 2 is 1 + 4 + 1 + 21, page 3 is 1 + 9 + 1 + 16, and page 4
    // takes the last 14 rows under a repeated heading.
    ReportTemplate t;
    t.name = QStringLiteral("资产列表");
    ReportBand dept = MakeBand(
        ReportBand::Kind::GroupHeader, 100, {TextAt(0, 0, 1500, 100, QStringLiteral("部门：[frxDM.dept]"))});
    // A new group starts where this value changes, so the rows have to arrive with each department
    // in one run, as Assets() delivers them.
    dept.condition = QStringLiteral("frxDM.dept");
    t.bands = {dept,
        MakeBand(ReportBand::Kind::MasterData, 100,
            {TextAt(0, 0, 800, 100, QStringLiteral("[frxDM.name]")),
                TextAt(800, 0, 800, 100, QStringLiteral("[frxDM.code]"))},
            QStringLiteral("frxDM"))};
    return t;
}

// The texts of the page the window shows, empty ones left out.
QStringList ShownLines(const TfrmReportPreview& form)
{
    // The page is an optional and is empty when the report has none; the result is then an empty
    // list.
    QStringList lines = form.view()->page() ? PageLines(*form.view()->page()) : QStringList();
    // The column of the missing field prints an empty text in every row. With those removed, entry
    // 0 is the heading and entry 1 the first asset, which the tests count on.
    lines.removeAll(QString());
    return lines;
}

class ReportPreviewTest : public ::testing::Test
{
protected:
    ReportJob job(const QString& name, DataSource* rows)
    {
        ReportJob j;
        j.templateName = name;
        j.folder = dir.path();
        // A null pointer leaves the job without the source frxDM, which is a different case from a
        // source that has no rows; one test tries both.
        if (rows)
            j.sources.insert(QStringLiteral("frxDM"), rows);
        return j;
    }
    void write(const QString& name, const ReportTemplate& t)
    {
        QString error;
        ASSERT_TRUE(TemplateXml::write(t, TemplateXml::pathFor(dir.path(), name), &error))
            << error.toStdString();
    }
    // The preview PreviewReport or DesignReport opens, looked at by check; false when none opened.
    std::function<int(QObject*)> look(std::function<void(TfrmReportPreview&)> check)
    {
        // The check is captured by value because the host keeps the function after look() has
        // returned. The count shows the test whether the window was opened at all.
        return [this, check](QObject* dialog) {
            auto* form = qobject_cast<TfrmReportPreview*>(dialog);
            EXPECT_NE(form, nullptr);
            if (form)
                check(*form);
            ++opened;
            return 0;
        };
    }

    QTemporaryDir dir;
    ScriptedHost host;
    VectorSource rows {Fields, Assets(30)};
    int opened = 0;
};

} // namespace

TEST_F(ReportPreviewTest, AMissingTemplateShowsAPreviewWithoutPages)
{
    host.dialogs << look([](TfrmReportPreview& form) {
        EXPECT_TRUE(form.document().isEmpty());
        // -1 stands for no current page. The moves and the search further down must leave it so,
        // instead of running to an index that does not exist.
        EXPECT_EQ(form.currentPage(), -1);
        EXPECT_FALSE(form.view()->page().has_value());
        EXPECT_DOUBLE_EQ(form.zoom(), 1.0);
        form.lastPage();
        form.nextPage();
        // Without pages the search just returns false; the check for messages at the end shows
        // that it raises no box either.
        EXPECT_FALSE(form.findNext(QStringLiteral("资产")));
        EXPECT_EQ(form.currentPage(), -1);
    });
    PreviewReport(nullptr, job(QStringLiteral("frNoSuchReport"), &rows));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(host.messages.isEmpty()) << host.texts().join('\n').toStdString();
}

TEST_F(ReportPreviewTest, APreviewWithoutRowsOpensNothingButTheDesignStillDoes)
{
    write(QStringLiteral("frList"), ListTemplate());
    VectorSource none(Fields, {});
    // Queued only to catch a window that should not open. It stays unused, and `opened` remains 0.
    host.dialogs << look([](TfrmReportPreview&) {});
    PreviewReport(nullptr, job(QStringLiteral("frList"), &none));
    PreviewReport(nullptr, job(QStringLiteral("frList"), nullptr));
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(host.messages.isEmpty());

    // The design asks no rows: the designer opens on the template.
    host.dialogs.clear();
    host.dialogs << [this](QObject* dialog) {
        auto* form = qobject_cast<TfrmReportDesigner*>(dialog);
        EXPECT_NE(form, nullptr);
        if (form)
            EXPECT_EQ(form->editor().report().bands.size(), ListTemplate().bands.size());
        ++opened;
        return 0;
    };
    // Uses the same empty source that kept the preview closed, so the difference lies in the call
    // and not in the data.
    DesignReport(nullptr, job(QStringLiteral("frList"), &none));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(host.messages.isEmpty()) << host.texts().join('\n').toStdString();
}

TEST_F(ReportPreviewTest, ADamagedOrForeignTemplateOpensNothingAndNamesTheFile)
{
    // The names serve as file names as well. The first file is a real template broken off after
    // 200 bytes, the second is well-formed XML that is not one of these templates.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"truncated", TemplateXml::toBytes(ListTemplate()).left(200)},
        {"foreign", QByteArray("<?xml version=\"1.0\"?><TfrxReport Version=\"4.0\"/>")},
        {"binary", QByteArray("\x00\x01\x02PK\x03\x04", 10)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        host.messages.clear();
        const QString path = TemplateXml::pathFor(dir.path(), QString::fromLatin1(name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // Assigned, not appended: the entry of the previous pass was not used and would otherwise
        // still be waiting.
        host.dialogs = {look([](TfrmReportPreview&) {})};
        PreviewReport(nullptr, job(QString::fromLatin1(name), &rows));
        DesignReport(nullptr, job(QString::fromLatin1(name), &rows));
        EXPECT_EQ(opened, 0);
        // One message from the preview and one from the designer.
        ASSERT_EQ(host.messages.size(), 2);
        for (const auto& [text, kind] : host.messages) {
            EXPECT_EQ(kind, MessError);
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path))) << text.toStdString();
        }
        QFile again(path);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        // Neither call may rewrite a file it could not read, so the bytes are compared with those
        // written above.
        EXPECT_EQ(again.readAll(), bytes) << "the file is left as it was";
    }
}

TEST_F(ReportPreviewTest, AFieldTheSourceLacksIsReportedOnceInTheStatusLine)
{
    write(QStringLiteral("frList"), ListTemplate());
    host.dialogs << look([](TfrmReportPreview& form) {
        // Goes through the whole report, so the missing field is met in all 90 rows and must still
        // be named once.
        form.countPages();
        EXPECT_EQ(form.statusText().count(QStringLiteral("没有字段 code")), 1)
            << form.statusText().toStdString();
    });
    PreviewReport(nullptr, job(QStringLiteral("frList"), &rows));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(host.messages.isEmpty()) << "no box per field";
}

TEST_F(ReportPreviewTest, PageKeysTurnThePagesAndEndCountsThem)
{
    TfrmReportPreview form(ListTemplate(), job(QStringLiteral("frList"), &rows), dir.path());
    QWidget* view = form.view();
    EXPECT_EQ(form.currentPage(), 0);
    // The gap between the two spaces is where the total goes once it is known.
    EXPECT_EQ(form.pageText(), QStringLiteral("第 1 页 / 共  页")) << "the count is not known yet";
    struct Step
    {
        Qt::Key key;
        int page;
    };
    // End has to find the last page first and lands on index 3. Page Down there and Page Up on the
    // first page stay where they are.
    const std::vector<Step> steps = {{Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_PageUp, 1},
        {Qt::Key_End, 3}, {Qt::Key_PageDown, 3}, {Qt::Key_Home, 0}, {Qt::Key_PageUp, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(QTest::toString(QKeySequence(s.key)));
        QTest::keyClick(view, s.key);
        EXPECT_EQ(form.currentPage(), s.page);
    }
    // Back on the first page the total is still shown, because End has counted the pages.
    EXPECT_EQ(form.pageText(), QStringLiteral("第 1 页 / 共 4 页"));
    EXPECT_EQ(ShownLines(form).value(1), QStringLiteral("资产1"));
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(ShownLines(form).last(), QStringLiteral("资产90"));
}

TEST_F(ReportPreviewTest, FindShowsTheNextPageWithTheTextAndSaysWhenNoneIsLeft)
{
    TfrmReportPreview form(ListTemplate(), job(QStringLiteral("frList"), &rows), dir.path());
    // 资产40 is among rows 31 to 51 on the second page, so the index is 1.
    ASSERT_TRUE(form.findNext(QStringLiteral("资产40")));
    EXPECT_EQ(form.currentPage(), 1);
    // The view offers only a rectangle, so the item with the same rectangle is looked up to learn
    // which text was marked.
    const QRect box = form.view()->highlight();
    ASSERT_FALSE(box.isEmpty());
    const auto& items = form.view()->page()->items;
    const auto hit
        = std::find_if(items.begin(), items.end(), [&](const PageItem& it) { return it.rect == box; });
    ASSERT_NE(hit, items.end());
    EXPECT_EQ(hit->text(), QStringLiteral("资产40"));
    EXPECT_TRUE(host.messages.isEmpty());

    // Again: the next one; past the last the search goes on from the first page.
    ASSERT_TRUE(form.findNext(QStringLiteral("仓库")));
    // This heading stands above 资产40 on the same page and is found all the same: a new text is
    // looked for from the top of the page shown. Repeating the same text moves past the last hit.
    EXPECT_EQ(form.currentPage(), 1);
    ASSERT_TRUE(form.findNext(QStringLiteral("仓库"))) << "its heading again, continued";
    EXPECT_EQ(form.currentPage(), 2);
    ASSERT_TRUE(form.findNext(QStringLiteral("仓库"))) << "round the end to the first one";
    EXPECT_EQ(form.currentPage(), 1);
    // The last page holds only 车间, so the search for 财务部 has to go round the end to succeed.
    form.lastPage();
    ASSERT_TRUE(form.findNext(QStringLiteral("财务部"))) << "from the last page on to the first";
    EXPECT_EQ(form.currentPage(), 0);
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_FALSE(form.findNext(QStringLiteral("办公室")));
    EXPECT_EQ(host.texts(), QStringList(QStringLiteral("未找到“办公室”。")));
    // A search without a result also removes the mark of the one before.
    EXPECT_TRUE(form.view()->highlight().isEmpty());
}

TEST_F(ReportPreviewTest, PageSetupFitsTheReportToTheNewPaperOrSaysItCannot)
{
    // Ten columns across a landscape A4 page, 9 point type.
    ReportTemplate t;
    t.landscape = true;
    QList<ReportElement> cells;
    // Ten columns of 277 make 2770, the full width of a landscape A4 page between its margins.
    for (int i = 0; i < 10; ++i) {
        ReportElement e = TextAt(i * 277, 0, 277, 60, QStringLiteral("[frxDM.name]"));
        e.font.pointSize = 9;
        cells.append(e);
    }
    t.bands = {MakeBand(ReportBand::Kind::MasterData, 60, cells, QStringLiteral("frxDM"))};
    TfrmReportPreview form(t, job(QStringLiteral("frWide"), &rows), dir.path());
    const QPageLayout upright(
        QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    ASSERT_TRUE(form.setPageLayout(upright));
    // Upright, 1900 units remain for the 2770, a factor of about 0.69, which brings 9 point type
    // to about 6.2. That is just above the limit of 6, so this paper is accepted.
    const ReportTemplate& fitted = form.report();
    EXPECT_FALSE(fitted.landscape);
    for (const ReportElement& e : fitted.bands[0].elements) {
        // QRect::right() is the left edge plus the width minus 1, so adding 1 gives the true edge
        // of the column.
        EXPECT_LE(e.geometry.right() + 1, fitted.bodyWidth()) << "every column on the paper";
        EXPECT_GE(e.font.pointSize, 6.0);
    }
    const QStringList lines = ShownLines(form);
    // The list is compared by whole entries, so 资产10 and the like do not count; ten means that
    // each column printed the first row.
    EXPECT_EQ(lines.count(QStringLiteral("资产1")), 10);

    // On A6 the type would have to go under 6 points: said, and the paper stays.
    const QPageLayout tiny(
        QPageSize(QPageSize::A6), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    // A6 leaves 1050 - 200 = 850 units, which would need type of less than 3 points.
    EXPECT_FALSE(form.setPageLayout(tiny));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.texts()[0].contains(QStringLiteral("6 磅"))) << host.texts()[0].toStdString();
    // Still the upright A4 accepted before, so a refused change leaves no half-applied paper
    // behind.
    EXPECT_EQ(form.report().pageWidth, 2100);
    EXPECT_FALSE(form.report().landscape);
}

TEST_F(ReportPreviewTest, TheOutlineListsTheGroupHeadersWithTheirPages)
{
    TfrmReportPreview form(ListTemplate(), job(QStringLiteral("frList"), &rows), dir.path());
    // The outline can list the later departments only after the rest of the report has been laid
    // out.
    form.countPages();
    QTreeWidget* tree = form.outline();
    QStringList got;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = tree->topLevelItem(i);
        // The item's data holds the page index from 0, hence the 1 added for the text.
        got << QStringLiteral("%1@%2").arg(it->text(0)).arg(it->data(0, Qt::UserRole).toInt() + 1);
    }
    // Pages 2 to 4 begin with a repeated heading, yet there are only three entries: a department
    // is listed where it starts and not where it continues.
    EXPECT_EQ(got,
        QStringList({QStringLiteral("部门：财务部@1"), QStringLiteral("部门：仓库@2"),
            QStringLiteral("部门：车间@3")}));
    // The signal is emitted by hand in place of a mouse click on the third entry.
    form.outline()->itemClicked(tree->topLevelItem(2), 0);
    EXPECT_EQ(form.currentPage(), 2);
}

TEST_F(ReportPreviewTest, ExportWritesTheChosenFormatAndNamesTheFile)
{
    TfrmReportPreview form(ListTemplate(), job(QStringLiteral("frList"), &rows), dir.path());
    const QString base = dir.filePath(QStringLiteral("资产列表"));
    // Stands for the name typed into the file dialog, given without an extension.
    host.inputs << base;
    form.exportAs(ReportDocument::Format::Csv);
    QFile csv(base + QStringLiteral(".csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << "the extension of the chosen format is added";
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(0), QStringLiteral("部门：财务部"));
    // The semicolon separates the columns. It stands at the end because the missing field leaves
    // the second cell empty.
    EXPECT_EQ(lines.value(1), QStringLiteral("资产1;"));
    EXPECT_EQ(host.texts(),
        QStringList(QStringLiteral("报表已导出到文件 %1").arg(QDir::toNativeSeparators(csv.fileName()))));

    // A folder that is not there: the reason, and no file.
    host.messages.clear();
    const QString bad = dir.filePath(QStringLiteral("无此目录/out.pdf"));
    // exportTo() takes its path as an argument, so no input has to be queued as it was for
    // exportAs().
    EXPECT_FALSE(form.exportTo(ReportDocument::Format::Pdf, bad));
    ASSERT_EQ(host.messages.size(), 1);
    // The failure is the error titled 错误, as for the grids' export.
    EXPECT_EQ(host.messages[0].second, MessSystemError);
    EXPECT_TRUE(host.messages[0].first.startsWith(QStringLiteral("报表导出失败：")))
        << host.texts()[0].toStdString();
    EXPECT_FALSE(QFile::exists(bad));
    // The pages shown afterwards are still the report's.
    form.nextPage();
    EXPECT_EQ(ShownLines(form).value(0), QStringLiteral("部门：财务部（续）"));
    EXPECT_EQ(ShownLines(form).value(1), QStringLiteral("资产27"));
}

TEST_F(ReportPreviewTest, PrintingWritesThePagesOfTheChosenRange)
{
    TfrmReportPreview form(ListTemplate(), job(QStringLiteral("frList"), &rows), dir.path());
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    host.dialogs << [&](QObject* dialog) {
        auto* print = qobject_cast<QPrintDialog*>(dialog);
        EXPECT_NE(print, nullptr);
        if (!print)
            return 0;
        // The real printer is turned into a PDF file before the dialog is accepted, so that the
        // pages can be read back.
        QPrinter* printer = print->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setPrintRange(QPrinter::PageRange);
        // The range counts from 1 and includes both ends: pages 2 and 3, which carry 资产27 to 资产76.
        printer->setFromTo(2, 3);
        // 1 is QDialog::Accepted; the 0 returned above for a wrong dialog would cancel the
        // printing.
        return 1;
    };
    form.print();
    QProcess p;
    // Needs the pdftotext program on the machine that runs the tests; without it the wait below
    // fails.
    p.start("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(60000));
    // Text taken from a PDF can contain compatibility forms of Chinese characters. Normalising
    // folds them into the usual ones, so that the comparisons hold.
    const QString text
        = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // pdftotext ends each page with a form feed, so their number is the number of pages.
    EXPECT_EQ(text.count(QLatin1Char('\f')), 2) << "two pages";
    EXPECT_TRUE(text.contains(QStringLiteral("资产27")));
    EXPECT_TRUE(text.contains(QStringLiteral("资产76")));
    // The last row of page 1 and the first of page 4, the nearest neighbours of the range on both
    // sides.
    EXPECT_FALSE(text.contains(QStringLiteral("资产26")));
    EXPECT_FALSE(text.contains(QStringLiteral("资产77")));
}

TEST_F(ReportPreviewTest, ZoomStartsAtTheRealSizeAndStepsBothWays)
{
    TfrmReportPreview form(ListTemplate(), job(QStringLiteral("frList"), &rows), dir.path());
    // The fitted zooms at the end depend on the size of the window, so it is fixed.
    form.resize(1000, 700);
    EXPECT_DOUBLE_EQ(form.zoom(), 1.0);
    form.zoomBy(1);
    EXPECT_DOUBLE_EQ(form.zoom(), 1.25);
    // From 1.25 two steps down lead over 1.0 to 0.75, so one step is a quarter in either
    // direction.
    form.zoomBy(-1);
    form.zoomBy(-1);
    EXPECT_DOUBLE_EQ(form.zoom(), 0.75);
    form.wholePage();
    EXPECT_LT(form.zoom(), 0.75);
    form.fitWidth();
    // The window is wider than it is tall and the page the other way round, so fitting the width
    // gives the larger zoom.
    EXPECT_GT(form.zoom(), form.view()->wholePageZoom());
}

// The list forms' runner feeds the grid's rows in the grid's order, every field of the statement.
class GridReportRunnerTest : public DbTest
{
};

TEST_P(GridReportRunnerTest, TheReportReadsTheGridsRowsInItsOrder)
{
    ASSERT_TRUE(InsertAssets(t.dm(),
        {{{"F_code", "A1"}, {"F_name", QStringLiteral("桌")}, {"F_spec", QStringLiteral("甲")}},
            {{"F_code", "A2"}, {"F_name", QStringLiteral("椅")}, {"F_spec", QStringLiteral("乙")}},
            {{"F_code", "A3"}, {"F_name", QStringLiteral("柜")}, {"F_spec", QStringLiteral("丙")}}}));
    QTemporaryDir folder;
    ReportTemplate report;
    // F_spec is not a column of the grid, only of its statement.
    report.bands = {MakeBand(ReportBand::Kind::MasterData, 100,
        {TextAt(0, 0, 1500, 100, QStringLiteral("[frxDM.F_code] [frxDM.F_name] [frxDM.F_spec] [memoDate]"))},
        QStringLiteral("frxDM"))};
    QString error;
    ASSERT_TRUE(
        TemplateXml::write(report, TemplateXml::pathFor(folder.path(), QStringLiteral("frGrid")), &error));
    DataGrid grid;
    grid.setColumns({{"F_code", "编码"}, {"F_name", "名称"}});
    // Selecting every column puts F_spec into the rows although the grid does not show it.
    ASSERT_TRUE(grid.open(t.dm(), QStringLiteral("select * from t_assets")));
    // The flag means descending, which is why A3 comes first in the expected lines. Rows taken in
    // the order of insertion would fail the test.
    grid.sortBy({{"F_code", true}});

    ScriptedHost host;
    QStringList lines;
    // The lines are copied out while the window exists. If none opens, the list stays empty and
    // the comparison below fails, so no counter is needed.
    host.dialogs << [&](QObject* dialog) {
        if (auto* form = qobject_cast<TfrmReportPreview*>(dialog))
            lines = ShownLines(*form);
        return 0;
    };
    const QString period = QStringLiteral("统计日期：自 启用系统 至 记帐最后一天");
    // Only memoDate has a value; any other name gets an invalid QVariant, which stands for
    // unknown.
    auto variables = [&](const QString& name) { return name == "memoDate" ? QVariant(period) : QVariant(); };
    GridReportRunner runner(folder.path());
    runner.preview(QStringLiteral("frGrid"), &grid, variables);
    EXPECT_EQ(lines,
        QStringList({QStringLiteral("A3 柜 丙 %1").arg(period), QStringLiteral("A2 椅 乙 %1").arg(period),
            QStringLiteral("A1 桌 甲 %1").arg(period)}));
    EXPECT_TRUE(host.messages.isEmpty()) << host.texts().join('\n').toStdString();
}

TEST_P(GridReportRunnerTest, TheGridPrintOpensInTheReportPreviewAndRefitsToNewPaper)
{
    QList<QVariantMap> assets;
    for (int i = 0; i < 30; ++i)
        assets.append({{"F_code", QStringLiteral("ZC%1").arg(i + 1, 6, 10, QLatin1Char('0'))},
            {"F_name", QStringLiteral("台式计算机")}, {"F_spec", QStringLiteral("ThinkCentre-M4500")},
            {"F_factory", QStringLiteral("联想（北京）有限公司")},
            {"F_Address", QStringLiteral("行政楼三层东侧")}, {"F_OriginValue", 829397.0},
            {"F_EndValue", 1300.5}, {"F_buyDate", QDate(2012, 3, 1)}, {"F_begDate", QDate(2012, 4, 1)},
            {"F_memo1", QStringLiteral("随机附带键盘鼠标各一套")}});
    ASSERT_TRUE(InsertAssets(t.dm(), assets));
    // The bar splits the title: 资产价值 is the heading shared with the next column, 原值 the column's
    // own.
    GridColumn value {"F_OriginValue", "资产价值|原值", 60};
    value.displayFormat = QStringLiteral("￥,0.00");
    value.footerKind = FooterKind::Sum;
    GridColumn end {"F_EndValue", "资产价值|净残值", 60};
    end.displayFormat = QStringLiteral("￥,0.00");
    DataGrid grid;
    // Thirteen columns in all. The last three have no values in the rows inserted above, but they
    // still need their width on the paper.
    grid.setColumns({{"F_code", "资产编码", 50}, {"F_name", "资产名称", 90}, {"F_spec", "规格型号", 70},
        {"F_factory", "生产厂家", 90}, {"F_Address", "存放地点", 80}, value, end,
        {"F_buyDate", "购入日期", 60}, {"F_begDate", "启用日期", 60}, {"F_memo1", "备注", 120},
        {"F_type", "类别", 60}, {"F_useDept", "使用部门", 60}, {"F_user", "使用人", 50}});
    ASSERT_TRUE(grid.open(t.dm(), QStringLiteral("select * from t_assets")));

    ScriptedHost host;
    // The checks run only inside the lambda, so this flag proves at the end that a preview was
    // opened.
    bool shown = false;
    host.dialogs << [&](QObject* dialog) {
        auto* form = qobject_cast<TfrmReportPreview*>(dialog);
        EXPECT_NE(form, nullptr);
        if (!form)
            return 0;
        shown = true;
        EXPECT_TRUE(form->report().landscape) << "thirteen columns: the paper on its side";
        // Whole entries are compared: the amount has to appear as the grid formats it, with
        // currency sign and thousands separators, and not as the bare number.
        const QStringList lines = ShownLines(*form);
        EXPECT_TRUE(lines.contains(QStringLiteral("资产价值"))) << "the group heading over its columns";
        EXPECT_TRUE(lines.contains(QStringLiteral("ZC000001")));
        EXPECT_TRUE(lines.contains(QStringLiteral("￥829,397.00")));
        // Upright: fitted again, every column still on the paper.
        const QPageLayout upright(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
            QPageLayout::Millimeter);
        EXPECT_TRUE(form->setPageLayout(upright));
        EXPECT_FALSE(form->report().landscape);
        for (const ReportBand& b : form->report().bands)
            for (const ReportElement& e : b.elements)
                EXPECT_LE(e.geometry.right() + 1, form->report().bodyWidth());
        EXPECT_TRUE(ShownLines(*form).contains(QStringLiteral("￥829,397.00")));
        // A6 upright holds thirteen columns at no legible size: said, and nothing is dropped.
        const QPageLayout tiny(QPageSize(QPageSize::A6), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
            QPageLayout::Millimeter);
        EXPECT_FALSE(form->setPageLayout(tiny));
        // The upright A4 from the step before is still in place after the refusal.
        EXPECT_EQ(form->report().pageWidth, 2100);
        EXPECT_EQ(host.messages.size(), 1u);
        return 0;
    };
    GridReportRunner runner;
    GridPrint job(&grid, QStringLiteral("资产明细查询"), 0, QStringLiteral("date"), {});
    runner.printGrid(job);
    EXPECT_TRUE(shown);
}

// Supplies the parameters for the two TEST_P bodies above; GoogleTest runs none of them without an
// instantiation.
QX_INSTANTIATE_ENGINES(GridReportRunnerTest);

TEST_F(ReportPreviewTest, ThePageOnScreenShowsThePageCountOnceItIsCounted)
{
    ReportTemplate t = ListTemplate();
    // The footer takes the room of one band, which leaves 26 to a page. The report still needs
    // four pages: rows 1 to 25, 26 to 49, 50 to 73 and 74 to 90.
    t.bands.append(MakeBand(ReportBand::Kind::PageFooter, 100,
        {TextAt(0, 0, 1500, 100, QStringLiteral("第 [Page] 页 共 [TotalPages] 页"))}));
    TfrmReportPreview form(t, job(QStringLiteral("frList"), &rows), dir.path());
    EXPECT_EQ(ShownLines(form).last(), QStringLiteral("第 1 页 共  页")) << "not counted yet";
    // The page is not turned, so the text can only change if the view renews the page it is
    // already showing.
    form.countPages();
    EXPECT_EQ(ShownLines(form).last(), QStringLiteral("第 1 页 共 4 页"));
}

TEST_F(ReportPreviewTest, NamedTextsAreShownAsGivenAndMissingObjectsAreSkipped)
{
    ReportTemplate t;
    // The old content must not appear, since a named text replaces all of it.
    ReportElement date = TextAt(0, 0, 1500, 100, QStringLiteral("old"));
    date.name = QStringLiteral("memBGDate");
    ReportElement reason = TextAt(0, 100, 1500, 100, QString());
    reason.name = QStringLiteral("memBGmem");
    ReportElement company = TextAt(0, 200, 1500, 100, QStringLiteral("单位：[sCurKHname]"));
    t.bands = {MakeBand(ReportBand::Kind::ReportTitle, 300, {date, reason, company})};
    write(QStringLiteral("frVoucher"), t);

    ReportJob j = job(QStringLiteral("frVoucher"), nullptr);
    // Without this the preview would not open, as the job has no source of rows.
    j.requireRows = false;
    j.variables = [](const QString& name) {
        return name == QLatin1String("sCurKHname") ? QVariant(QStringLiteral("某公司")) : QVariant();
    };
    // Brackets in an operator's text are printed, not evaluated; the template has no memBGuser.
    j.texts = {{QStringLiteral("memBGDate"), QStringLiteral("2024-03-15")},
        {QStringLiteral("memBGmem"), QStringLiteral("[Page] 调岗")},
        {QStringLiteral("memBGuser"), QStringLiteral("张三")}};
    host.dialogs << look([](TfrmReportPreview& form) {
        // The list is compared as a whole, so the entry for the absent memBGuser must leave no
        // trace in it.
        EXPECT_EQ(ShownLines(form),
            QStringList({QStringLiteral("2024-03-15"), QStringLiteral("[Page] 调岗"),
                QStringLiteral("单位：某公司")}));
    });
    PreviewReport(nullptr, j);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(host.messages.isEmpty());
}
