/*
 * Exports grids to .xlsx and .csv files in a temporary folder and compares what was written. A
 * workbook is a zip of XML parts, so zipPart unpacks one part with libzip and readSheet turns the
 * first sheet into a map from cell reference to value and format code. Some tests go through
 * ExportGridToExcel, where the ScriptedHost supplies the file name and records messages and opened
 * files; others call GridExport::write directly. References such as "B2" tie each expectation to a
 * column and row of the sheet.
 */
#include "GridExport.h"
#include "DataGrid.h"
#include "GridTestData.h"
#include "NumberFormat.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QDate>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

// A cell as the workbook stores it: its value text and its number format code.
struct Cell
{
    QString value;
    QString format;
};

// Gives an empty array when the archive cannot be opened or the part is not in it; the XML reader
// then finds no elements and the callers return empty results.
QByteArray zipPart(const QString& file, const QString& part)
{
    QByteArray out;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return out;
    zip_stat_t st;
    if (zip_stat(archive, part.toUtf8().constData(), 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(archive, part.toUtf8().constData(), 0)) {
            out.resize(qsizetype(st.size));
            // zip_fread returns the number of bytes read, or -1 on an error. The array is cut to
            // that number, with -1 counted as 0.
            out.resize(qsizetype(qMax<zip_int64_t>(0, zip_fread(f, out.data(), st.size))));
            zip_fclose(f);
        }
    }
    zip_close(archive);
    return out;
}

// Cells of the first sheet by reference ("B2"), formats resolved through the styles part.
QMap<QString, Cell> readSheet(const QString& file)
{
    // Formats 0 and 49 are built into the file format and have no numFmt element, so they are
    // entered by hand; the others are added from the styles part.
    QMap<int, QString> codes = {{0, "General"}, {49, "@"}};
    QList<int> styleFormats;
    QXmlStreamReader styles(zipPart(file, "xl/styles.xml"));
    // xf elements also occur under cellStyleXfs, but a cell's style number counts only those in
    // cellXfs. Taking in the others would shift every index.
    bool inCellXfs = false;
    while (!styles.atEnd()) {
        styles.readNext();
        if (styles.isStartElement() && styles.name() == u"numFmt")
            codes[styles.attributes().value("numFmtId").toInt()]
                = styles.attributes().value("formatCode").toString();
        else if (styles.isStartElement() && styles.name() == u"cellXfs")
            inCellXfs = true;
        else if (styles.isEndElement() && styles.name() == u"cellXfs")
            inCellXfs = false;
        else if (inCellXfs && styles.isStartElement() && styles.name() == u"xf")
            styleFormats << styles.attributes().value("numFmtId").toInt();
    }
    QMap<QString, Cell> cells;
    QXmlStreamReader sheet(zipPart(file, "xl/worksheets/sheet1.xml"));
    QString ref;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == u"c") {
            ref = sheet.attributes().value("r").toString();
            const int style = sheet.attributes().value("s").toInt();
            // Goes from style number to number format id to code: s="2" takes the third xf of
            // cellXfs, and its numFmtId is looked up in codes. A cell without s uses style 0. The
            // assignment creates the map entry, so even a cell with a style and no value counts as
            // present.
            cells[ref].format = codes.value(styleFormats.value(style));
        } else if (sheet.isStartElement() && (sheet.name() == u"v" || sheet.name() == u"t")) {
            // Text is expected inline, in a t element; a shared string would leave only its index
            // in v.
            cells[ref].value = sheet.readElementText();
        }
    }
    return cells;
}

// Stops at the first sheet element and returns an empty name if there is none.
QString sheetName(const QString& file)
{
    QXmlStreamReader book(zipPart(file, "xl/workbook.xml"));
    while (!book.atEnd())
        if (book.readNext() == QXmlStreamReader::StartElement && book.name() == u"sheet")
            return book.attributes().value("name").toString();
    return {};
}

} // namespace

class GridExportTest : public DbTest
{
protected:
    ScriptedHost host;
    QTemporaryDir dir;
};

