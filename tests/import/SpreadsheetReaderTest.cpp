/*
 * Opens xlsx, xls and CSV files through SpreadsheetReader::open() and checks the typed cells, the
 * row numbers and the reasons for a refusal. Rows are collected straight from the reader's
 * callback, or loaded into a SheetTable where the heading row and the numbering of data rows
 * matter. The input comes from fixture files, from workbooks and damaged copies written to a
 * temporary folder, and from byte strings for the CSV encodings. Format codes, cell references and
 * decoding are also tested directly, without a file. The tests share no state and can run in any
 * order.
 */
#include "SpreadsheetReader.h"
#include "CsvReader.h"
#include "SheetTable.h"
#include "XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

QString fixture(const char* name)
{
    // The macro has to be a string literal, as it is joined with "/" at compile time.
    return QStringLiteral(QX_IMPORT_FIXTURES "/") + QString::fromUtf8(name);
}

// A row as the callback delivers it. The number is the row's 1-based place in the sheet and not
// its index in the list, so rows left out show as gaps in the numbers.
struct ReadRow
{
    int number;
    SheetRow cells;
};

// Collects the rows of one sheet; returning true from the callback asks for the next row. After a
// failed read the failure is recorded and the rows received so far are returned.
QList<ReadRow> readAll(SpreadsheetReader& reader, int sheet)
{
    QList<ReadRow> rows;
    QString error;
    EXPECT_TRUE(reader.readSheet(
        sheet,
        [&rows](int number, const SheetRow& cells) {
            rows.append({number, cells});
            return true;
        },
        &error))
        << error.toStdString();
    return rows;
}

// Returns null after a failure, because EXPECT does not stop the test. Callers therefore assert
// the reader once more before they use it.
std::unique_ptr<SpreadsheetReader> openOk(const QString& path)
{
    QString error;
    auto reader = SpreadsheetReader::open(path, &error);
    EXPECT_TRUE(reader) << error.toStdString();
    return reader;
}

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

using K = SheetCell::Kind;

} // namespace

TEST(XlsxReaderTest, HandMadePartsGiveTypedCells)
{
    auto reader = openOk(fixture("handmade.xlsx"));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->sheetNames(), QStringList({u("资产"), u("其他")}));
    const QList<ReadRow> rows = readAll(*reader, 0);
    // ASSERT and not EXPECT, since the indexes below would run past the end of a shorter list.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].number, 1);
    EXPECT_EQ(rows[0].cells.size(), 1) << "the merged title is one cell";
    EXPECT_EQ(rows[1].cells.at(6).text, u("公式"));

    const SheetRow& r3 = rows[2].cells;
    EXPECT_EQ(rows[2].number, 3);
    EXPECT_EQ(r3.at(0).text, u("A001")) << "inline string";
    EXPECT_EQ(r3.at(1).text, u("台式电脑")) << "rich runs joined, phonetic guide left out";
    // The file stores dates as plain numbers, and only the cell's number format tells them apart.
    // That is why each date check names the format it relies on.
    ASSERT_EQ(r3.at(2).kind, K::Date) << "built-in date format 14";
    EXPECT_EQ(r3.at(2).dateTime().date(), QDate(2012, 3, 5));
    EXPECT_EQ(r3.at(3).kind, K::Number) << "a custom format with a bracketed colour is no date";
    EXPECT_DOUBLE_EQ(r3.at(3).number, 1234.5);
    EXPECT_EQ(r3.at(4).kind, K::Text);
    EXPECT_EQ(r3.at(5).kind, K::Bool);
    // A boolean carries its value in number, 1 for true, whereas an error cell carries its code in
    // text.
    EXPECT_EQ(r3.at(5).number, 1);
    EXPECT_EQ(r3.at(6).kind, K::Error);
    EXPECT_EQ(r3.at(6).text, u("#DIV/0!"));

    // Row 4 is missing from the file; row 5 has gaps and a cell without a reference.
    EXPECT_EQ(rows[3].number, 5);
    const SheetRow& r5 = rows[3].cells;
    EXPECT_EQ(r5.at(0).kind, K::Number);
    // The gap is filled with an empty cell, so an index into the row remains the column number: C5
    // is found at 2.
    EXPECT_EQ(r5.at(1).kind, K::Empty);
    ASSERT_EQ(r5.at(2).kind, K::Date) << "custom format yyyy年m月d日";
    // The serial number counts days, so a fraction of one half is noon.
    EXPECT_EQ(r5.at(2).dateTime(), QDateTime(QDate(2012, 4, 1), QTime(12, 0)));
    ASSERT_EQ(r5.at(3).kind, K::Date) << "East Asian built-in date format 31, cell after C5";
    // A cell without a reference takes the column after the one before it: after C5 that is D,
    // index 3.
    EXPECT_EQ(r5.at(3).dateTime().date(), QDate(2009, 7, 6));
    EXPECT_EQ(r5.at(6).kind, K::Number) << "cached formula value";
    EXPECT_EQ(r5.at(6).number, 3);

    EXPECT_EQ(rows[4].cells.size(), 1) << "a formula without cached value is an empty cell";
    EXPECT_EQ(rows[4].cells.at(0).text, u("A003"));

    const QList<ReadRow> second = readAll(*reader, 1);
    ASSERT_EQ(second.size(), 1);
    // The first row delivered is row 2: a sheet that starts lower down keeps its own numbering.
    EXPECT_EQ(second[0].number, 2);
    EXPECT_EQ(second[0].cells.at(1).text, u("第二页"));
}

