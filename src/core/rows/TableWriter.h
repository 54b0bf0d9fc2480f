#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class QIODevice;
class RowSource;

// One column of a written table.
struct TableColumn
{
    QString heading = {};
    int position = 0; // the spreadsheet column, from 0; columns between stay empty
    QString field = {}; // the row source's field; not needed with a value callback
    QString pattern = {}; // display pattern in the lists' notation (NumberFormat); empty for text
    double width = 0; // in characters; 0 leaves the spreadsheet's default
};

// A table to write: its title, its columns and where the rows come from. With rows set, row r's
// column c is rows->value(r, field of c) for r below rows->count(); otherwise it is value(r, c)
// for r below rowCount.
struct TableDescription
{
    QString title;
    QList<TableColumn> columns;
    RowSource* rows = nullptr;
    int rowCount = 0;
    std::function<QVariant(int row, int column)> value;
};

// Writes a table as a spreadsheet (.xlsx) or as CSV, with the stored values rather than their
// display texts. Row 1 holds the headings; each row follows. Headings "上|下" give two heading
// rows, the upper part merged over the columns that share it (in CSV, written once over them).
// NULL and the placeholder date 1900-08-14 are empty cells. In a workbook, numbers are numbers
// under the column's pattern translated into a spreadsheet format, dates are dates (under the
// column's pattern, or yyyy-mm-dd without one), everything else text under the text format "@". In CSV (UTF-8
// with a byte order mark, comma-separated, CRLF, quoted where a field holds a comma, a quote or a line
// break), numbers are plain decimals and dates "yyyy-MM-dd[ hh:mm:ss]", which spreadsheets read as such.
class TableWriter
{
public:
    // False with the reason in error.
    static bool writeXlsx(const TableDescription& table, const QString& path, QString* error);
    static bool writeCsv(const TableDescription& table, const QString& path, QString* error);
    // The same CSV onto an open device (standard output of the command line), without the byte
    // order mark, which a script reading the stream would take for part of the first heading.
    static bool writeCsv(const TableDescription& table, QIODevice* device, QString* error);
    // CSV for a path ending in ".csv" (any case), else a workbook.
    static bool write(const TableDescription& table, const QString& path, QString* error);

    // A sheet name the spreadsheet accepts: without []:*?/\, at most 31 characters, never empty.
    static QString sheetName(const QString& title);
    // A field of a CSV line, quoted when it must be.
    static QString csvField(const QString& text);
};
