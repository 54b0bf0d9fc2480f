/*
 * Exports small reports to PDF, XLSX, CSV, text, HTML and PNG, then reads the files back by means
 * independent of the exporter: command-line tools for PDF, libzip and an XML reader for XLSX,
 * plain reads and QImage for the rest. A template of bands is joined to a VectorSource under the
 * name its fields use, and exportTo lays out and writes the pages. The source is handed over by
 * pointer, so it has to outlive the document. Tests that run pdftotext, pdffonts or pdfinfo fail
 * where these tools are not on the path.
 */
#include "ImageRenderer.h"
#include "ReportBuild.h"
#include "VectorSource.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

// Reads one member of a zip archive. An archive that does not open or a missing part gives an
// empty array, which SheetCells turns into a sheet without cells.
QByteArray ZipPart(const QString& file, const char* part)
{
    QByteArray out;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return out;
    zip_stat_t st;
    if (zip_stat(archive, part, 0, &st) == 0)
        if (zip_file_t* f = zip_fopen(archive, part, 0)) {
            out.resize(qsizetype(st.size));
            // Cut to the bytes really read; zip_fread returns -1 on failure, which becomes an
            // empty array.
            out.resize(qsizetype(qMax<zip_int64_t>(0, zip_fread(f, out.data(), st.size))));
            zip_fclose(f);
        }
    zip_close(archive);
    return out;
}

// Cells of the first sheet by reference, shared strings resolved.
QMap<QString, QString> SheetCells(const QString& file)
{
    // A cell of type s holds an index into this list. The index fits as long as each shared string
    // is a single t element, since every t adds an entry.
    QStringList strings;
    QXmlStreamReader shared(ZipPart(file, "xl/sharedStrings.xml"));
    while (!shared.atEnd())
        if (shared.readNext() == QXmlStreamReader::StartElement && shared.name() == u"t")
            strings.append(shared.readElementText());
    QMap<QString, QString> cells;
    QXmlStreamReader sheet(ZipPart(file, "xl/worksheets/sheet1.xml"));
    QString ref;
    bool isShared = false;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == u"c") {
            // Kept until the v element inside this cell is reached. A cell without a value
            // therefore gets no entry in the map.
            ref = sheet.attributes().value("r").toString();
            isShared = sheet.attributes().value("t") == u"s";
        } else if (sheet.isStartElement() && sheet.name() == u"v") {
            const QString v = sheet.readElementText();
            // Numbers stay as the raw text of the file, without the display format; an index out
            // of range gives an empty string.
            cells[ref] = isShared ? strings.value(v.toInt()) : v;
        }
    }
    return cells;
}

QString ReadText(const QString& path)
{
    // Opened without text mode, so carriage returns survive for comparison, while fromUtf8 drops a
    // leading byte order mark.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Title, column heading, one row per asset with its price, page number and count at the foot.
class ExportTest : public ::testing::Test
{
protected:
    // The semicolon in the second name is also the CSV separator, so this row makes that export
    // quote a field.
    ExportTest()
        : src({QStringLiteral("name"), QStringLiteral("price")},
            {{QStringLiteral("笔记本电脑"), 4999.5}, {QStringLiteral("打印机;彩色"), 1200.0}})
    {
        t.bands = {MakeBand(ReportBand::Kind::ReportTitle, 100,
                       {TextAt(0, 0, 1500, 100, QStringLiteral("[sCurKHname]资产清单"))}),
            MakeBand(ReportBand::Kind::ColumnHeader, 60,
                {TextAt(0, 0, 600, 60, QStringLiteral("名称")),
                    TextAt(800, 0, 400, 60, QStringLiteral("原值"))}),
            MakeBand(ReportBand::Kind::MasterData, 60,
                {TextAt(0, 0, 600, 60, QStringLiteral("[frxDM.name]")),
                    TextAt(800, 0, 400, 60, QStringLiteral("[frxDM.price]"))},
                QStringLiteral("frxDM")),
            MakeBand(ReportBand::Kind::PageFooter, 60,
                {TextAt(0, 0, 900, 60, QStringLiteral("第[Page]页 共[TotalPages]页"))})};
        // Band 2 is the master data and element 1 its price: 4999.5 prints as ￥4,999.50.
        t.bands[2].elements[1].format = QStringLiteral("￥,0.00");
        doc = std::make_unique<ReportDocument>(t);
        doc->setSource(QStringLiteral("frxDM"), &src);
        // An unknown name gives an invalid QVariant. The footer's Page and TotalPages get no value
        // here; the document supplies them.
        doc->setVariables([](const QString& name) {
            return name == QLatin1String("sCurKHname") ? QVariant(QStringLiteral("某某公司")) : QVariant();
        });
    }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // The document is declared last and so destroyed first, while the source it points to still
    // exists.
    QTemporaryDir dir;
    ReportTemplate t;
    VectorSource src;
    std::unique_ptr<ReportDocument> doc;
};

} // namespace

