/*
 * Tests the shipped report templates at three depths: the files themselves, the pages laid out
 * from them, and the drawn or exported result. File checks compare names, bytes and objects with
 * what the program expects. Layout checks load a template, bind rows to it as frxDM, from a
 * VectorSource in memory or from SQL queries over the fixture's small register, and then look at
 * the page items. Label and chart checks also paint, scanning the image with zbar or reading a PDF
 * back as text. Sources are handed over by pointer, so they have to live as long as the document
 * reading them.
 */
#include "AssetListQuery.h"
#include "GridPrintTemplate.h"
#include "OperState.h"
#include "PagePainter.h"
#include "ReportBuild.h"
#include "SqlQuerySource.h"
#include "TemplateXml.h"
#include "TestDb.h"
#include "TextMeasure.h"
#include "VectorSource.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <zbar.h>

namespace {

// QX_TEMPLATE_DIR has to be a string literal set by the build, since QStringLiteral takes nothing
// else. The path is fixed at compile time, and a directory that does not exist shows up as an
// empty file list, not as an error.
QString templateDir()
{
    return QStringLiteral(QX_TEMPLATE_DIR);
}

// Uses EXPECT and not ASSERT because gtest's ASSERT macros return without a value and do not
// compile in a function that returns one. After a failed read the caller still gets a template, in
// whatever state the reader left it, so later failures in the same test may only follow from this
// one.
ReportTemplate loadShipped(const QString& name)
{
    ReportTemplate t;
    QString error;
    QStringList notes;
    EXPECT_TRUE(TemplateXml::read(TemplateXml::pathFor(templateDir(), name), &t, &error, &notes))
        << error.toStdString();
    // A template that reads but leaves notes fails as well, so a shipped file may hold nothing
    // that the reader remarks on.
    EXPECT_TRUE(notes.isEmpty()) << notes.join('\n').toStdString();
    return t;
}

} // namespace

// The comparison works both ways: a template missing from the directory fails, and so does one
// added there without its name being added to the list here.
TEST(ShippedTemplates, EveryReportOfTheProgramHasItsTemplate)
{
    QStringList names;
    // Four characters are the length of ".qxr", so "frAssetBq.qxr" becomes "frAssetBq".
    for (const QString& file : QDir(templateDir()).entryList({"*.qxr"}, QDir::Files))
        names.append(file.chopped(4));
    QStringList expected = {"frAssetBq", "frAssetList", "frAssetDeptList", "frAssetCard", "frAssetTypeList",
        "frAssetXD", "frAssetDetailTj", "frAssetZJtj", "frAssetNDzjtj", "frAssetPJdetail", "frAssetWDdetail",
        "frStatFx", "frcltstatcx", "frAwokeFx", "frAssetDeltj", "frAssetDel", "frAssetBGman", "frAssetBGman1",
        "frAssetBG", "frAssetBGcxtj", "frAssetJYman", "frAssetJYman1", "frAssetJY", "frAssetWXman",
        "frAssetWXman1", "frAssetWX", "frAssetwxcxtj", "frAssetJYcxtj", "frSPdetailTj", "frStocktakeDiff",
        "frStocktakePlaceLabel", "frStocktakeSheet"};
    // Both lists need the same order before they are compared. QDir ignores case when it sorts by
    // default, while QStringList::sort does not: there frcltstatcx comes after frStatFx, because a
    // small c follows a capital S.
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);
}

// Reading a template and writing it again must give back the very same bytes. A change to the
// reader or the writer that drops, reorders or reformats anything in a shipped file shows up here.
TEST(ShippedTemplates, EachLoadsCleanlyAndSavesToTheSameBytes)
{
    const QStringList files = QDir(templateDir()).entryList({"*.qxr"}, QDir::Files);
    // Without files the loop below would check nothing and the test would pass.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        QFile f(QDir(templateDir()).filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        ReportTemplate t;
        QString error;
        QStringList notes;
        ASSERT_TRUE(TemplateXml::fromBytes(bytes, &t, &error, &notes)) << error.toStdString();
        EXPECT_TRUE(notes.isEmpty()) << notes.join('\n').toStdString();
        // The name stored inside the template has to match the file it lies in, or a copied file
        // would still carry the name of its source.
        EXPECT_EQ(t.name + ".qxr", file);
        EXPECT_EQ(TemplateXml::toBytes(t), bytes);
    }
}

