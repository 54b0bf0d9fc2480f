/*
 * Reads zipped XML workbooks through libzip and Qt's stream parser. Opening loads what cells refer
 * to by index: the sheet parts, the shared strings and which styles show dates. Reading a sheet
 * then streams its XML, resolves each cell against those lists and hands over a row at its end
 * tag. The lists must therefore be complete and in file order before any sheet is read. The
 * workbook part and its relationships are required, while strings and styles may be absent.
 */
#include "XlsxReader.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <cmath>
#include <zip.h>

namespace {

// One part of the package read as XML, fed to the reader a block at a time so that a sheet of any
// size is never held whole.
class PartStream
{
public:
    PartStream(zip_t* archive, const QString& name)
    {
        // Stays null when the package has no such part. Parsing then ends at once with failed()
        // set, so optional parts need the exists() test first.
        m_file = zip_fopen(archive, name.toUtf8().constData(), ZIP_FL_NOCASE);
    }
    ~PartStream()
    {
        if (m_file)
            zip_fclose(m_file);
    }
    // A copy would close the same handle a second time.
    PartStream(const PartStream&) = delete;
    PartStream& operator=(const PartStream&) = delete;

    bool exists() const { return m_file != nullptr; }
    QXmlStreamReader& xml() { return m_xml; }
    // The next token; false at the end of the document or on an error (failed() tells).
    bool next()
    {
        for (;;) {
            m_xml.readNext();
            // This error only means that the data given so far is used up, which is also the state
            // before the first block. After more data the parser resumes where it stopped. If none
            // is left, the error stays, so a part cut short counts as failed.
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                if (!feed())
                    return false;
                continue;
            }
            return !m_xml.atEnd() && !m_xml.hasError();
        }
    }
    bool failed() const { return m_readError || m_xml.hasError(); }
    // The text of the current element up to its end tag, child elements' text included.
    QString elementText()
    {
        QString text;
        // The caller has just read the start tag, hence 1. The matching end tag is consumed here,
        // so the caller must not count it again.
        int depth = 1;
        while (depth > 0 && next()) {
            if (m_xml.isStartElement())
                ++depth;
            else if (m_xml.isEndElement())
                --depth;
            else if (m_xml.isCharacters())
                text += m_xml.text();
        }
        return text;
    }

private:
    bool feed()
    {
        if (!m_file || m_ended)
            return false;
        char buffer[1 << 16];
        const zip_int64_t n = zip_fread(m_file, buffer, sizeof buffer);
        if (n < 0) {
            m_readError = true;
            return false;
        }
        if (n == 0) {
            m_ended = true;
            return false;
        }
        // The parser gets its own copy of the bytes, as the buffer is gone after the return.
        m_xml.addData(QByteArray(buffer, int(n)));
        return true;
    }

    zip_file_t* m_file = nullptr;
    QXmlStreamReader m_xml;
    bool m_ended = false;
    bool m_readError = false;
};

QString attribute(const QXmlStreamReader& xml, QLatin1String name)
{
    return xml.attributes().value(name).toString();
}

// A part named in a relationship, as a path inside the package.
QString resolvePart(const QString& target)
{
    // "/xl/worksheets/sheet1.xml" only loses its slash, since zip entries have none in front.
    // "worksheets/sheet1.xml" is relative to the workbook's folder and gets "xl/" in front.
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QString t = target;
    if (t.startsWith(QLatin1String("./")))
        t = t.mid(2);
    return QStringLiteral("xl/") + t;
}

QDateTime serialDate(double serial, bool date1904)
{
    double day = std::floor(serial);
    const qint64 seconds = qRound64((serial - day) * 86400.0);
    QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // Serials before 1900-03-01 count the 29th of February 1900 that never was.
    if (!date1904 && serial < 61)
        base = QDate(1899, 12, 31);
    return QDateTime(base.addDays(qint64(day)), QTime(0, 0)).addSecs(seconds);
}

} // namespace

XlsxReader::~XlsxReader()
{
    // Nothing is ever changed, so the archive is dropped without a write.
    if (m_zip)
        zip_discard(m_zip);
}

std::unique_ptr<SpreadsheetReader> XlsxReader::open(const QString& path, QString* error)
{
    std::unique_ptr<XlsxReader> reader(new XlsxReader);
    reader->m_path = path;
    int code = 0;
    reader->m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!reader->m_zip) {
        *error = damagedText(path);
        return nullptr;
    }
    // A failure in any step destroys the reader, which closes the archive.
    if (!reader->readWorkbook(error) || !reader->readSharedStrings(error) || !reader->readStyles(error))
        return nullptr;
    return reader;
}