TEST(XlsxReaderTest, DateFormatsAndReferences)
{
    // Numbers below 164 are built in and decided by the number alone, so their code is empty here.
    // From 164 on the code decides, and only letters that stand for date parts count: not the "d"
    // in quotes, the d in [Red], the m after an underscore or letters in General.
    struct Case
    {
        int id;
        const char* code;
        bool date;
    } cases[] = {{14, "", true}, {22, "", true}, {31, "", true}, {57, "", true}, {2, "", false},
        {49, "", false}, {164, "yyyy/mm/dd", true}, {164, "[$-804]yyyy\"年\"m\"月\"", true},
        {164, "0.00\"d\"", false}, {164, "[Red]0.00", false}, {164, "General", false},
        {164, "#,##0;[Red]-#,##0 \"m\"", false}, {164, "0_m", false}};
    for (const Case& c : cases)
        EXPECT_EQ(XlsxReader::isDateFormat(c.id, u(c.code)), c.date) << c.id << " " << c.code;
    EXPECT_EQ(XlsxReader::columnOfReference(u"A1"), 0);
    // Letters are digits to base 26 counted from 1: A is 1 and B is 2, so AB is 1 × 26 + 2 = 28,
    // and 27 as a zero-based column. A reference without letters gives -1.
    EXPECT_EQ(XlsxReader::columnOfReference(u"AB12"), 27);
    EXPECT_EQ(XlsxReader::columnOfReference(u"12"), -1);
}