namespace {

// Goes by the bands present: one DetailData band anywhere rules the template out, and otherwise a
// single ColumnHeader band is enough.
bool isList(const ReportTemplate& t)
{
    // A report whose rows come from more than one source (the discrepancy report's totals with
    // their lists) is no list of one row per record.
    for (const ReportBand& b : t.bands)
        if (b.kind == ReportBand::Kind::DetailData)
            return false;
    // This needs a pass of its own, because a column header may stand before a detail band. In one
    // shared loop the header would answer true before the detail band was seen.
    for (const ReportBand& b : t.bands)
        if (b.kind == ReportBand::Kind::ColumnHeader)
            return true;
    return false;
}

// The field a cell prints alone ("[frxDM.F_code]" or "[SUM(frxDM.F_code)]"), or nothing.
QString cellField(const ReportElement& e)
{
    // Anchored at both ends, so the cell must hold the field and nothing else: "编号：[frxDM.F_code]"
    // gives no field. "[frxDM.F_price]" and "[SUM(frxDM.F_price)]" both give F_price, which lets a
    // column and its total share one test value.
    static const QRegularExpression one(QStringLiteral(R"(^\[(?:SUM\()?frxDM\.(\w+)\)?\]$)"));
    const QRegularExpressionMatch m = one.match(e.content);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Numbers, money and dates: what an accountant misreads when it breaks over two lines.
bool isFigure(const ReportElement& e)
{
    const QString field = cellField(e);
    // A format, right alignment or "date" in the field's name marks a figure; one of the three is
    // enough. The alignment is a set of flags, so it is masked and not compared: right combined
    // with bottom still counts.
    return !field.isEmpty()
        && (!e.format.isEmpty() || (e.alignment & Qt::AlignRight)
            || field.contains(QLatin1String("date"), Qt::CaseInsensitive));
}

} // namespace

// Builds a row for each list template out of the template's own cells, lays it out, and checks
// that no figure wraps, overflows its cell or shrinks below the floor. A new list template is
// covered without any change here.
TEST(ShippedTemplates, NoListBreaksANumberOrADateOverTwoLinesEvenAtSevenDigits)
{
    TextMeasure measure;
    for (const QString& file : QDir(templateDir()).entryList({"*.qxr"}, QDir::Files)) {
        const ReportTemplate t = loadShipped(file.chopped(4));
        if (!isList(t))
            continue;
        SCOPED_TRACE(file.toStdString());
        // One row of the widest values a register holds: seven-digit money, a full date.
        QStringList fields;
        // Runs parallel to the field names: a value is appended for each name and in the same
        // order, so the two lists must always grow together.
        QVariantList row;
        for (const ReportBand& b : t.bands)
            for (const ReportElement& e : b.elements) {
                const QString field = cellField(e);
                // A field printed in several cells gets one value, decided by the first cell that
                // prints it. A detail cell and its SUM in a footer thus read the same column.
                if (field.isEmpty() || fields.contains(field))
                    continue;
                fields.append(field);
                // The order of the cases matters: a date field counts as a figure too, so it has
                // to be picked out by name before the number is used for the rest.
                if (!isFigure(e))
                    row.append(QStringLiteral("文本"));
                else if (field.contains(QLatin1String("date"), Qt::CaseInsensitive))
                    row.append(QDate(2026, 11, 10));
                else
                    row.append(1234567.0);
            }
        // A group may break on a field that no cell prints alone, and the row needs that field as
        // well. The part after the first dot is the field name: "frxDM.F_useDept" gives
        // "F_useDept".
        for (const ReportBand& b : t.bands)
            if (!b.condition.isEmpty() && !fields.contains(b.condition.section('.', 1))) {
                fields.append(b.condition.section('.', 1));
                row.append(QStringLiteral("分组"));
            }
        // First the template's own settings are checked: a figure must be allowed to shrink and
        // must not wrap. The layout below then shows that shrinking is enough for the widest
        // values.
        int figures = 0;
        for (const ReportBand& b : t.bands)
            for (const ReportElement& e : b.elements)
                if (isFigure(e)) {
                    ++figures;
                    EXPECT_TRUE(e.shrink && !e.wordWrap) << e.content.toStdString();
                }
        // A list in which no figure was recognised would pass the loop above without a single
        // check.
        EXPECT_GT(figures, 0);

        // Declared before the document, and so destroyed after it, since the document is given
        // only its address.
        VectorSource src(fields, {row});
        ReportDocument doc(t, templateDir());
        doc.setSource(QStringLiteral("frxDM"), &src);
        ASSERT_GE(doc.pageCount(), 1);
        const ReportPage page = *doc.page(0);
        int seen = 0;
        for (const PageItem& it : page.items) {
            // The lines are joined with nothing between them, so a date broken into "2026-" and
            // "11-10" is still recognised and then fails the one-line check, instead of being
            // passed over.
            const QString whole = it.lines.join(QString());
            // Figures are picked out by the value the item carries and dates by their text. An
            // item with neither is left alone.
            if (it.kind != PageItem::Kind::Text
                || !(it.value.isValid() || whole.contains(QLatin1String("2026-11-10"))))
                continue;
            ++seen;
            EXPECT_EQ(it.lines.size(), 1) << it.text().toStdString();
            // The room for text is the cell less the padding on both sides, measured in the font
            // the item ended up with after shrinking.
            EXPECT_LE(measure.width(it.text(), it.font), it.rect.width() - 2 * PageItem::PadX)
                << it.text().toStdString() << " at " << it.font.pointSize << " pt";
            // Shrunk, but still to be read: the grid print's floor.
            EXPECT_GE(it.font.pointSize, GridPrintTemplate::Floor)
                << it.text().toStdString() << " at " << it.font.pointSize << " pt";
        }
        // Makes sure that figures reached the page at all; otherwise the checks in the loop would
        // never have run.
        EXPECT_GT(seen, 0);
        EXPECT_TRUE(doc.notes().isEmpty()) << doc.notes().join('\n').toStdString();
    }
}

namespace {

// The register of a small office: assets in two departments and categories, one with a record of
// every kind and a picture.
class ShippedReportTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip inside DbTest::SetUp only leaves that function. Without this check the inserts
        // below would go on in a test already marked as skipped.
        if (IsSkipped())
            return;
        struct Asset
        {
            const char* code;
            const char* name;
            const char* type;
            const char* dept;
            double value;
        };
        // The order breaks up both groupings: 财务部 comes first and fourth, 01电子设备 first, second and
        // fifth. Reports that group by either rely on the order passed to document(). The values
        // are the source of the subtotals expected further down.
        const Asset assets[] = {
            {"ZC-001", "台式电脑", "01电子设备", "财务部", 5200},
            {"ZC-002", "激光打印机", "01电子设备", "行政部", 1800},
            {"ZC-003", "会议桌", "02办公家具", "行政部", 3000.5},
            {"ZC-004", "文件柜", "02办公家具", "财务部", 950},
            {"ZC-005", "投影仪", "01电子设备", "行政部", 4300},
        };
        // The named value :v fills both the original value and the price, which agree because the
        // amount is 1. The end value is nine tenths of it, so ZC-001 with 5200 gets 4680.
        for (const Asset& a : assets)
            ASSERT_TRUE(t.dm().ExecSql(
                "insert into t_assets (F_code, F_name, F_type, F_useDept, F_user, F_OriginValue, F_EndValue, "
                "F_price, F_amount) values (:c, :n, :t, :d, '张三', :v, :e, :v, 1)",
                {{"c", a.code}, {"n", QString::fromUtf8(a.name)}, {"t", QString::fromUtf8(a.type)},
                    {"d", QString::fromUtf8(a.dept)}, {"v", a.value}, {"e", a.value * 0.9}}));
        // Attached records name their card by F_mainID, which equals F_ID for every card.
        ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_mainID = F_ID"));
        // Only ZC-001 gets attached records. The other four stay bare, which the card test uses to
        // check that empty record tables are left out.
        const int id = t.dm().QueryInt("select F_mainID from t_assets where F_code = 'ZC-001'");
        const SqlParams p {{"id", id}};
        ASSERT_TRUE(t.dm().ExecSql("insert into t_setREC (F_mainID, F_code, F_name, F_amount, F_price, "
                                   "F_totalprice) values (:id, 'PJ-1', '显示器', 1, 900, 900)",
            p));
        ASSERT_TRUE(t.dm().ExecSql("insert into t_BGrec (F_mainID, F_BGmem, F_useDept, F_BGuseDept) values "
                                   "(:id, '调拨', '行政部', '财务部')",
            p));
        ASSERT_TRUE(t.dm().ExecSql(
            "insert into t_AssetXL (F_mainID, F_memo1, F_wxPrice) values (:id, '无法开机', 120)", p));
        ASSERT_TRUE(t.dm().ExecSql(
            "insert into t_AssetJY (F_mainID, F_JYname, F_JYdept) values (:id, '李四', '销售部')", p));
        // A real PNG encoded in memory, so the picture column holds bytes that an image reader can
        // decode.
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        // Two pictures with the captions 图1 and 图2, so that a test can tell which of them the card
        // printed.
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(t.dm().ExecSql(
                "insert into t_imageREC (F_mainID, F_SETimage, F_caption) values (:id, :img, :cap)",
                {{"id", id}, {"img", png}, {"cap", QStringLiteral("图%1").arg(i + 1)}}));
    }

