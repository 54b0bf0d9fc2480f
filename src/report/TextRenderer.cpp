/*
 * Writes report pages as fixed-width text or semicolon-separated CSV. begin() opens the file,
 * page() converts the rows from PageGrid and writes them as UTF-8, and finish() hands the file
 * over to be committed; cancel() or the destructor abandons it. page() needs a begin() that
 * succeeded, since that creates m_file.
 */
#include "TextRenderer.h"

#include "OutputFile.h"
#include "PageGrid.h"
#include "ReportPage.h"

namespace {
constexpr int UnitsPerCharacter = 25;

// Quotes only where a separator, a quote or a line feed requires it: a"b becomes "a""b".
QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')))
        return text;
    QString q = text;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}
} // namespace

int TextRenderer::displayWidth(const QString& text)
{
    int w = 0;
    // Counts UTF-16 units, so a character stored as a surrogate pair adds 1 + 1 = 2.
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // East Asian wide forms: CJK, Hangul, full-width punctuation.
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF)
            || (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F)
            || (u >= 0xFF00 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6);
        w += wide ? 2 : 1;
    }
    return w;
}

bool TextRenderer::begin(const QString& path, QString* error)
{
    m_file = std::make_unique<QSaveFile>(path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        if (error)
            *error = m_file->errorString();
        return false;
    }
    if (m_kind == Kind::Csv)
        m_file->write("\xEF\xBB\xBF"); // spreadsheets read UTF-8 only with the mark
    return true;
}

bool TextRenderer::page(const ReportPage& page, QString* error)
{
    QString out;
    // The form feed goes between pages, so the last page has none after it.
    if (m_kind == Kind::PlainText && m_pages > 0)
        out += QLatin1Char('\f');
    for (const PageGrid::Row& row : PageGrid::rows(page)) {
        QString line;
        if (m_kind == Kind::Csv) {
            QStringList cells;
            for (const PageGrid::Cell& c : row)
                cells.append(csvField(c.text));
            line = cells.join(QLatin1Char(';'));
            out += line + QLatin1String("\r\n");
            continue;
        }
        int width = 0;
        // width counts the columns already filled. After "Total" (5), a cell at 250 goes to column
        // 10 behind five spaces, while one at 100 would belong at column 4 and gets a single space
        // instead.
        for (const PageGrid::Cell& c : row) {
            const int at = c.left / UnitsPerCharacter;
            if (width > 0 && at <= width) {
                line += QLatin1Char(' ');
                ++width;
            } else if (at > width) {
                line += QString(at - width, QLatin1Char(' '));
                width = at;
            }
            line += c.text;
            width += displayWidth(c.text);
        }
        out += line + QLatin1Char('\n');
    }
    ++m_pages;
    if (m_file->write(out.toUtf8()) < 0) {
        if (error)
            *error = m_file->errorString();
        return false;
    }
    return true;
}

bool TextRenderer::finish(QString* error)
{
    return CommitOutputFile(m_file, error);
}

void TextRenderer::cancel()
{
    CancelOutputFile(m_file);
}