TEST(XlsxReaderTest, WorkbookWrittenByLibxlsxwriter)
{
    QTemporaryDir dir;
    // The library takes the path as a char string, so it is encoded in the local 8-bit encoding
    // and decoded the same way when the file is opened below.
    const QByteArray path = QDir(dir.path()).filePath(QStringLiteral("lx.xlsx")).toLocal8Bit();
    lxw_workbook* wb = workbook_new(path.constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "资产清单");
    lxw_worksheet* ws2 = workbook_add_worksheet(wb, "备注");
    lxw_format* dateFormat = workbook_add_format(wb);
    // Without this format the date written below would be read back as a bare number.
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    worksheet_merge_range(ws, 0, 0, 0, 3, "某单位固定资产", nullptr);
    const char* headings[] = {"编    码", "名    称", "购入日期", "原值"};
    for (int c = 0; c < 4; ++c)
        worksheet_write_string(ws, 1, lxw_col_t(c), headings[c], nullptr);
    worksheet_write_string(ws, 2, 0, "L001", nullptr);
    worksheet_write_string(ws, 2, 1, "服务器", nullptr);
    lxw_datetime dt = {2015, 6, 30, 0, 0, 0};
    worksheet_write_datetime(ws, 2, 2, &dt, dateFormat);
    worksheet_write_number(ws, 2, 3, 98000, nullptr);
    worksheet_write_string(ws, 3, 0, "L002", nullptr);
    // Column 1 of this row is skipped on purpose; it must come back as an empty cell and not shift
    // the date to the left.
    worksheet_write_string(ws, 3, 2, "2015年6月30日", nullptr);
    // The library does not calculate; 49000, half of the 98000 in D3, is stored as the cached
    // result, and that is what the reader returns.
    worksheet_write_formula_num(ws, 3, 3, "=D3/2", nullptr, 49000);
    worksheet_write_string(ws2, 0, 0, "x", nullptr);
    // The file is written only on closing, so nothing can be opened before this.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    auto reader = openOk(QString::fromLocal8Bit(path));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->sheetNames(), QStringList({u("资产清单"), u("备注")}));
    SheetTable table;
    QString error;
    ASSERT_TRUE(table.load(*reader, 0, {}, &error)) << error.toStdString();
    // The captions are given without blanks while the sheet spells them 编    码 and 名    称, so
    // blanks must not count in the match.
    table.setHeadingRow(table.guessHeadingRow({u("编码"), u("名称")}));
    EXPECT_EQ(table.headingRow(), 1) << "the title row above the headings is skipped";
    EXPECT_EQ(table.headings(), QStringList({u("编    码"), u("名    称"), u("购入日期"), u("原值")}));
    ASSERT_EQ(table.dataCount(), 2);
    EXPECT_EQ(table.cell(0, 2).kind, K::Date);
    EXPECT_EQ(table.cell(0, 2).dateTime().date(), QDate(2015, 6, 30));
    EXPECT_EQ(table.cell(1, 1).kind, K::Empty);
    EXPECT_EQ(table.cell(1, 3).number, 49000) << "the formula's cached value";
    // Data rows are counted from 0 below the headings, sheet rows from 1: title 1, headings 2, so
    // data row 1 is sheet row 4.
    EXPECT_EQ(table.dataRowNumber(1), 4);
}

TEST(XlsReaderTest, FreeXlReadsTheOlderKind)
{
    auto reader = openOk(fixture("legacy.xls"));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->sheetNames(), QStringList({u("资产"), u("说明")}));
    const QList<ReadRow> rows = readAll(*reader, 0);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].cells.at(0).text, u("固定资产清单"));
    EXPECT_EQ(rows[1].cells.at(0).text, u("编    码"));
    const SheetRow& r = rows[2].cells;
    EXPECT_EQ(r.at(1).text, u("打印机"));
    ASSERT_EQ(r.at(2).kind, K::Date);
    EXPECT_EQ(r.at(2).dateTime().date(), QDate(2012, 3, 5));
    EXPECT_EQ(r.at(3).kind, K::Number);
    EXPECT_DOUBLE_EQ(r.at(3).number, 2300.5);
    // A date typed as text stays text, exactly as typed, and so does 1,200 below; reading them as
    // values is not the reader's job.
    EXPECT_EQ(r.at(4).text, u("2012/3/5"));
    EXPECT_EQ(rows[3].cells.at(1).kind, K::Empty);
    EXPECT_EQ(rows[3].cells.at(3).text, u("1,200"));
    // value() gives a default where a row or cell is missing, so the comparison fails instead of
    // the program stopping.
    EXPECT_EQ(readAll(*reader, 1).value(0).cells.value(0).text, u("第二页"));
}