    // The main window's list, ordered as the report asks, bound as frxDM, with the detail
    // queries of the current asset following it.
    std::unique_ptr<ReportDocument> document(const QString& name, const QString& orderBy = {})
    {
        // An empty filter and a default operator state. When a report asks for an order, F_ID is
        // added as the second key, so rows with equal keys still come in a fixed sequence on every
        // engine.
        AssetListStatement s = BuildAssetList(AssetListFilter(), OperState(), t.dialect());
        if (!orderBy.isEmpty())
            s.orderBy = {{orderBy}, {QStringLiteral("F_ID")}};
        QSqlQuery list(t.db());
        EXPECT_TRUE(t.dm().OpenQuery(s.sql(), list, s.params));
        // The source goes into the fixture before the document gets its address. The document does
        // not own it.
        m_sources.push_back(std::make_unique<SqlQuerySource>(list));
        auto doc = std::make_unique<ReportDocument>(loadShipped(name), templateDir());
        doc->setSource("frxDM", m_sources.back().get());
        // The position in this array makes the name the template uses: t_setREC is bound as
        // frxDetail1 and t_AssetJY as frxDetail6. Reordering the tables would feed the bands with
        // the wrong records.
        const char* tables[] = {"t_setREC", "t_imageREC", "t_FileREC", "t_BGrec", "t_AssetXL", "t_AssetJY"};
        for (int i = 0; i < 6; ++i) {
            QSqlQuery q(t.db());
            // Only prepared here, not run, as the value of :id depends on the asset being printed.
            // followMaster ties that placeholder to the master row's F_mainID.
            EXPECT_TRUE(q.prepare(QStringLiteral("select * from %1 where F_mainID = :id order by F_ID")
                                      .arg(QLatin1String(tables[i]))));
            m_sources.push_back(std::make_unique<SqlQuerySource>(q));
            m_sources.back()->followMaster("F_mainID", ":id");
            doc->setSource(QStringLiteral("frxDetail%1").arg(i + 1), m_sources.back().get());
        }
        // Just the customer name gets a text; any other variable a template asks for gets an empty
        // string.
        doc->setVariables([](const QString& v) {
            return v == "sCurKHname" ? QVariant(QStringLiteral("示例公司")) : QVariant(QString());
        });
        return doc;
    }