TEST_F(ExportTest, PdfKeepsTheChineseTextReadable)
{
    QString error;
    ASSERT_TRUE(doc->exportTo(ReportDocument::Format::Pdf, path("out.pdf"), {}, &error))
        << error.toStdString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path("out.pdf"), QStringLiteral("-")});
    // False also when the tool cannot be started, so a machine without pdftotext fails here.
    ASSERT_TRUE(p.waitForFinished(30000));
    // pdftotext reads a few ideographs of this font as their look-alike radicals (色 as U+2F8A,
    // 页 as U+2EDA): compatibility folding undoes the first kind only, so the page line is
    // checked by its digits.
    const QString text
        = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(text.contains(QStringLiteral("某某公司资产清单"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("笔记本电脑"))) << text.toStdString();
    // The same folding turns the full-width ￥ of the format into ¥.
    EXPECT_TRUE(text.contains(QStringLiteral("¥4,999.50"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("打印机;彩色"))) << text.toStdString();
    // The dots stand for 页, in whichever form it was read.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("第1. 共1.")))) << text.toStdString();
    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {path("out.pdf")});
    ASSERT_TRUE(fonts.waitForFinished(30000));
    const QString listed = QString::fromUtf8(fonts.readAllStandardOutput());
    EXPECT_TRUE(listed.contains(QStringLiteral("NotoSansCJK"))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral(" yes "))) << "embedded: " << listed.toStdString();
}

TEST(PdfTextTest, EveryTextReadsBackExactlyAsDrawn)
{
    // Codes of letters and digits (shaped as a Latin run, whose digits the font draws with
    // alternates outside its character map) and ideographs whose glyphs the font shares with a
    // Kangxi radical or a radical supplement form (门 with ⻔, 用 with ⽤, 食 with ⻝, 长 with ⻓):
    // read back without any folding, each must come out as drawn.
    const QStringList values = {QStringLiteral("ZC000001"), QStringLiteral("SN-2024-0815X"),
        QStringLiteral("使用部门：财务部"), QStringLiteral("员工食堂"), QStringLiteral("门卫室 长期借用"),
        QStringLiteral("第1页 共12页 颜色 见"), QStringLiteral("￥829,397.00"), QStringLiteral("A1 B2 c3")};
    QList<QVariantList> rows;
    for (const QString& v : values)
        rows.append({v});
    VectorSource src({QStringLiteral("v")}, rows);
    ReportTemplate t;
    t.bands = {MakeBand(ReportBand::Kind::MasterData, 60,
        {TextAt(0, 0, 1500, 60, QStringLiteral("[frxDM.v]"))}, QStringLiteral("frxDM"))};
    ReportDocument doc(t);
    doc.setSource(QStringLiteral("frxDM"), &src);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("codes.pdf"));
    QString error;
    ASSERT_TRUE(doc.exportTo(ReportDocument::Format::Pdf, pdf, {}, &error)) << error.toStdString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& v : values)
        EXPECT_TRUE(text.contains(v)) << v.toStdString() << " in: " << text.toStdString();
    // U+2E80 to U+2FDF spans the two radical blocks. A glyph mapped back to one of them would look
    // right and still not be found by a search for the ideograph.
    for (const QChar c : text)
        EXPECT_FALSE(c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF)
            << "radical U+" << QString::number(c.unicode(), 16).toStdString();
}

TEST_F(ExportTest, PdfPagesKeepTheTemplatesOrientation)
{
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        t.landscape = landscape;
        // A new document for each orientation, built after the flag is set. No variables are
        // given, since just the page size is read.
        ReportDocument turned(t);
        turned.setSource(QStringLiteral("frxDM"), &src);
        QString error;
        ASSERT_TRUE(turned.exportTo(ReportDocument::Format::Pdf, path("turned.pdf"), {}, &error))
            << error.toStdString();
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path("turned.pdf")});
        ASSERT_TRUE(info.waitForFinished(30000));
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        // A4 in points: 210 mm / 25.4 * 72 is 595, and 297 mm gives 842.
        EXPECT_TRUE(
            text.contains(landscape ? QStringLiteral("842 x 595 pts") : QStringLiteral("595 x 842 pts")))
            << text.toStdString();
    }
}