bool XlsxReader::readWorkbook(QString* error)
{
    // Sheets name their parts only by relationship id, so the ids have to be known before the
    // workbook part is read.
    QHash<QString, QString> targets;
    {
        PartStream rels(m_zip, QStringLiteral("xl/_rels/workbook.xml.rels"));
        while (rels.next()) {
            if (rels.xml().isStartElement() && rels.xml().name() == QLatin1String("Relationship"))
                targets.insert(attribute(rels.xml(), QLatin1String("Id")),
                    resolvePart(attribute(rels.xml(), QLatin1String("Target"))));
        }
        if (!rels.exists() || rels.failed()) {
            *error = damagedText(m_path);
            return false;
        }
    }
    PartStream book(m_zip, QStringLiteral("xl/workbook.xml"));
    while (book.next()) {
        QXmlStreamReader& xml = book.xml();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("workbookPr")) {
            const QString v = attribute(xml, QLatin1String("date1904"));
            m_date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (xml.name() == QLatin1String("sheet")) {
            QString id;
            // The attribute carries a namespace prefix that the file may choose freely, so it is
            // found by its local name.
            for (const QXmlStreamAttribute& a : xml.attributes()) {
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
            }
            m_names << attribute(xml, QLatin1String("name"));
            // An id without a target stores an empty path, keeping names and parts at the same
            // indexes.
            m_parts << targets.value(id);
        }
    }
    if (!book.exists() || book.failed() || m_names.isEmpty()) {
        *error = damagedText(m_path);
        return false;
    }
    return true;
}

bool XlsxReader::readSharedStrings(QString* error)
{
    PartStream part(m_zip, QStringLiteral("xl/sharedStrings.xml"));
    // A workbook without shared texts may lack this part.
    if (!part.exists())
        return true;
    while (part.next()) {
        QXmlStreamReader& xml = part.xml();
        if (!xml.isStartElement() || xml.name() != QLatin1String("si"))
            continue;
        // The runs' texts make the string; phonetic guides (rPh) are not part of it.
        QString text;
        // Counts open elements from <si> on; the loop ends at its end tag. Two runs "ab" and "cd"
        // give "abcd".
        int depth = 1;
        bool phonetic = false;
        while (depth > 0 && part.next()) {
            if (xml.isStartElement()) {
                ++depth;
                if (xml.name() == QLatin1String("rPh"))
                    phonetic = true;
            } else if (xml.isEndElement()) {
                --depth;
                if (xml.name() == QLatin1String("rPh"))
                    phonetic = false;
            } else if (xml.isCharacters() && !phonetic) {
                text += xml.text();
            }
        }
        // Empty strings are kept as well, because cells refer to strings by position.
        m_shared << text;
    }
    if (part.failed()) {
        *error = damagedText(m_path);
        return false;
    }
    return true;
}

bool XlsxReader::readStyles(QString* error)
{
    PartStream part(m_zip, QStringLiteral("xl/styles.xml"));
    // Without styles no cell is known to be a date, and numbers stay numbers.
    if (!part.exists())
        return true;
    QHash<int, QString> custom;
    // Needed because <xf> also occurs in the list of named styles, whose entries would shift the
    // indexes that cells use.
    bool inCellXfs = false;
    while (part.next()) {
        QXmlStreamReader& xml = part.xml();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("numFmt")) {
                // The format puts these custom codes ahead of the cell styles, so they are known
                // when a style looks one up.
                custom.insert(attribute(xml, QLatin1String("numFmtId")).toInt(),
                    attribute(xml, QLatin1String("formatCode")));
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = attribute(xml, QLatin1String("numFmtId")).toInt();
                // A built-in id has no custom code and passes an empty one; the id alone then
                // decides.
                m_dateStyle << isDateFormat(id, custom.value(id));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    if (part.failed()) {
        *error = damagedText(m_path);
        return false;
    }
    return true;
}

bool XlsxReader::isDateFormat(int id, const QString& code)
{
    // Built-in formats, with the ones East Asian versions use for their local dates.
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return false;
    // Only the first section decides; literals, escapes and bracketed parts (colours, locales)
    // are not part of the pattern.
    bool quoted = false;
    // Examples: "yyyy-mm-dd" is a date at its first letter, 0.0"d" is not because the d is quoted,
    // and [Red]0 is not because the bracket is skipped. "[h]:mm" counts through its m, while a
    // pattern of hours alone stays a number.
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != QLatin1Char('"');
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // These three take the following character as a literal or a width, so it is skipped
            // with them.
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i);
            if (end < 0)
                return false;
            i = end;
        } else if (c == QLatin1Char(';')) {
            return false;
        } else {
            const QChar l = c.toLower();
            if (l == QLatin1Char('y') || l == QLatin1Char('m') || l == QLatin1Char('d'))
                return true;
        }
    }
    return false;
}

