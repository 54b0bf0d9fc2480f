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

namespace {

const QByteArray kUtf8Mark("\xEF\xBB\xBF");

QStringDecoder strictDecoder(CsvEncoding encoding)
{
    if (encoding == CsvEncoding::Gb18030)
        return QStringDecoder("GB18030", QStringDecoder::Flag::Stateless);
    return QStringDecoder(QStringConverter::Utf8, QStringDecoder::Flag::Stateless);
}

// The number (from 1) of the first line of bytes that is not valid in the encoding; 0 when every
// line is. A line break byte is never part of a character in either encoding, so the lines can be
// checked one by one.
int firstBadLine(const QList<QByteArray>& lines, CsvEncoding encoding)
{
    for (int i = 0; i < lines.size(); ++i) {
        QStringDecoder decoder = strictDecoder(encoding);
        // The decoding runs when its result is taken (decode() itself is lazy).
        const QString text = decoder.decode(lines.at(i));
        if (decoder.hasError())
            return i + 1;
    }
    return 0;
}

// A line that is valid UTF-8 and holds characters of three bytes or more there (every Chinese
// character is one): in a file that is otherwise GB18030, that line was written as UTF-8. GB18030
// text almost never lines up as such; the operator can still choose GB18030 for the file.
bool looksUtf8(const QByteArray& line)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(line);
    if (decoder.hasError())
        return false;
    for (QChar c : text) {
        if (c.unicode() >= 0x800)
            return true;
    }
    return false;
}

QString decodeAs(const QByteArray& bytes, CsvEncoding encoding)
{
    if (encoding == CsvEncoding::Utf8)
        return QString::fromUtf8(bytes);
    QStringDecoder gb("GB18030");
    return gb.decode(bytes);
}

} // namespace

QString CsvReader::encodingName(CsvEncoding encoding)
{
    switch (encoding) {
    case CsvEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case CsvEncoding::Gb18030:
        return QStringLiteral("GB18030");
    case CsvEncoding::Detect:
        break;
    }
    return QStringLiteral("自动识别");
}

CsvReader::Decoded CsvReader::decode(const QByteArray& bytes, CsvEncoding encoding)
{
    Decoded out;
    const bool marked = bytes.startsWith(kUtf8Mark);
    const QByteArray body = marked ? bytes.mid(kUtf8Mark.size()) : bytes;
    const QList<QByteArray> lines = body.split('\n');
    auto refuse = [&](const QString& why) {
        out.error = why + QStringLiteral("未导入任何数据。");
        return out;
    };
    auto accept = [&](CsvEncoding used) {
        out.used = used;
        out.text = decodeAs(body, used);
        return out;
    };
    if (encoding != CsvEncoding::Detect) {
        const int bad = firstBadLine(lines, encoding);
        if (bad > 0)
            return refuse(
                QStringLiteral("按 %1 编码读取时，第 %2 行无法解码，").arg(encodingName(encoding)).arg(bad));
        return accept(encoding);
    }
    const int badUtf8 = firstBadLine(lines, CsvEncoding::Utf8);
    if (badUtf8 == 0)
        return accept(CsvEncoding::Utf8);
    // The mark says UTF-8: lines of another encoding behind it are a mixed file, whatever they are.
    if (marked)
        return refuse(QStringLiteral("文件以 UTF-8 标记开头，但第 %1 行不是有效的 UTF-8 文本"
                                     "（文件混用了不同的编码），")
                          .arg(badUtf8));
    const int badGb = firstBadLine(lines, CsvEncoding::Gb18030);
    if (badGb > 0)
        return refuse(QStringLiteral("文件既不是有效的 UTF-8 文本，也不是有效的 GB18030 文本："
                                     "第 %1 行无法解码，")
                          .arg(badGb));
    for (int i = 0; i < lines.size(); ++i) {
        if (looksUtf8(lines.at(i)))
            return refuse(QStringLiteral("文件混用了不同的编码：第 %1 行是 UTF-8 文本，第 %2 行是 GB18030 "
                                         "文本，请把文件统一保存为一种编码后再导入（或在向导中选择编码），")
                              .arg(i + 1)
                              .arg(badUtf8));
    }
    return accept(CsvEncoding::Gb18030);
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
    const Decoded decoded = decode(file.readAll(), m_encoding);
    if (!decoded.error.isEmpty()) {
        *error = QStringLiteral("%1：%2").arg(QFileInfo(m_path).fileName(), decoded.error);
        return false;
    }
    m_used = decoded.used;
    const QString& text = decoded.text;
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
            quoted = true;
            fieldWasQuoted = true;
        } else if (c == sep) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            if (!endLine())
                return true;
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !cells.isEmpty() || fieldWasQuoted)
        endLine();
    return true;
}