TEST_P(GridExportTest, TheWorkbookKeepsPositionsFormatsAndEmptiesPlaceholderDates)
{
    // A date before 1901-08-14, which the grid shows as blank; the export must leave such cells
    // empty too.
    const QDate placeholder(1900, 8, 14);
    ASSERT_TRUE(InsertAssets(t.dm(),
        {{{"F_code", "X1"}, {"F_OriginValue", 1234.5}, {"F_name", "n1"}, {"F_buyDate", QDate(2012, 3, 1)},
             {"F_amount", 5.0}, {"F_begDate", QDate(2012, 4, 1)}},
            {{"F_code", "X2"}, {"F_OriginValue", QVariant()}, {"F_name", "n2"}, {"F_buyDate", placeholder},
                {"F_amount", 2.5}, {"F_begDate", placeholder}}}));
    DataGrid grid;
    GridColumn value {"F_OriginValue", "原值"}, bought {"F_buyDate", "购入日期"}, amount {"F_amount", "数量"};
    value.displayFormat = QStringLiteral("￥,0.00");
    bought.displayFormat = "yyyy-MM-dd";
    amount.displayFormat = "0.##";
    grid.setColumns(
        {{"F_code", "编码"}, value, {"F_name", "名称"}, bought, amount, {"F_begDate", "启用日期"}});
    // Hides F_name, the third column. Its place, column C, stays in the sheet, so the later
    // columns keep their letters.
    grid.setColumnVisible(2, false);
    ASSERT_TRUE(grid.open(t.dm(), RowQuery {"select * from t_assets", {}, "F_ID", {{"F_code"}}}));

    const QString title = QStringLiteral("固定资产");
    const QString file = dir.filePath("out.xlsx");
    // The answer the scripted host gives when the export asks for a file name.
    host.inputs << file;
    // Lets the opening of the written file fail. The export must still return true, and the
    // attempt is recorded in host.opened.
    host.openSucceeds = false;
    EXPECT_TRUE(ExportGridToExcel(&grid, title));
    EXPECT_EQ(host.opened, QStringList({file}));
    // Written, and said so as news: where it is, and that nothing here opens it.
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0].first,
        QStringLiteral("已导出到：") + QDir::toNativeSeparators(file)
            + QStringLiteral("\n本机没有能打开 .xlsx 文件的程序。"));
    EXPECT_EQ(host.messages[0].second, int(MessInfo));
    ASSERT_TRUE(QFile::exists(file)) << "the file is kept when no program opens it";

    EXPECT_EQ(sheetName(file), title);
    const QMap<QString, Cell> cells = readSheet(file);
    const QString text = "@";
    const QString money = NumberFormat(value.displayFormat).excelFormat();
    const QString date = NumberFormat(bought.displayFormat).excelFormat();
    // Workbooks store a date as a number of days, counted here from 1899-12-30: 2012-03-01 becomes
    // 40969.
    const QString serial = QString::number(QDate(1899, 12, 30).daysTo(QDate(2012, 3, 1)));
    struct Expected
    {
        QString ref, value, format;
    };
    // Headings take row 1, so X1 is in row 2 and X2 in row 3. An empty format means that it is not
    // compared. E2 and E3 share the pattern 0.## but not the Excel format: a whole number such as
    // 5 needs the variant asked for with true, since Excel would show "5." under 0.##, while 2.5
    // uses the plain one.
    const QList<Expected> expected = {
        {"A1", "编码", {}},
        {"B1", "原值", {}},
        {"D1", "购入日期", {}},
        {"E1", "数量", {}},
        {"F1", "启用日期", {}},
        {"A2", "X1", text},
        {"B2", "1234.5", money},
        {"D2", serial, date},
        {"E2", "5", NumberFormat("0.##").excelFormat(true)},
        // A date column without a pattern is written as dates all the same.
        {"F2", QString::number(QDate(1899, 12, 30).daysTo(QDate(2012, 4, 1))), "yyyy-mm-dd"},
        {"A3", "X2", text},
        {"E3", "2.5", NumberFormat("0.##").excelFormat()},
    };
    for (const Expected& e : expected) {
        // Checked first, because the [] below would add a missing reference to the map.
        ASSERT_TRUE(cells.contains(e.ref)) << e.ref.toStdString();
        EXPECT_EQ(cells[e.ref].value, e.value) << e.ref.toStdString();
        if (!e.format.isEmpty()) {
            EXPECT_EQ(cells[e.ref].format, e.format) << e.ref.toStdString();
        }
    }
    // The hidden column C stays empty; NULL and the placeholder dates are empty cells.
    for (const QString ref : {"C1", "C2", "C3", "B3", "D3", "F3"})
        EXPECT_FALSE(cells.contains(ref)) << ref.toStdString();
}

// The same grid as CSV: the shown columns at their screen positions, the rows in the grid's order.
TEST_P(GridExportTest, ACsvPathWritesTheGridAsCsv)
{
    // The name holds a comma and quotes to make quoting necessary, and the placeholder date is
    // given as text this time.
    ASSERT_TRUE(InsertAssets(t.dm(),
        {{{"F_code", "Y2"}, {"F_OriginValue", 1234.5}, {"F_name", "a, \"b\""},
             {"F_buyDate", QDate(2012, 3, 1)}},
            {{"F_code", "Y1"}, {"F_OriginValue", QVariant()}, {"F_name", "n"},
                {"F_buyDate", QStringLiteral("1900-08-14")}}}));
    DataGrid grid;
    GridColumn value {"F_OriginValue", "原值"}, bought {"F_buyDate", "购入日期"};
    value.displayFormat = QStringLiteral("￥,0.00");
    bought.displayFormat = "yyyy-MM-dd";
    grid.setColumns({{"F_code", "编码"}, {"F_memo2", "备注"}, value, {"F_name", "名称"}, bought});
    // Hides 备注, the second column, which must leave an empty field in each line.
    grid.setColumnVisible(1, false);
    ASSERT_TRUE(grid.open(t.dm(), RowQuery {"select * from t_assets", {}, "F_ID", {{"F_code", true}}}));

    const QString file = dir.filePath("out.csv");
    QString error;
    ASSERT_TRUE(GridExport::write(&grid, "x", file, &error)) << error.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte order mark and lines end in CR LF. The name a, "b" is
    // put in quotes with its own quotes doubled. The amount is written as 1234.5 without the
    // currency pattern; NULL and the placeholder date become empty fields.
    EXPECT_EQ(f.readAll(),
        "\xEF\xBB\xBF"
            + QStringLiteral("编码,,原值,名称,购入日期\r\n"
                             "Y2,,1234.5,\"a, \"\"b\"\"\",2012-03-01\r\n"
                             "Y1,,,n,\r\n")
                  .toUtf8());
}