int XlsxReader::columnOfReference(QStringView ref)
{
    // "AB12": A gives 1, B gives 1 * 26 + 2 = 28, the digit ends the loop, and the result is 27.
    int column = 0;
    int letters = 0;
    for (QChar c : ref) {
        const char16_t u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            column = column * 26 + (u - 'A' + 1);
        else if (u >= 'a' && u <= 'z')
            column = column * 26 + (u - 'a' + 1);
        else
            break;
        // Three letters reach at most index 18277, which also bounds the empty cells a single
        // reference can make the reader add.
        if (++letters > 3)
            return -1;
    }
    return letters == 0 ? -1 : column - 1;
}

bool XlsxReader::readSheet(int sheet, const RowHandler& row, QString* error)
{
    if (sheet < 0 || sheet >= m_parts.size()) {
        *error = damagedText(m_path);
        return false;
    }
    PartStream part(m_zip, m_parts.at(sheet));
    if (!part.exists()) {
        *error = damagedText(m_path);
        return false;
    }
    QXmlStreamReader& xml = part.xml();
    SheetRow cells;
    int rowNumber = 0;
    bool inData = false;
    while (part.next()) {
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("sheetData")) {
                inData = true;
            } else if (inData && name == QLatin1String("row")) {
                const int r = xml.attributes().value(QLatin1String("r")).toInt();
                // The row number is optional in the format; a row without one follows the previous
                // row.
                rowNumber = r > 0 ? r : rowNumber + 1;
                cells.clear();
            } else if (inData && name == QLatin1String("c")) {
                // Kept as a copy because type is a view into it and is still used after the loop
                // below has moved the parser on.
                const QXmlStreamAttributes attrs = xml.attributes();
                int column = columnOfReference(attrs.value(QLatin1String("r")));
                if (column < 0)
                    column = int(cells.size());
                const QStringView type = attrs.value(QLatin1String("t"));
                const int style = attrs.value(QLatin1String("s")).toInt();
                QString value;
                bool hasValue = false;
                // The cell's children: the cached value <v>, an inline string <is>, a formula <f>.
                int depth = 1;
                while (depth > 0 && part.next()) {
                    if (xml.isStartElement()) {
                        if (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("is")) {
                            // This consumes the end tag of the value, so depth stays as it is;
                            // other children are counted in and out, and their text, such as a
                            // formula, is passed over.
                            value = part.elementText();
                            hasValue = true;
                        } else {
                            ++depth;
                        }
                    } else if (xml.isEndElement()) {
                        --depth;
                    }
                }
                SheetCell cell;
                // A cell with formatting but no value stays empty and is left out below.
                if (hasValue) {
                    if (type == QLatin1String("s")) {
                        bool ok = false;
                        const int index = value.toInt(&ok);
                        // The index comes from the file, so it is checked before the list is
                        // accessed.
                        if (!ok || index < 0 || index >= m_shared.size()) {
                            *error = damagedText(m_path);
                            return false;
                        }
                        cell = SheetCell::ofText(m_shared.at(index));
                    } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")) {
                        cell = SheetCell::ofText(value);
                    } else if (type == QLatin1String("b")) {
                        cell = SheetCell::ofBool(value.trimmed() == QLatin1String("1"));
                    } else if (type == QLatin1String("e")) {
                        cell = SheetCell::ofError(value);
                    } else if (type == QLatin1String("d")) {
                        const QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
                        // A date that does not parse is kept as text, so the operator still sees
                        // what the cell held.
                        cell = dt.isValid() ? SheetCell::ofDate(dt) : SheetCell::ofText(value);
                    } else {
                        // Plain numbers and dates look alike in the file; only the cell's style
                        // tells them apart. A missing style attribute reads as 0, the first style.
                        bool ok = false;
                        const double number = value.toDouble(&ok);
                        if (!ok)
                            cell = SheetCell::ofText(value);
                        else if (style >= 0 && style < m_dateStyle.size() && m_dateStyle.at(style))
                            cell = SheetCell::ofDate(serialDate(number, m_date1904));
                        else
                            cell = SheetCell::ofNumber(number);
                    }
                }
                if (!cell.isEmpty()) {
                    // With only A filled, a cell in D has column 3: two empty cells are added,
                    // then the cell itself. A cell whose place is already taken, by a repeated or
                    // late reference, replaces what is there.
                    while (cells.size() < column)
                        cells.append(SheetCell());
                    if (cells.size() == column)
                        cells.append(cell);
                    else
                        cells[column] = cell;
                }
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("row") && inData) {
                // Empty cells are added only ahead of a filled one, so a row handed over ends with
                // a filled cell. A false answer from the handler is a requested stop, not an
                // error.
                if (!cells.isEmpty() && !row(rowNumber, cells))
                    return true;
                cells.clear();
            } else if (xml.name() == QLatin1String("sheetData")) {
                inData = false;
            }
        }
    }
    // Damage may show only after rows have been handed over, so the receiver has to discard them
    // when this returns false.
    if (part.failed()) {
        *error = damagedText(m_path);
        return false;
    }
    return true;
}
