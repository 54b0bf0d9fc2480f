#pragma once

#include <QHash>
#include <QList>
#include <QString>

// The formula cells of an older workbook (.xls) whose cached result is an error value, sheet by
// sheet. FreeXL reports such a cell as empty, which would import an original value that reads
// "#DIV/0!" in the spreadsheet as no value at all; these are found by walking the workbook
// stream's records. A file that cannot be walked gives none (FreeXL has read it already).
namespace BiffFormulaErrors {

// Per worksheet (in the order FreeXL numbers them, sheetCount of them), the error texts
// ("#DIV/0!") by key(row, column), both from 0.
QList<QHash<quint32, QString>> Read(const QString& path, int sheetCount);
inline quint32 key(unsigned row, unsigned column)
{
    return (quint32(row) << 8) | (column & 0xFF);
}

} // namespace BiffFormulaErrors
