/*
 * Keeps one sheet's rows in memory and presents them as headings and data around a movable heading
 * row. Loading takes rows from a reader's callback and empties the table again on a refusal, a
 * stop or a read error. The heading index then decides which row names the columns and where data
 * row 0 starts, so moving it shifts the data without reloading.
 */
#include "SheetTable.h"

#include "ImportConversion.h"
#include "SpreadsheetReader.h"

#include <QSet>

bool SheetTable::load(SpreadsheetReader& reader, int sheet, const Progress& progress, QString* error)
{
    clear();
    error->clear();
    bool tooMany = false;
    bool stopped = false;
    int tooLongRow = 0;
    // Returning false from the handler is no failure to the reader, so the flags tell a refusal or
    // a stop from a complete read.
    const bool read = reader.readSheet(
        sheet,
        [&](int number, const SheetRow& cells) {
            // The heading row and a title row or two above it come on top of the data rows.
            if (m_rows.size() > maxRows() + 20) {
                tooMany = true;
                return false;
            }
            for (const SheetCell& c : cells) {
                if (c.text.size() > maxCellLength()) {
                    tooLongRow = number;
                    return false;
                }
            }
            m_rows.append(cells);
            m_numbers.append(number);
            // The widest row sets the column count; shorter rows are stored as they come.
            m_columns = qMax(m_columns, int(cells.size()));
            if (progress && (m_rows.size() % 1000) == 0 && !progress(int(m_rows.size()))) {
                stopped = true;
                return false;
            }
            return true;
        },
        error);
    if (read && !tooMany && !stopped && tooLongRow == 0)
        return true;
    // A stop by the progress sets no message here, and a reader's own message is left as it is.
    if (tooMany)
        *error = QStringLiteral("工作表超过 %1 行，请分成几个文件导入。").arg(maxRows());
    else if (tooLongRow > 0)
        *error = QStringLiteral("第 %1 行有超过 %2 个字符的单元格，这不是资产资料，请检查文件。")
                     .arg(tooLongRow)
                     .arg(maxCellLength());
    clear();
    return false;
}

void SheetTable::clear()
{
    m_rows.clear();
    m_numbers.clear();
    m_columns = 0;
    m_heading = 0;
}

QString SheetTable::matchKey(const QString& text)
{
    // Blanks inside the text go too, so a heading broken over two lines matches a caption written
    // on one.
    QString key = ImportConversion::plainText(text).toCaseFolded();
    key.remove(QLatin1Char(' '));
    key.remove(QLatin1Char('\t'));
    key.remove(QLatin1Char('\n'));
    key.remove(QLatin1Char('\r'));
    return key;
}

int SheetTable::guessHeadingRow(const QStringList& names) const
{
    QSet<QString> keys;
    for (const QString& n : names) {
        const QString k = matchKey(n);
        // An empty key would make blank text cells count as hits.
        if (!k.isEmpty())
            keys.insert(k);
    }
    int best = 0;
    int bestHits = 0;
    for (int i = 0; i < qMin(20, rowCount()); ++i) {
        int hits = 0;
        for (const SheetCell& c : m_rows.at(i)) {
            if (c.kind == SheetCell::Kind::Text && keys.contains(matchKey(c.text)))
                ++hits;
        }
        // Strictly greater, so the upper row wins a tie: hits of 0, 3, 3 give index 1.
        if (hits > bestHits) {
            best = i;
            bestHits = hits;
        }
    }
    return best;
}

QString SheetTable::columnLetters(int column)
{
    QString s;
    // Letters have no zero digit, hence the c - 1. Column 27 starts as 28: 27 % 26 gives B, 27 /
    // 26 leaves 1, which gives A, so "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        s.prepend(QChar(char16_t('A' + (c - 1) % 26)));
    return s;
}

QStringList SheetTable::headings() const
{
    QStringList names;
    QSet<QString> seen;
    const SheetRow empty;
    const SheetRow& heading = rowCount() > 0 ? m_rows.at(m_heading) : empty;
    // Runs to the widest row, so columns beyond the heading row's end get names as well. "Name" in
    // columns A and C becomes "Name" and "Name(C)".
    for (int c = 0; c < m_columns; ++c) {
        QString name = c < heading.size() ? heading.at(c).display().trimmed() : QString();
        if (name.isEmpty())
            name = QStringLiteral("列") + columnLetters(c);
        else if (seen.contains(name))
            name += QStringLiteral("(%1)").arg(columnLetters(c));
        seen.insert(name);
        names << name;
    }
    return names;
}

// The data row must exist, but a column past the row's end is normal and yields a shared empty
// cell, static so that the reference stays valid.
const SheetCell& SheetTable::cell(int dataRow, int column) const
{
    static const SheetCell empty;
    const SheetRow& r = m_rows.at(m_heading + 1 + dataRow);
    return column >= 0 && column < r.size() ? r.at(column) : empty;
}
