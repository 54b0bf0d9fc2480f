/*
 * Turns a delimited text file into numbered rows of cells. Opening only checks that the path is
 * readable and remembers it; readSheet reads, decodes and splits the whole file anew on each call,
 * so a file that vanished in between is reported only there. The encoding is settled first, then
 * the separator from the first line, and one walk over the characters hands each line to the row
 * handler as soon as it ends.
 */
#include "CsvReader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

std::unique_ptr<SpreadsheetReader> CsvReader::open(const QString& path, QString* error)
{
    QFileInfo info(path);
    if (!info.isReadable()) {
        *error = QStringLiteral("无法打开文件：%1").arg(path);
        return nullptr;
    }
    auto reader = std::make_unique<CsvReader>();
    reader->m_path = path;
    reader->m_name = info.completeBaseName();
    return reader;
}

QString CsvReader::decode(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    // Stateless makes a sequence cut off at the end of the bytes count as an error too, instead of
    // being held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb("GB18030");
    if (gb.isValid())
        return gb.decode(bytes);
    return text;
}

QChar CsvReader::detectSeparator(const QString& text)
{
    int comma = 0, semicolon = 0, tab = 0;
    bool quoted = false;
    for (QChar c : text) {
        // A doubled quote flips the state twice and so changes nothing. A line break inside quotes
        // does not end the first line.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            break;
        else if (c == QLatin1Char(','))
            ++comma;
        else if (c == QLatin1Char(';'))
            ++semicolon;
        else if (c == QLatin1Char('\t'))
            ++tab;
    }
    // Ties fall to the comma: one semicolon and one comma give the comma.
    if (tab > comma && tab >= semicolon)
        return QLatin1Char('\t');
    if (semicolon > comma)
        return QLatin1Char(';');
    return QLatin1Char(',');
}

bool CsvReader::readSheet(int sheet, const RowHandler& row, QString* error)
{
    QFile file(m_path);
    if (sheet != 0 || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开文件：%1").arg(m_path);
        return false;
    }
    const QString text = decode(file.readAll());
    const QChar sep = detectSeparator(text);
    SheetRow cells;
    QString field;
    bool quoted = false;
    bool fieldWasQuoted = false;
    int number = 1;
    auto endField = [&] {
        cells.append(field.isEmpty() && !fieldWasQuoted ? SheetCell() : SheetCell::ofText(field));
        field.clear();
        fieldWasQuoted = false;
    };
    // Hands on a finished line; false when the handler asked to stop.
    auto endLine = [&]() -> bool {
        endField();
        // A line left without cells is not handed on, yet it still takes a number, so later rows
        // keep their place in the file. A quoted field running over two lines counts as one row.
        while (!cells.isEmpty() && cells.constLast().isEmpty())
            cells.removeLast();
        const bool go = cells.isEmpty() || row(number, cells);
        cells.clear();
        ++number;
        return go;
    };
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.isEmpty()) {
            // A quote opens a field only at its start; in 5"x it is an ordinary character.
            quoted = true;
            fieldWasQuoted = true;
        } else if (c == sep) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            // A stop asked for by the handler is no failure, hence true.
            if (!endLine())
                return true;
        } else {
            field += c;
        }
    }
    // The last line may lack a line break; after a final break nothing is pending and no extra row
    // arises.
    if (!field.isEmpty() || !cells.isEmpty() || fieldWasQuoted)
        endLine();
    return true;
}
