#pragma once

#include "SheetCell.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class SpreadsheetReader;

// The rows of one sheet in memory, with the row chosen as the heading row: the rows above it are
// left out (a title over the table), the rows below are the data. Rows without any cell are not
// kept.
class SheetTable
{
public:
    // The most data rows one import takes; a larger sheet is refused with a message.
    static int maxRows() { return 300000; }
    // A cell longer than this is refused while reading (no column holds that much).
    static int maxCellLength() { return 32767; }

    // Told the number of rows read so far; returns false to stop the reading.
    using Progress = std::function<bool(int rowsRead)>;
    // Reads a sheet; false with a message for the operator (empty when the progress stopped it)
    // and the table left empty otherwise.
    bool load(SpreadsheetReader& reader, int sheet, const Progress& progress, QString* error);
    void clear();

    int rowCount() const { return int(m_rows.size()); }
    const SheetRow& row(int i) const { return m_rows.at(i); }
    int rowNumber(int i) const { return m_numbers.at(i); } // in the sheet, from 1
    int columnCount() const { return m_columns; }

    // The index of the heading row among the rows (0 the first).
    int headingRow() const { return m_heading; }
    void setHeadingRow(int i) { m_heading = qBound(0, i, qMax(0, rowCount() - 1)); }
    // The first of the first twenty rows holding the most cells equal to one of names (blanks
    // and case aside); the first row when none holds any.
    int guessHeadingRow(const QStringList& names) const;

    // The column names: the heading row's texts; a blank heading is named after its column
    // ("列C"), a repeated one gets its column's letter too, so every name is unique.
    QStringList headings() const;
    int dataCount() const { return rowCount() > m_heading ? rowCount() - m_heading - 1 : 0; }
    const SheetCell& cell(int dataRow, int column) const;
    int dataRowNumber(int dataRow) const { return m_numbers.at(m_heading + 1 + dataRow); }

    // "A" for 0, "AB" for 27.
    static QString columnLetters(int column);
    // A heading or caption as it is compared: blanks dropped, case folded.
    static QString matchKey(const QString& text);

private:
    QList<SheetRow> m_rows;
    QList<int> m_numbers;
    int m_columns = 0;
    int m_heading = 0;
};