TEST_P(GridExportTest, TwoLevelHeadingsGiveTwoHeadingRowsWithTheUpperMerged)
{
    ASSERT_TRUE(InsertAssets(t.dm(), {{{"F_code", "Z1"}, {"F_OriginValue", 10.0}, {"F_EndValue", 4.0}}}));
    DataGrid grid;
    // The bar splits a caption into an upper and a lower heading. Two neighbouring columns share
    // the upper one, one column has no bar, and the last has an upper heading to itself.
    grid.setColumns({{"F_code", "资产编号"}, {"F_OriginValue", "资产折旧|一月"},
        {"F_EndValue", "资产折旧|二月"}, {"F_name", "备注|说明"}});
    ASSERT_TRUE(grid.open(t.dm(), "select * from t_assets"));
    const QString file = dir.filePath("two.xlsx");
    QString error;
    ASSERT_TRUE(GridExport::write(&grid, "年度折旧", file, &error)) << error.toStdString();
    const QMap<QString, Cell> cells = readSheet(file);
    EXPECT_EQ(cells.value("A1").value, QStringLiteral("资产编号"));
    EXPECT_EQ(cells.value("B1").value, QStringLiteral("资产折旧"));
    EXPECT_EQ(cells.value("B2").value, QStringLiteral("一月"));
    EXPECT_EQ(cells.value("C2").value, QStringLiteral("二月"));
    EXPECT_EQ(cells.value("D1").value, QStringLiteral("备注"));
    EXPECT_EQ(cells.value("D2").value, QStringLiteral("说明"));
    // With two heading rows the data starts in row 3.
    EXPECT_EQ(cells.value("A3").value, QStringLiteral("Z1"));
    for (const auto& [ref, cell] : cells.toStdMap())
        EXPECT_FALSE(cell.value.contains(QLatin1Char('|'))) << ref.toStdString();
    // readSheet keeps only cells, so the merges are looked up in the raw XML. B1:C1 joins the
    // columns under the shared upper heading; A1:A2 lets the heading without a bar span both rows.
    const QString sheet = QString::fromUtf8(zipPart(file, "xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<mergeCell ref=\"B1:C1\"/>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<mergeCell ref=\"A1:A2\"/>"))) << sheet.toStdString();

    const QString csv = dir.filePath("two.csv");
    ASSERT_TRUE(GridExport::write(&grid, "年度折旧", csv, &error)) << error.toStdString();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // CSV knows no merging: the shared upper heading stands once, followed by an empty field, and
    // the heading without a bar leaves its field in the second line empty. The last field of Z1 is
    // empty because the row has no F_name.
    const QString written = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(
        written.contains(QStringLiteral("资产编号,资产折旧,,备注\r\n,一月,二月,说明\r\nZ1,10,4,\r\n")))
        << written.toStdString();
}

TEST_P(GridExportTest, AnExportThatCannotBeWrittenIsAnErrorTitledAsSuch)
{
    DataGrid grid;
    grid.setColumns({{"F_code", "编码"}});
    ASSERT_TRUE(grid.open(t.dm(), "select * from t_assets"));
    // The folders do not exist, so the file cannot be created.
    const QString file = dir.filePath("no/such/folder/x.xlsx");
    host.inputs << file;
    EXPECT_FALSE(ExportGridToExcel(&grid, "x"));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0].second, int(MessSystemError));
    // Only the start is compared, as the reason that may follow the path can differ between
    // systems.
    EXPECT_TRUE(host.messages[0].first.startsWith(
        QStringLiteral("导出文件保存失败：") + QDir::toNativeSeparators(file)))
        << host.messages[0].first.toStdString();
    // After a failed write there is no file to open, so no attempt may be recorded.
    EXPECT_TRUE(host.opened.isEmpty());
}

TEST_P(GridExportTest, CancellingTheFileChooserWritesNothing)
{
    DataGrid grid;
    grid.setColumns({{"F_code", "编码"}});
    ASSERT_TRUE(grid.open(t.dm(), "select * from t_assets"));
    // No file name was put into host.inputs, so the chooser ends without one. That is the
    // operator's choice and not an error, hence no message.
    EXPECT_FALSE(ExportGridToExcel(&grid, "x"));
    EXPECT_TRUE(host.opened.isEmpty());
    EXPECT_TRUE(host.messages.isEmpty());
}

QX_INSTANTIATE_ENGINES(GridExportTest);
