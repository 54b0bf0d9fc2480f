#include "DataGrid.h"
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

const QStringList Fields = {QStringLiteral("dept"), QStringLiteral("name")};

// Assets of three departments, n to each, "资产1".. in order.
QList<QVariantList> Assets(int perDept)
{
    QList<QVariantList> rows;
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
    ReportTemplate t;
    t.name = QStringLiteral("资产列表");
    ReportBand dept = MakeBand(
        ReportBand::Kind::GroupHeader, 100, {TextAt(0, 0, 1500, 100, QStringLiteral("部门：[frxDM.dept]"))});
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
    QStringList lines = form.view()->page() ? PageLines(*form.view()->page()) : QStringList();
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
        EXPECT_EQ(form.currentPage(), -1);
        EXPECT_FALSE(form.view()->page().has_value());
        EXPECT_DOUBLE_EQ(form.zoom(), 1.0);
        form.lastPage();
        form.nextPage();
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
    DesignReport(nullptr, job(QStringLiteral("frList"), &none));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(host.messages.isEmpty()) << host.texts().join('\n').toStdString();
}

TEST_F(ReportPreviewTest, ADamagedOrForeignTemplateOpensNothingAndNamesTheFile)
{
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
        host.dialogs = {look([](TfrmReportPreview&) {})};
        PreviewReport(nullptr, job(QString::fromLatin1(name), &rows));
        DesignReport(nullptr, job(QString::fromLatin1(name), &rows));
        EXPECT_EQ(opened, 0);
        ASSERT_EQ(host.messages.size(), 2);
        for (const auto& [text, kind] : host.messages) {
            EXPECT_EQ(kind, MessError);
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path))) << text.toStdString();
        }
        QFile again(path);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(again.readAll(), bytes) << "the file is left as it was";
    }
}