    // Owns the sources of the documents a test builds, and must outlive them. Holding pointers
    // keeps each source at its address while the vector grows, which storing the sources by value
    // would not.
    std::vector<std::unique_ptr<SqlQuerySource>> m_sources;
};

} // namespace

// Runs each main window report over the same five assets and looks for its title, for the last
// asset, and for notes about anything that could not be resolved.
TEST_P(ShippedReportTest, TheMainWindowReportsPrintTheRegisterWithoutMissingFields)
{
    const struct
    {
        const char* name;
        const char* title;
        // A null order leaves the list in its default sequence. The two grouped reports name their
        // group field, so that the rows of one group lie next to each other.
        const char* order;
    } reports[] = {
        {"frAssetList", "固定资产档案列表", nullptr},
        {"frAssetDeptList", "固定资产部门统计表", "F_useDept"},
        {"frAssetTypeList", "固定资产分类统计表", "F_type"},
        {"frAssetCard", "固定资产档案卡", nullptr},
        {"frAssetXD", "固定资产详单", nullptr},
        {"frAssetBq", "固定资产标签", nullptr},
    };
    for (const auto& r : reports) {
        SCOPED_TRACE(r.name);
        auto doc = document(r.name, r.order ? QString::fromLatin1(r.order) : QString());
        // Collecting the lines walks through the pages, so the notes checked next belong to a
        // document that has been read to its end. Joined into one text, a code is also found
        // inside a longer line.
        const QString text = AllLines(*doc).join('\n');
        EXPECT_TRUE(doc->notes().isEmpty()) << doc->notes().join('\n').toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(r.title))) << text.toStdString();
        EXPECT_TRUE(text.contains("ZC-005"));
    }
}