TEST(SpreadsheetReaderTest, FilesThatAreNoWorkbookAreRefusedWithAReason)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(SpreadsheetReader::open(fixture("webpage.xls"), &error));
    EXPECT_TRUE(error.contains(u("不是Excel工作簿"))) << error.toStdString();

    // The first half of a workbook, as an interrupted copy leaves it.
    QFile whole(fixture("handmade.xlsx"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString cut = dir.filePath(QStringLiteral("cut.xlsx"));
    QFile part(cut);
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    // A zip archive keeps its directory at the end, so the first half still starts like a workbook
    // but its parts cannot be listed.
    part.write(bytes.left(bytes.size() / 2));
    part.close();
    // Cleared before each attempt, so that a message left from the previous one cannot satisfy the
    // check.
    error.clear();
    EXPECT_FALSE(SpreadsheetReader::open(cut, &error));
    EXPECT_TRUE(error.contains(u("已损坏"))) << error.toStdString();

    // An encrypted workbook is an OLE container without a workbook stream; the xls fixture with
    // its stream renamed stands for one.
    QFile legacy(fixture("legacy.xls"));
    ASSERT_TRUE(legacy.open(QIODevice::ReadOnly));
    QByteArray ole = legacy.readAll();
    // Stream names in an OLE container are UTF-16, hence a zero byte after each letter. The length
    // is given because a plain char string would end at the first zero.
    const QByteArray name("W\0o\0r\0k\0b\0o\0o\0k\0", 16);
    const int at = int(ole.indexOf(name));
    ASSERT_GE(at, 0);
    // Swaps W for X, two bytes for two, so nothing in the container moves and only the stream's
    // name is no longer found.
    ole.replace(at, 2, QByteArray("X\0", 2));
    const QString locked = dir.filePath(QStringLiteral("locked.xls"));
    QFile out(locked);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(ole);
    out.close();
    error.clear();
    EXPECT_FALSE(SpreadsheetReader::open(locked, &error));
    EXPECT_EQ(error, SpreadsheetReader::passwordText());

    error.clear();
    EXPECT_FALSE(SpreadsheetReader::open(dir.filePath(QStringLiteral("none.xlsx")), &error));
    EXPECT_FALSE(error.isEmpty());
}

namespace {

// Writes the bytes to a .csv file and reads them back through open(), so detection of the encoding
// and the separator is part of what is tested. A file that is refused gives an empty list.
QList<QStringList> csvRows(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    QList<QStringList> out;
    QString error;
    auto reader = SpreadsheetReader::open(path, &error);
    if (!reader)
        return out;
    reader->readSheet(
        0,
        [&out](int, const SheetRow& cells) {
            QStringList texts;
            // An empty cell is shown as <>, which keeps it apart from a text cell that holds
            // nothing.
            for (const SheetCell& c : cells)
                texts << (c.kind == K::Empty ? QStringLiteral("<>") : c.text);
            out << texts;
            return true;
        },
        &error);
    return out;
}

} // namespace

TEST(CsvReaderTest, EncodingsSeparatorsAndQuotes)
{
    const QStringList heading {u("编码"), u("名称")};
    // The three bytes in front are the UTF-8 mark; they must not become part of the first heading,
    // nor the carriage returns part of the last cell.
    EXPECT_EQ(csvRows("\xEF\xBB\xBF" + u("编码,名称\r\nA,台式机\r\n").toUtf8()),
        QList<QStringList>({heading, {u("A"), u("台式机")}}));
    EXPECT_EQ(csvRows(u("编码;名称\nA;1,5\n").toUtf8()), QList<QStringList>({heading, {u("A"), u("1,5")}}))
        << "semicolons outnumber commas";
    // "编码\t名称" in GB18030.
    EXPECT_EQ(csvRows(QByteArray("\xB1\xE0\xC2\xEB\t\xC3\xFB\xB3\xC6\n")), QList<QStringList>({heading}));
    // The first record spans two lines of the file because its line break is quoted. The lone
    // comma at the end makes two empty cells and counts as an empty line.
    EXPECT_EQ(csvRows(u("a,\"b,\"\"c\"\"\nd\",,e\n\n,\n").toUtf8()),
        QList<QStringList>({{u("a"), u("b,\"c\"\nd"), u("<>"), u("e")}}))
        << "quoted separators, doubled quotes and a line break; empty lines give no row";
}

// A file that mixes UTF-8 and GB18030 lines is refused, naming the first line that does not fit,
// instead of being imported garbled; a whole file in either encoding reads as it is.
TEST(CsvReaderTest, OnlyAWholeFileInOneEncodingIsRead)
{
    QStringDecoder toGbCheck("GB18030");
    // Qt does not offer this encoding in every build; the test stops here instead of comparing
    // texts that were never encoded.
    ASSERT_TRUE(toGbCheck.isValid());
    QStringEncoder gb("GB18030");
    // encode() returns a proxy that refers to its argument, here a temporary. Turning it into a
    // QByteArray in the same expression does the encoding while that string still exists.
    auto inGb = [&gb](const char* text) { return QByteArray(gb.encode(u(text))); };
    const QByteArray mark("\xEF\xBB\xBF");
    const QByteArray gbHeading = inGb("编码,名称\n"), gbRow = inGb("A1,台式机\n");
    const QByteArray utf8Heading = u("编码,名称\n").toUtf8();
    struct Case
    {
        const char* what;
        QByteArray bytes;
        CsvEncoding asked;
        CsvEncoding used; // Detect: refused
        QString namedRow; // in the refusal
    };
    // Chinese characters here take two bytes in GB18030 and three in UTF-8. 台式机 has nine UTF-8
    // bytes, so read in pairs one byte is left over and the line break cannot complete it. 甲乙 has
    // six, which pair up into valid but wrong characters; decoding without an error is thus no
    // proof, and such a line must be recognised as UTF-8. The row named is always the first that
    // does not fit.
    const Case cases[] = {
        {"UTF-8 with its mark", mark + utf8Heading + u("A1,台式机\n").toUtf8(), CsvEncoding::Detect,
            CsvEncoding::Utf8, {}},
        {"UTF-8 without", utf8Heading, CsvEncoding::Detect, CsvEncoding::Utf8, {}},
        {"GB18030", gbHeading + gbRow, CsvEncoding::Detect, CsvEncoding::Gb18030, {}},
        {"the mark, then GB18030 lines", mark + gbHeading + gbRow, CsvEncoding::Detect, CsvEncoding::Detect,
            u("第 1 行")},
        {"the mark, UTF-8 headings, a GB18030 row", mark + utf8Heading + gbRow, CsvEncoding::Detect,
            CsvEncoding::Detect, u("第 2 行")},
        {"GB18030 with a UTF-8 line of an odd byte count", gbHeading + gbRow + u("A2,台式机\n").toUtf8(),
            CsvEncoding::Detect, CsvEncoding::Detect, u("第 3 行")},
        {"GB18030 with a UTF-8 line that is valid GB18030 too", gbHeading + gbRow + u("A2,甲乙\n").toUtf8(),
            CsvEncoding::Detect, CsvEncoding::Detect, u("第 3 行")},
        {"neither", QByteArray("A1,\xFF\xFF\n"), CsvEncoding::Detect, CsvEncoding::Detect, u("第 1 行")},
        {"GB18030 asked for, behind a mark", mark + gbHeading + gbRow, CsvEncoding::Gb18030,
            CsvEncoding::Gb18030, {}},
        {"UTF-8 asked for a GB18030 file", utf8Heading + gbRow, CsvEncoding::Utf8, CsvEncoding::Detect,
            u("第 2 行")},
    };
    for (const Case& c : cases) {
        const CsvReader::Decoded d = CsvReader::decode(c.bytes, c.asked);
        EXPECT_EQ(d.used, c.used) << c.what << ": " << d.error.toStdString();
        // Detect as the encoding used stands for a refusal. No text may come with it, so a caller
        // cannot import the part that was readable.
        if (c.used == CsvEncoding::Detect) {
            EXPECT_TRUE(d.error.contains(c.namedRow)) << c.what << ": " << d.error.toStdString();
            EXPECT_TRUE(d.text.isEmpty()) << c.what;
        } else {
            EXPECT_TRUE(d.error.isEmpty()) << c.what;
            // The text has to begin with the heading itself, which also proves that a mark in
            // front was dropped, even where GB18030 was asked for.
            EXPECT_TRUE(d.text.startsWith(u("编码,名称\n"))) << c.what << ": " << d.text.toStdString();
        }
    }
}

// Both workbooks LibreOffice Calc wrote from one source (fixtures/make_calc_fixtures.sh) read as
// the same table: the merged title above the headings, date cells as dates, dates typed as text
// kept as text, the empty row left out, the formula's error value, the second sheet.
class CalcWorkbookTest : public testing::TestWithParam<const char*>
{
};

TEST_P(CalcWorkbookTest, ReadsAsTheSourceSays)
{
    auto reader = openOk(fixture(GetParam()));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->sheetNames(), QStringList({u("资产清单"), u("说明")}));
    QString error;
    SheetTable table;
    ASSERT_TRUE(table.load(*reader, 0, {}, &error)) << error.toStdString();
    // The reverse of the libxlsxwriter test: here the captions contain blanks and the sheet's
    // headings have none.
    table.setHeadingRow(table.guessHeadingRow({u("编    码"), u("名    称"), u("原值")}));
    EXPECT_EQ(table.headingRow(), 1) << "the merged title row is skipped";
    EXPECT_EQ(table.headings().mid(0, 4), QStringList({u("编码"), u("名称"), u("资产分类"), u("购入日期")}));
    EXPECT_EQ(table.columnCount(), 10);
    ASSERT_EQ(table.dataCount(), 5) << "the empty row is not kept";
    // Title and headings take rows 1 and 2, so data row 3 would be sheet row 6; the empty row left
    // out above it makes it 7.
    EXPECT_EQ(table.dataRowNumber(3), 7) << "rows keep their numbers in the sheet";

    // Only one of text and number is compared, depending on kind; the other is a filler.
    struct Expected
    {
        int row, column;
        K kind;
        QString text;
        double number;
    };
    // Several texts look like values: an amount with a currency sign, a day that does not exist, a
    // number in words, a full-width digit. The reader must pass them on as text, unchanged and
    // without complaint.
    const Expected cells[] = {
        {0, 0, K::Text, u("XL-001"), 0},
        {0, 2, K::Text, u("\\\\电子设备\\计算机\\台式机"), 0},
        {0, 5, K::Number, {}, 5800},
        {1, 3, K::Text, u("2022年12月5日"), 0},
        {1, 4, K::Text, u("2023/1/1"), 0},
        {1, 5, K::Text, u("￥1,250.50"), 0},
        {1, 6, K::Empty, {}, 0},
        {2, 4, K::Text, u("2021-13-40"), 0},
        {2, 5, K::Error, u("#DIV/0!"), 0},
        {3, 5, K::Text, u("二十万"), 0},
        {3, 6, K::Text, u("８"), 0},
        {4, 2, K::Empty, {}, 0},
    };
    for (const Expected& e : cells) {
        const SheetCell& c = table.cell(e.row, e.column);
        // Adds the position to any failure in this round, which the line number alone would not
        // reveal in a loop.
        SCOPED_TRACE(testing::Message() << "data row " << e.row << " column " << e.column);
        EXPECT_EQ(c.kind, e.kind);
        if (e.kind == K::Number)
            EXPECT_DOUBLE_EQ(c.number, e.number);
        else
            EXPECT_EQ(c.text, e.text);
    }
    const struct
    {
        int row, column;
        QDate date;
    } dates[] = {{0, 3, QDate(2023, 3, 15)}, {0, 4, QDate(2023, 4, 1)}, {2, 3, QDate(2021, 6, 30)},
        {4, 4, QDate(2024, 5, 20)}};
    for (const auto& d : dates) {
        const SheetCell& c = table.cell(d.row, d.column);
        SCOPED_TRACE(testing::Message() << "date at data row " << d.row << " column " << d.column);
        // Stops at the first cell that is not a date, since dateTime() is meaningful for date
        // cells only.
        ASSERT_EQ(c.kind, K::Date);
        EXPECT_EQ(c.dateTime().date(), d.date);
    }

    const QList<ReadRow> notes = readAll(*reader, 1);
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes[0].cells.value(0).text, u("填表说明"));
    EXPECT_EQ(notes[1].cells.value(1).kind, K::Date);
}

// Test names may hold only letters, digits and underscores, so the file name with its dot cannot
// serve and the extension is used. Testing for .xls at the end is enough to tell them apart, as
// .xlsx does not end in it.
INSTANTIATE_TEST_SUITE_P(LibreOfficeCalc, CalcWorkbookTest,
    testing::Values("calc_register.xlsx", "calc_register.xls"),
    [](const testing::TestParamInfo<const char*>& info) {
        return QString::fromUtf8(info.param).endsWith(QLatin1String(".xls")) ? std::string("xls")
                                                                             : std::string("xlsx");
    });