TEST_F(ReportPreviewTest, AFieldTheSourceLacksIsReportedOnceInTheStatusLine)
{
    write(QStringLiteral("frList"), ListTemplate());
    host.dialogs << look([](TfrmReportPreview& form) {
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
    EXPECT_EQ(form.pageText(), QStringLiteral("第 1 页 / 共  页")) << "the count is not known yet";
    struct Step
    {
        Qt::Key key;
        int page;
    };
    const std::vector<Step> steps = {{Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_PageUp, 1},
        {Qt::Key_End, 3}, {Qt::Key_PageDown, 3}, {Qt::Key_Home, 0}, {Qt::Key_PageUp, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(QTest::toString(QKeySequence(s.key)));
        QTest::keyClick(view, s.key);
        EXPECT_EQ(form.currentPage(), s.page);
    }
    EXPECT_EQ(form.pageText(), QStringLiteral("第 1 页 / 共 4 页"));
    EXPECT_EQ(ShownLines(form).value(1), QStringLiteral("资产1"));
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(ShownLines(form).last(), QStringLiteral("资产90"));
}

TEST_F(ReportPreviewTest, FindShowsTheNextPageWithTheTextAndSaysWhenNoneIsLeft)
{
    TfrmReportPreview form(ListTemplate(), job(QStringLiteral("frList"), &rows), dir.path());
    ASSERT_TRUE(form.findNext(QStringLiteral("资产40")));
    EXPECT_EQ(form.currentPage(), 1);
    const QRect box = form.view()->highlight();
    ASSERT_FALSE(box.isEmpty());
    const auto& items = form.view()->page()->items;
    const auto hit
        = std::find_if(items.begin(), items.end(), [&](const PageItem& it) { return it.rect == box; });
    ASSERT_NE(hit, items.end());
    EXPECT_EQ(hit->text(), QStringLiteral("资产40"));
    EXPECT_TRUE(host.messages.isEmpty());

    // Again: the next one, then none left after the last.
    ASSERT_TRUE(form.findNext(QStringLiteral("仓库")));
    EXPECT_EQ(form.currentPage(), 1);
    ASSERT_TRUE(form.findNext(QStringLiteral("仓库"))) << "its heading again, continued";
    EXPECT_EQ(form.currentPage(), 2);
    EXPECT_FALSE(form.findNext(QStringLiteral("仓库")));
    EXPECT_EQ(host.texts(), QStringList(QStringLiteral("未找到“仓库”。")));
    EXPECT_TRUE(form.view()->highlight().isEmpty());
}

TEST_F(ReportPreviewTest, TheOutlineListsTheGroupHeadersWithTheirPages)
{
    TfrmReportPreview form(ListTemplate(), job(QStringLiteral("frList"), &rows), dir.path());
    form.countPages();
    QTreeWidget* tree = form.outline();
    QStringList got;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = tree->topLevelItem(i);
        got << QStringLiteral("%1@%2").arg(it->text(0)).arg(it->data(0, Qt::UserRole).toInt() + 1);
    }
    EXPECT_EQ(got,
        QStringList({QStringLiteral("部门：财务部@1"), QStringLiteral("部门：仓库@2"),
            QStringLiteral("部门：车间@3")}));
    form.outline()->itemClicked(tree->topLevelItem(2), 0);
    EXPECT_EQ(form.currentPage(), 2);
}

TEST_F(ReportPreviewTest, ExportWritesTheChosenFormatAndNamesTheFile)
{
    TfrmReportPreview form(ListTemplate(), job(QStringLiteral("frList"), &rows), dir.path());
    const QString base = dir.filePath(QStringLiteral("资产列表"));
    host.inputs << base;
    form.exportAs(ReportDocument::Format::Csv);
    QFile csv(base + QStringLiteral(".csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << "the extension of the chosen format is added";
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(0), QStringLiteral("部门：财务部"));
    EXPECT_EQ(lines.value(1), QStringLiteral("资产1;"));
    EXPECT_EQ(host.texts(),
        QStringList(QStringLiteral("报表已导出到文件 %1").arg(QDir::toNativeSeparators(csv.fileName()))));

    // A folder that is not there: the reason, and no file.
    host.messages.clear();
    const QString bad = dir.filePath(QStringLiteral("无此目录/out.pdf"));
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
        QPrinter* printer = print->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setPrintRange(QPrinter::PageRange);
        printer->setFromTo(2, 3);
        return 1;
    };
    form.print();
    QProcess p;
    p.start("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text
        = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    EXPECT_EQ(text.count(QLatin1Char('\f')), 2) << "two pages";
    EXPECT_TRUE(text.contains(QStringLiteral("资产27")));
    EXPECT_TRUE(text.contains(QStringLiteral("资产76")));
    EXPECT_FALSE(text.contains(QStringLiteral("资产26")));
    EXPECT_FALSE(text.contains(QStringLiteral("资产77")));
}

TEST_F(ReportPreviewTest, ZoomStartsAtTheRealSizeAndStepsBothWays)
{
    TfrmReportPreview form(ListTemplate(), job(QStringLiteral("frList"), &rows), dir.path());
    form.resize(1000, 700);
    EXPECT_DOUBLE_EQ(form.zoom(), 1.0);
    form.zoomBy(1);
    EXPECT_DOUBLE_EQ(form.zoom(), 1.25);
    form.zoomBy(-1);
    form.zoomBy(-1);
    EXPECT_DOUBLE_EQ(form.zoom(), 0.75);
    form.wholePage();
    EXPECT_LT(form.zoom(), 0.75);
    form.fitWidth();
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
    ASSERT_TRUE(grid.open(t.dm(), QStringLiteral("select * from t_assets")));
    grid.sortBy({{"F_code", true}});

    ScriptedHost host;
    QStringList lines;
    host.dialogs << [&](QObject* dialog) {
        if (auto* form = qobject_cast<TfrmReportPreview*>(dialog))
            lines = ShownLines(*form);
        return 0;
    };
    const QString period = QStringLiteral("统计日期：自 启用系统 至 记帐最后一天");
    auto variables = [&](const QString& name) { return name == "memoDate" ? QVariant(period) : QVariant(); };
    GridReportRunner runner(folder.path());
    runner.preview(QStringLiteral("frGrid"), &grid, variables);
    EXPECT_EQ(lines,
        QStringList({QStringLiteral("A3 柜 丙 %1").arg(period), QStringLiteral("A2 椅 乙 %1").arg(period),
            QStringLiteral("A1 桌 甲 %1").arg(period)}));
    EXPECT_TRUE(host.messages.isEmpty()) << host.texts().join('\n').toStdString();
}

QX_INSTANTIATE_ENGINES(GridReportRunnerTest);

TEST_F(ReportPreviewTest, ThePageOnScreenShowsThePageCountOnceItIsCounted)
{
    ReportTemplate t = ListTemplate();
    t.bands.append(MakeBand(ReportBand::Kind::PageFooter, 100,
        {TextAt(0, 0, 1500, 100, QStringLiteral("第 [Page] 页 共 [TotalPages] 页"))}));
    TfrmReportPreview form(t, job(QStringLiteral("frList"), &rows), dir.path());
    EXPECT_EQ(ShownLines(form).last(), QStringLiteral("第 1 页 共  页")) << "not counted yet";
    form.countPages();
    EXPECT_EQ(ShownLines(form).last(), QStringLiteral("第 1 页 共 4 页"));
}

TEST_F(ReportPreviewTest, NamedTextsAreShownAsGivenAndMissingObjectsAreSkipped)
{
    ReportTemplate t;
    ReportElement date = TextAt(0, 0, 1500, 100, QStringLiteral("old"));
    date.name = QStringLiteral("memBGDate");
    ReportElement reason = TextAt(0, 100, 1500, 100, QString());
    reason.name = QStringLiteral("memBGmem");
    ReportElement company = TextAt(0, 200, 1500, 100, QStringLiteral("单位：[sCurKHname]"));
    t.bands = {MakeBand(ReportBand::Kind::ReportTitle, 300, {date, reason, company})};
    write(QStringLiteral("frVoucher"), t);

    ReportJob j = job(QStringLiteral("frVoucher"), nullptr);
    j.requireRows = false;
    j.variables = [](const QString& name) {
        return name == QLatin1String("sCurKHname") ? QVariant(QStringLiteral("某公司")) : QVariant();
    };
    // Brackets in an operator's text are printed, not evaluated; the template has no memBGuser.
    j.texts = {{QStringLiteral("memBGDate"), QStringLiteral("2024-03-15")},
        {QStringLiteral("memBGmem"), QStringLiteral("[Page] 调岗")},
        {QStringLiteral("memBGuser"), QStringLiteral("张三")}};
    host.dialogs << look([](TfrmReportPreview& form) {
        EXPECT_EQ(ShownLines(form),
            QStringList({QStringLiteral("2024-03-15"), QStringLiteral("[Page] 调岗"),
                QStringLiteral("单位：某公司")}));
    });
    PreviewReport(nullptr, j);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(host.messages.isEmpty());
}
