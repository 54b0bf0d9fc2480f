/*
 * Writes small tables into a temporary directory and compares the CSV output byte for byte, then
 * checks how a failed write is reported and how sheet names are cleaned. The cells are fetched
 * through the table's value callback, which refers to the test's own rows, so those must outlive
 * the write.
 */
#include "TableWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The marker text keeps a file that cannot be opened apart from one that is empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// Values, not display texts: numbers plain, dates as ISO dates, NULL and the placeholder date
// empty, fields quoted only where a spreadsheet would split them otherwise.
TEST(TableWriter, WritesCsvAsSpreadsheetsReadIt)
{
    QTemporaryDir dir;
    const QList<QList<QVariant>> rows = {
        {"A1", 1234.5, QDate(2012, 3, 1), "plain"},
        {"a,b", QVariant(), QStringLiteral("1900-08-14"), "say \"hi\""},
        {"x", 7, QDateTime(QDate(2012, 3, 1), QTime(8, 30)), "two\nlines"},
        {"00123", "12.50", QStringLiteral("2012-03-01 08:30:00"), QString()},
    };
    TableDescription table;
    table.title = QStringLiteral("资产");
    // The number after each heading is its position in the output. Position 1 is not taken, so
    // each line has an empty second field. The callback gets the index within columns, 0 to 3, as
    // the rows hold four cells.
    table.columns = {
        {"编码", 0}, {"原值", 2, {}, QStringLiteral("￥,0.00")}, {"日期", 3, {}, "yyyy-MM-dd"}, {"备注", 4}};
    table.rowCount = int(rows.size());
    table.value = [&](int r, int c) { return rows[r][c]; };

    const QString path = dir.filePath("t.csv");
    QString error;
    ASSERT_TRUE(TableWriter::write(table, path, &error)) << error.toStdString();
    // "12.50" loses its last zero in the number column, while "00123" keeps its leading ones in
    // the plain column. Records end in \r\n, but the line break inside a quoted field stays \n.
    EXPECT_EQ(readAll(path),
        "\xEF\xBB\xBF"
            + QStringLiteral("编码,,原值,日期,备注\r\n"
                             "A1,,1234.5,2012-03-01,plain\r\n"
                             "\"a,b\",,,,\"say \"\"hi\"\"\"\r\n"
                             "x,,7,2012-03-01 08:30:00,\"two\nlines\"\r\n"
                             "00123,,12.5,2012-03-01 08:30:00,\r\n")
                  .toUtf8());
}

TEST(TableWriter, AFailedWriteSaysWhyAndLeavesNoFile)
{
    QTemporaryDir dir;
    TableDescription table;
    table.columns = {{"编码", 0}};
    for (const QString name : {"t.csv", "t.xlsx"}) {
        // The subdirectory does not exist, so the file cannot be created in either format.
        const QString path = dir.filePath(QStringLiteral("missing/") + name);
        QString error;
        EXPECT_FALSE(TableWriter::write(table, path, &error)) << name.toStdString();
        EXPECT_FALSE(error.isEmpty()) << name.toStdString();
        EXPECT_FALSE(QFile::exists(path)) << name.toStdString();
    }
}

TEST(TableWriter, SheetNamesAreAcceptedBySpreadsheets)
{
    EXPECT_EQ(TableWriter::sheetName(QStringLiteral("资产[2012]/部门:A?")), QStringLiteral("资产2012部门A"));
    // Excel allows 31 characters in a sheet name, so 40 are cut. A name with nothing usable left
    // becomes "Sheet1".
    EXPECT_EQ(TableWriter::sheetName(QString(40, QChar(u'表'))).size(), 31);
    EXPECT_EQ(TableWriter::sheetName(" */ "), "Sheet1");
    EXPECT_EQ(TableWriter::sheetName("'a'"), "a");
}
