#pragma once

#include "SheetCell.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// A workbook opened for reading: its sheet names and, sheet by sheet, its rows of typed cells.
// Readers stream: a sheet is never held whole by the reader.
class SpreadsheetReader
{
public:
    virtual ~SpreadsheetReader() = default;

    virtual QStringList sheetNames() const = 0;

    // Gets each row of a sheet that holds a cell, in order: its number in the sheet (from 1) and
    // its cells from the first column, gaps as empty cells. Returning false stops the reading
    // (not a failure).
    using RowHandler = std::function<bool(int number, const SheetRow& cells)>;
    // False with a message for the operator in error when the sheet cannot be read.
    virtual bool readSheet(int sheet, const RowHandler& row, QString* error) = 0;

    // Opens a workbook (.xlsx, .xls) by what the file holds, or a .csv file by its name. Null
    // with a message for the operator in error when the file cannot be read as any of them.
    static std::unique_ptr<SpreadsheetReader> open(const QString& path, QString* error);

    // Messages shared by the readers.
    static QString damagedText(const QString& path); // "文件已损坏或不完整…"
    static QString passwordText(); // a password-protected workbook
};