TEST_P(ShippedReportTest, TheDepartmentReportSubtotalsEachDepartment)
{
    auto doc = document("frAssetDeptList", "F_useDept");
    // The checks below compare whole lines, not parts of them, so a subtotal has to stand as a
    // line of its own. In a joined text "￥6,150.00" would also be found inside a longer amount
    // line.
    const QStringList lines = AllLines(*doc);
    // 财务部 holds 5200 + 950, 行政部 1800 + 3000.5 + 4300; the summary counts all five.
    EXPECT_TRUE(lines.contains("小计：2 项")) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains("小计：3 项"));
    EXPECT_TRUE(lines.contains("￥6,150.00"));
    EXPECT_TRUE(lines.contains("￥9,100.50"));
    EXPECT_TRUE(lines.contains("合计：5 项"));
    EXPECT_TRUE(lines.contains("￥15,250.50"));
}

// Five assets must give five pages, the first being ZC-001, which has the attached records. The
// expected texts come from the rows inserted in SetUp.
TEST_P(ShippedReportTest, TheCardGivesEachAssetAPageWithItsRecordsAndOnePicture)
{
    auto doc = document("frAssetCard");
    ASSERT_EQ(doc->pageCount(), 5);
    const ReportPage first = *doc->page(0);
    const QStringList lines = PageLines(first);
    for (const char* expected : {"ZC-001", "显示器", "调拨", "无法开机", "李四", "图1"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected;
    // The asset has two pictures but the card has room for one: the second caption must be absent,
    // and exactly one picture item is counted.
    EXPECT_FALSE(lines.contains("图2"));
    int pictures = 0;
    for (const PageItem& it : first.items)
        pictures += it.kind == PageItem::Kind::Picture;
    EXPECT_EQ(pictures, 1);
    // An asset without records prints its card alone, without empty record tables.
    EXPECT_FALSE(PageLines(*doc->page(1)).contains("附属设备"));
}

// Five labels, each with a QR code and a Code 128 bar code, must share one page. With one label to
// a page the count would be five pages.
TEST_P(ShippedReportTest, TheLabelSheetPutsSeveralLabelsOnAPage)
{
    auto doc = document("frAssetBq");
    ASSERT_EQ(doc->pageCount(), 1);
    int qr = 0;
    int bars = 0;
    for (const PageItem& it : doc->page(0)->items) {
        qr += it.kind == PageItem::Kind::Barcode && it.symbology == "qr";
        bars += it.kind == PageItem::Kind::Barcode && it.symbology == "code128";
    }
    EXPECT_EQ(qr, 5);
    EXPECT_EQ(bars, 5);
}

QX_INSTANTIATE_ENGINES(ShippedReportTest);

namespace {

// Every symbol zbar finds on the page drawn at that resolution, as "kind:data".
QStringList ScanPage(const ReportPage& page, int dpi)
{
    using namespace zbar;
    // Pixels per page unit at the given resolution. It sizes the image and scales the painter
    // alike, so the drawn page fills the image.
    const double s = PagePainter::scaleFor(dpi);
    QImage image(int(page.size.width() * s), int(page.size.height() * s), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block, so drawing has ended before the image is converted.
        QPainter p(&image);
        p.scale(s, s);
        PagePainter::paint(p, page);
    }
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    // Copied line by line because QImage pads each line to a multiple of four bytes, while zbar
    // expects the lines without gaps. A line of 1653 pixels takes 1656 bytes in the image, and
    // passing that on whole would skew the picture.
    for (int y = 0; y < grey.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    // ZBAR_NONE here stands for all symbologies, so both QR and Code 128 are switched on.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* z = zbar_image_create();
    zbar_image_set_format(z, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(z, unsigned(grey.width()), unsigned(grey.height()));
    // With no cleanup handler zbar neither copies nor frees the pixels. The byte array has to stay
    // alive and unchanged until the image is destroyed.
    zbar_image_set_data(z, pixels.constData(), unsigned(pixels.size()), nullptr);
    zbar_scan_image(scanner, z);
    QStringList found;
    // Name and data are copied into QStrings here, since the symbols go away with the image below.
    for (const zbar_symbol_t* sym = zbar_image_first_symbol(z); sym; sym = zbar_symbol_next(sym))
        found.append(
            QStringLiteral("%1:%2").arg(QString::fromLatin1(zbar_get_symbol_name(zbar_symbol_get_type(sym))),
                QString::fromUtf8(zbar_symbol_get_data(sym))));
    zbar_image_destroy(z);
    zbar_image_scanner_destroy(scanner);
    // The scanner reports symbols in an order of its own, so the result is sorted to be
    // comparable.
    found.sort();
    return found;
}

} // namespace

// Goes the whole way from data to label and back: the codes are laid out, drawn at 200 dpi, read
// by a scanner and compared with what went in.
TEST(ShippedLabels, EveryBarCodeAndQrCodeScansAsItsAssetsCode)
{
    // Short and long codes, codes of digits only, and one Code 128 cannot hold (its QR code can).
    const QStringList codes = {QStringLiteral("ZC000001"), QStringLiteral("ZC000002"),
        QStringLiteral("2024000815"), QStringLiteral("BG-20240105-0001"), QStringLiteral("A-1"),
        QStringLiteral("ZC-2024/07-88"), QStringLiteral("固资01")};
    QList<QVariantList> rows;
    for (const QString& c : codes)
        rows.append({c, QStringLiteral("台式计算机"), QStringLiteral("财务部"), QStringLiteral("张三")});
    VectorSource src({QStringLiteral("F_code"), QStringLiteral("F_name"), QStringLiteral("F_useDept"),
                         QStringLiteral("F_user")},
        rows);
    ReportDocument doc(loadShipped(QStringLiteral("frAssetBq")), templateDir());
    doc.setSource(QStringLiteral("frxDM"), &src);
    QStringList expected;
    for (const QString& c : codes) {
        expected.append(QStringLiteral("QR-Code:") + c);
        // Seven codes give seven QR symbols but only six Code 128 symbols, thirteen in all.
        if (c != QStringLiteral("固资01"))
            expected.append(QStringLiteral("CODE-128:") + c);
    }
    expected.sort();
    QStringList found;
    for (int i = 0; i < doc.pageCount(); ++i)
        found += ScanPage(*doc.page(i), 200);
    // Each page's list is sorted, but several of them put together are not, hence a second sort.
    // Comparing the complete lists also catches a symbol that is missing, doubled or misread.
    found.sort();
    EXPECT_EQ(found.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
    // The code Code 128 cannot hold is named, not silently left blank.
    EXPECT_TRUE(doc.notes().join('\n').contains(QStringLiteral("固资01")))
        << doc.notes().join('\n').toStdString();
}

// Objects are found by name when a form fills in a voucher, so renaming one in a template would
// break its form. The first part checks the names, the second sets texts on the disposal slip and
// reads them off the page.
TEST(ShippedVouchers, EachHoldsTheObjectsItsFormFills)
{
    // The asset first on every voucher, then the record's dates, people and values; the change
    // voucher sets the values before beside those after.
    const QStringList asset = {"memZCcode", "memZCname", "memSpec"};
    const struct
    {
        const char* name;
        QStringList objects;
    } vouchers[] = {
        {"frAssetBG",
            asset
                + QStringList {"memBGDate", "memSTemp", "memPZemp", "memBGmem", "memQTmem", "memOldUseState",
                    "memOldUser", "memOldUseDept", "memOldAddress", "memOldOriginValue", "memOldAmount",
                    "memBGuseState", "memBGuser", "memBGuseDept", "memBGaddress", "memBGoriginValue",
                    "memBGamount"}},
        {"frAssetJY",
            asset
                + QStringList {"memJYname", "memJYdept", "memJYdate", "memNHdate", "memamount", "memEmpname",
                    "memMemo1"}},
        {"frAssetWX",
            asset
                + QStringList {"memSendDate", "memWXdate", "memWXprice", "memSTemp", "memPZemp", "memMemo1",
                    "memMemo2", "memMemo3"}},
        {"frAssetDel", {"memDelDate", "memDelType", "memDelReason"}},
    };
    for (const auto& v : vouchers) {
        SCOPED_TRACE(v.name);
        // Only the presence of each name is checked. A template may hold further objects, and
        // unnamed ones are ignored.
        const ReportTemplate t = loadShipped(QString::fromLatin1(v.name));
        QStringList names;
        for (const ReportBand& b : t.bands)
            for (const ReportElement& e : b.elements)
                if (!e.name.isEmpty())
                    names.append(e.name);
        for (const QString& o : v.objects)
            EXPECT_TRUE(names.contains(o)) << o.toStdString();
    }
    // What the form gives is what the slip prints: the disposal being entered.
    VectorSource row({QStringLiteral("F_code"), QStringLiteral("F_delDate"), QStringLiteral("F_delType")},
        {{QStringLiteral("ZC000001"), QStringLiteral("1900-08-14"), QString()}});
    // The row's own date, 1900-08-14, and its empty type differ from the texts set below, so the
    // test can see which of them is printed. The asset's code, in contrast, comes from the row.
    ReportDocument doc(loadShipped(QStringLiteral("frAssetDel")), templateDir());
    doc.setSource(QStringLiteral("frxDM"), &row);
    doc.setText(QStringLiteral("memDelDate"), QStringLiteral("2026-12-01"));
    doc.setText(QStringLiteral("memDelType"), QStringLiteral("报废"));
    doc.setText(QStringLiteral("memDelReason"), QStringLiteral("无法修复"));
    const QStringList lines = AllLines(doc);
    for (const char* expected : {"ZC000001", "2026-12-01", "报废", "无法修复"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected << lines.join('|').toStdString();
}

// One asset changes its department and nothing else. An empty text or a 0 in an F_BG field means
// unchanged, and must print as blank and not as a zero amount.
TEST(ShippedVouchers, TheChangeApplicationFormSetsBeforeAndAfterSideBySideAndLeavesUnchangedBlank)
{
    VectorSource rows({"F_ZCcode", "F_ZCname", "F_useDept", "F_BGuseDept", "F_user", "F_BGuser",
                          "F_OriginValue", "F_BGoriginValue", "F_amount", "F_BGamount"},
        {{QStringLiteral("ZC000007"), QStringLiteral("台式电脑"), QStringLiteral("仓库"),
            QStringLiteral("财务部"), QStringLiteral("郭强"), QString(), 8300.0, 0.0, 1.0, 0.0}});
    ReportDocument doc(loadShipped(QStringLiteral("frAssetBGman1")), templateDir());
    doc.setSource(QStringLiteral("frxDM"), &rows);
    ASSERT_EQ(doc.pageCount(), 1);
    // A copy kept for the rest of the test, because itemAt returns pointers into its items.
    const ReportPage page = *doc.page(0);
    // Gives the first text item whose whole text matches, or null when there is none; the callers
    // assert on that before using the pointer.
    auto itemAt = [&page](const QString& text) -> const PageItem* {
        for (const PageItem& it : page.items)
            if (it.kind == PageItem::Kind::Text && it.text() == text)
                return &it;
        return nullptr;
    };
    const PageItem* before = itemAt(QStringLiteral("仓库"));
    const PageItem* after = itemAt(QStringLiteral("财务部"));
    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->rect.y(), after->rect.y()) << "one row";
    EXPECT_LT(before->rect.x(), after->rect.x());
    // Found by the printed form of 8300.0. Its height on the page then identifies the row in which
    // the cells further right must be empty.
    const PageItem* money = itemAt(QStringLiteral("￥8,300.00"));
    ASSERT_TRUE(money);
    // On the original value's row, the after cell (left unchanged, 0) prints nothing.
    for (const PageItem& it : page.items)
        if (it.kind == PageItem::Kind::Text && it.rect.y() == money->rect.y()
            && it.rect.x() > money->rect.x())
            EXPECT_TRUE(it.text().trimmed().isEmpty()) << it.text().toStdString();
    EXPECT_FALSE(AllLines(doc).contains(QStringLiteral("￥0.00")));
}

// Follows the chart from its rows to its slices, then to the drawn pixels, and last to the legend
// text in an exported PDF.
TEST(ShippedCharts, TheGroupedStatisticsChartPrintsAPieOfTheChosenGrouping)
{
    VectorSource rows({"F_name", "F_amount", "F_OriginValue", "F_endValue", "F_leijiZJ", "F_endZJ", "F_rate"},
        {{QStringLiteral("财务部"), 2, 6000.0, 300.0, 1400.0, 4600.0, 0.23},
            {QStringLiteral("仓库"), 3, 9000.0, 450.0, 2100.0, 6900.0, 0.23},
            {QStringLiteral("人事部"), 1, 1000.0, 50.0, 0.0, 1000.0, 0.0}});
    ReportDocument doc(loadShipped(QStringLiteral("frcltstatcx")), templateDir());
    doc.setSource(QStringLiteral("frxDM"), &rows);
    // The form's texts replace those in the template: the heading must read 使用部门, and 资产类别 must be
    // gone from the page.
    doc.setText(QStringLiteral("Memo2"), QStringLiteral("使用部门"));
    doc.setText(QStringLiteral("Chart1"), QStringLiteral("使用部门/固定资产统计分析图"));
    ASSERT_EQ(doc.pageCount(), 1);
    const ReportPage page = *doc.page(0);
    EXPECT_TRUE(PageLines(page).contains(QStringLiteral("使用部门")));
    EXPECT_FALSE(PageLines(page).contains(QStringLiteral("资产类别")));
    const PageItem* chart = nullptr;
    for (const PageItem& it : page.items)
        if (it.kind == PageItem::Kind::Chart)
            chart = &it;
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->data, QStringLiteral("使用部门/固定资产统计分析图"));
    // The slices follow the F_leijiZJ column in row order, and a row with 0 keeps its slice. The
    // values pass through without arithmetic, so they can be compared exactly.
    const QList<std::pair<QString, double>> want = {{QStringLiteral("财务部"), 1400.0},
        {QStringLiteral("仓库"), 2100.0}, {QStringLiteral("人事部"), 0.0}};
    EXPECT_EQ(chart->slices, want);
    // Drawn: the slices' colours and the legend's shares are on the page.
    QImage image(chart->rect.width(), chart->rect.height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        // The image is only as large as the chart, so a copy of the item is moved to the origin.
        // At its place on the page it would be drawn partly or wholly outside the image.
        PageItem at = *chart;
        at.rect.moveTo(0, 0);
        PagePainter::paintChart(p, at);
    }
    int coloured = 0;
    // Looks at every fourth pixel in both directions, one in sixteen. White, black and grey have
    // no saturation, so only coloured areas count, and 1000 hits stand for roughly 16000 coloured
    // pixels.
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            const QColor c = image.pixelColor(x, y);
            coloured += c.saturation() > 80 ? 1 : 0;
        }
    EXPECT_GT(coloured, 1000);
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(doc.exportTo(ReportDocument::Format::Pdf, dir.filePath("chart.pdf"), {}, &error));
    QProcess p;
    // Needs pdftotext on the path; the "-" sends the text to standard output. If the program
    // cannot be started, waitForFinished returns false and the test fails there.
    p.start(QStringLiteral("pdftotext"), {dir.filePath("chart.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The shares are taken of 1400 + 2100 + 0 = 3500: 2100 is 60.0% and 1400 is 40.0%.
    EXPECT_TRUE(text.contains(QStringLiteral("仓库 60.0%"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("财务部 40.0%"))) << text.toStdString();
}