TEST_F(ExportTest, XlsxCellsHoldTextsAndNumbers)
{
    QString error;
    ASSERT_TRUE(doc->exportTo(ReportDocument::Format::Xlsx, path("out.xlsx"), {}, &error))
        << error.toStdString();
    const QMap<QString, QString> cells = SheetCells(path("out.xlsx"));
    EXPECT_EQ(cells.value("A1"), QStringLiteral("某某公司资产清单"));
    EXPECT_EQ(cells.value("A2"), QStringLiteral("名称"));
    EXPECT_EQ(cells.value("B2"), QStringLiteral("原值"));
    EXPECT_EQ(cells.value("A3"), QStringLiteral("笔记本电脑"));
    // The cell holds the raw number; the display format shows up in the CSV and text exports
    // instead.
    EXPECT_EQ(cells.value("B3"), QStringLiteral("4999.5"));
    EXPECT_EQ(cells.value("B4"), QStringLiteral("1200"));
    EXPECT_EQ(cells.value("A5"), QStringLiteral("第1页 共1页"));
    // Title, two headings, two rows of two and the footer: 1 + 2 + 4 + 1. A larger count would
    // mean stray cells.
    EXPECT_EQ(cells.size(), 8);
}

TEST_F(ExportTest, CsvAndTextLinesFollowTheRows)
{
    QString error;
    ASSERT_TRUE(doc->exportTo(ReportDocument::Format::Csv, path("out.csv"), {}, &error))
        << error.toStdString();
    QFile csv(path("out.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Checked on the raw bytes because ReadText removes the mark.
    EXPECT_TRUE(csv.readAll().startsWith("\xEF\xBB\xBF"));
    // The semicolon separates fields, so the name holding one is quoted, while the comma inside an
    // amount needs no quotes.
    EXPECT_EQ(ReadText(path("out.csv")),
        QStringLiteral(
            "某某公司资产清单\r\n名称;原值\r\n笔记本电脑;￥4,999.50\r\n\"打印机;彩色\";￥1,200.00\r\n"
            "第1页 共1页\r\n"));
    ASSERT_TRUE(doc->exportTo(ReportDocument::Format::Text, path("out.txt"), {}, &error))
        << error.toStdString();
    const QStringList lines = ReadText(path("out.txt")).split(QLatin1Char('\n'));
    // Columns at 2.5 mm a character from the page's edge; Chinese characters are two wide.
    EXPECT_EQ(lines.value(2), QStringLiteral("    笔记本电脑                      ￥4,999.50"));
    // The price column starts at (10 + 80) / 2.5 = 36 characters, so this name, one character
    // wider than the one above, is followed by one space fewer.
    EXPECT_EQ(lines.value(3), QStringLiteral("    打印机;彩色                     ￥1,200.00"));
}

TEST_F(ExportTest, HtmlAndPicturesShowEveryPage)
{
    QString error;
    ASSERT_TRUE(doc->exportTo(ReportDocument::Format::Html, path("out.html"), {}, &error))
        << error.toStdString();
    const QString html = ReadText(path("out.html"));
    EXPECT_TRUE(html.contains(QStringLiteral(">某某公司资产清单<")));
    EXPECT_TRUE(html.contains(QStringLiteral("width:210.0mm;height:297.0mm")));
    ASSERT_TRUE(doc->exportTo(ReportDocument::Format::Png, path("page.png"), {}, &error))
        << error.toStdString();
    QImage page(path("page.png"));
    EXPECT_EQ(page.size(), QSize(1241, 1754)); // A4 at 150 dpi
    // The title's line: 10 mm from the top and the left, 10 mm high (59 to 118 pixels).
    int dark = 0;
    for (int y = 59; y < 118; ++y)
        for (int x = 59; x < 700; ++x)
            dark += page.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(dark, 200) << "the title is drawn";
    // A report of one page uses the given name itself; no file for a second page may appear.
    EXPECT_FALSE(QFile::exists(ImageRenderer::pathOfPage(path("page.png"), 2)));
}

TEST_F(ExportTest, ACancelledExportLeavesNothingBehind)
{
    QFile old(path("keep.pdf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QList<int> seen;
    QString error;
    // The callback is first called while the pages are counted, with a negative count, and returns
    // true. The second call comes with the count known, so it returns false and stops the export
    // at the first page. That is why page 1 is seen twice. The file already under that name must
    // keep its old contents.
    EXPECT_FALSE(doc->exportTo(
        ReportDocument::Format::Pdf, path("keep.pdf"),
        [&](int done, int count) {
            seen.append(done);
            return count < 0;
        },
        &error));
    EXPECT_EQ(seen, QList<int>({1, 1}));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadText(path("keep.pdf")), QStringLiteral("old"));
}

TEST(EmptyReportTest, AnEmptyTemplateHasNoPagesAndWritesNothing)
{
    QTemporaryDir dir;
    // The braces matter: with round ones this line would declare a function, not a document.
    ReportDocument doc {ReportTemplate()};
    EXPECT_EQ(doc.pageCount(), 0);
    EXPECT_FALSE(doc.page(0));
    QString error;
    EXPECT_FALSE(doc.exportTo(ReportDocument::Format::Pdf, dir.filePath("x.pdf"), {}, &error));
    EXPECT_FALSE(QFile::exists(dir.filePath("x.pdf")));
}

TEST(ShrunkExportTest, ASevenDigitValueInANarrowColumnKeepsOneLineInEveryFormat)
{
    // The yearly table's 资产原值: 13.4 mm at 6 pt, too narrow for seven digits at that size.
    ReportElement cell = TextAt(0, 0, 134, 45, QStringLiteral("[frxDM.price]"));
    cell.format = QStringLiteral("￥,0.00");
    cell.font.pointSize = 6;
    cell.alignment = Qt::AlignRight | Qt::AlignVCenter;
    cell.frame = ReportElement::All;
    // Stretching and shrinking are both on; shrinking wins, so the value stays on one line and
    // does not wrap.
    cell.stretch = true;
    cell.shrink = true;
    ReportTemplate t;
    t.bands = {MakeBand(ReportBand::Kind::MasterData, 45, {cell}, QStringLiteral("frxDM"))};
    VectorSource src({QStringLiteral("price")}, {{1234567.0}});
    ReportDocument doc(t);
    doc.setSource(QStringLiteral("frxDM"), &src);
    ASSERT_EQ(doc.pageCount(), 1);
    const PageItem item = doc.page(0)->items.at(0);
    ASSERT_EQ(item.lines, QStringList(QStringLiteral("￥1,234,567.00")));
    // Stops here if the layout did not reduce the font, since the format checks below would then
    // prove little.
    ASSERT_LT(item.font.pointSize, 6);

    QTemporaryDir dir;
    QString error;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(doc.exportTo(ReportDocument::Format::Pdf, pdf, {}, &error)) << error.toStdString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text
        = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(text.contains(QStringLiteral("¥1,234,567.00"))) << text.toStdString();

    const QString html = dir.filePath(QStringLiteral("out.html"));
    ASSERT_TRUE(doc.exportTo(ReportDocument::Format::Html, html, {}, &error)) << error.toStdString();
    // The size is taken from the laid-out item, so the check follows whatever size the layout
    // chose.
    EXPECT_TRUE(ReadText(html).contains(
        QStringLiteral("%1pt").arg(item.font.pointSize) + QStringLiteral(" 'Noto Sans CJK SC';")))
        << "the page draws the reduced size";
    EXPECT_TRUE(ReadText(html).contains(QStringLiteral(">￥1,234,567.00</div>")));

    const QString xlsx = dir.filePath(QStringLiteral("out.xlsx"));
    ASSERT_TRUE(doc.exportTo(ReportDocument::Format::Xlsx, xlsx, {}, &error)) << error.toStdString();
    // The sheet holds the whole number, untouched by the narrow column.
    EXPECT_EQ(SheetCells(xlsx).value("A1"), QStringLiteral("1234567"));
}

TEST(WrappedExportTest, SpreadsheetsAndCsvHoldTheValueNotThePrintedLines)
{
    // Narrow cells break "双倍余额递减法" and "台式机 联想" over lines on paper.
    ReportElement method = TextAt(0, 0, 150, 50, QStringLiteral("[frxDM.method]"));
    method.wordWrap = true;
    method.stretch = true;
    ReportElement name = TextAt(200, 0, 120, 50, QStringLiteral("[frxDM.name]"));
    name.wordWrap = true;
    name.stretch = true;
    ReportTemplate t;
    t.bands = {MakeBand(ReportBand::Kind::MasterData, 50, {method, name}, QStringLiteral("frxDM"))};
    VectorSource src({QStringLiteral("method"), QStringLiteral("name")},
        {{QStringLiteral("双倍余额递减法"), QStringLiteral("台式机 联想")}});
    ReportDocument doc(t);
    doc.setSource(QStringLiteral("frxDM"), &src);
    ASSERT_EQ(doc.pageCount(), 1);
    // If nothing wrapped in the layout, the checks on the files could not tell a value from its
    // printed lines.
    ASSERT_GT(doc.page(0)->items.at(0).lines.size(), 1) << "the cell wraps on paper";
    ASSERT_GT(doc.page(0)->items.at(1).lines.size(), 1) << "the cell wraps on paper";
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(doc.exportTo(ReportDocument::Format::Csv, dir.filePath("out.csv"), {}, &error));
    // The field is the value itself, with its own space kept and no line break where the paper has
    // one.
    EXPECT_EQ(ReadText(dir.filePath("out.csv")), QStringLiteral("双倍余额递减法;台式机 联想\r\n"));
    ASSERT_TRUE(doc.exportTo(ReportDocument::Format::Xlsx, dir.filePath("out.xlsx"), {}, &error));
    const QMap<QString, QString> cells = SheetCells(dir.filePath("out.xlsx"));
    EXPECT_EQ(cells.value("A1"), QStringLiteral("双倍余额递减法"));
    EXPECT_EQ(cells.value("B1"), QStringLiteral("台式机 联想"));
}
