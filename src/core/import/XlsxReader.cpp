/*
 * Reads the zip parts of an .xlsx workbook as streamed XML and turns each sheet into rows of typed
 * cells. open() first loads what every sheet depends on: the sheet list with its part names, the
 * shared strings and a date flag per cell format. readSheet() then streams one sheet's part,
 * resolves each cell against those tables and passes a finished row to the handler at its end tag.
 * PartStream lies under all of this, feeding the XML reader blocks as it runs dry. A damaged part
 * may show only at its end, so failed() is checked after each token loop.
 */
#include "XlsxReader.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QVarLengthArray>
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
        // A missing part leaves m_file null without any message; callers ask exists() and decide
        // whether the part was required.
        m_file = zip_fopen(archive, name.toUtf8().constData(), ZIP_FL_NOCASE);
    }
    ~PartStream()
    {
        if (m_file)
            zip_fclose(m_file);
    }
    // A copy would close the same zip entry twice.
    PartStream(const PartStream&) = delete;
    PartStream& operator=(const PartStream&) = delete;

    bool exists() const { return m_file != nullptr; }
    QXmlStreamReader& xml() { return m_xml; }
    // The next token; false at the end of the document or on an error (failed() tells).
    bool next()
    {
        for (;;) {
            m_xml.readNext();
            // Running out of input is the one error QXmlStreamReader recovers from: after
            // addData() it goes on, even in the middle of a tag. Any other error ends the loop
            // below.
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                // The premature-end error stays set when no more data comes, so a part cut off in
                // the middle makes failed() true.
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
        // The start tag has already been read, hence depth 1. For
        // <is><r><t>ab</t></r><r><t>c</t></r></is> the depth climbs to 3 and falls back twice, and
        // the result is "abc". The element's own end tag is consumed, so callers must not count it
        // again.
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
        // A negative count is a read or decompression error, remembered apart from the XML state
        // so that failed() reports it; zero is the ordinary end of the part.
        if (n < 0) {
            m_readError = true;
            return false;
        }
        if (n == 0) {
            m_ended = true;
            return false;
        }
        // The QByteArray constructor copies the bytes, which is needed because buffer is gone when
        // this returns.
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
    // Zip entry names have no leading slash: "/xl/worksheets/sheet1.xml" loses it, while the
    // relative "worksheets/sheet1.xml" is taken from the workbook's folder and gives the same
    // path.
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QString t = target;
    if (t.startsWith(QLatin1String("./")))
        t = t.mid(2);
    return QStringLiteral("xl/") + t;
}

// A serial day number as a Julian day, the fraction kept as the time of day. Plain arithmetic: a
// QDateTime would ask for the local time zone at each cell.
double serialJulianDay(double serial, bool date1904)
{
    // Worked values: serial 1 gives 1899-12-30 plus 2 days, 1900-01-01; serial 61 gives 1900-03-01
    // without the extra day; 45292.5 gives noon on 2024-01-01. In the 1904 system serial 0 is
    // 1904-01-01 itself.
    static const double base1900 = double(QDate(1899, 12, 30).toJulianDay());
    static const double base1904 = double(QDate(1904, 1, 1).toJulianDay());
    if (date1904)
        return base1904 + serial;
    // Serials before 1900-03-01 count the 29th of February 1900 that never was.
    return (serial < 61 ? base1900 + 1 : base1900) + serial;
}

// The characters of the current element up to its end tag, into buffer (cleared first), child
// elements' text included. For the short values of <v>, whose text a QString would copy only to
// be parsed.
bool readValue(PartStream& part, QVarLengthArray<char16_t, 64>& buffer)
{
    buffer.clear();
    QXmlStreamReader& xml = part.xml();
    int depth = 1;
    while (depth > 0 && part.next()) {
        if (xml.isStartElement()) {
            ++depth;
        } else if (xml.isEndElement()) {
            --depth;
        } else if (xml.isCharacters()) {
            const QStringView t = xml.text();
            // The characters are copied because the view is good only until the next token is
            // read. A value split over several tokens is joined here.
            buffer.append(t.utf16(), t.size());
        }
    }
    return depth == 0;
}

} // namespace

XlsxReader::~XlsxReader()
{
    // zip_discard closes the archive without trying to write anything back, and releases it even
    // where zip_close would fail.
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
    // All three must succeed before a sheet can be read. The chain stops at the first failure, so
    // error holds that one's message; the destructor closes the archive.
    if (!reader->readWorkbook(error) || !reader->readSharedStrings(error) || !reader->readStyles(error))
        return nullptr;
    return reader;
}

bool XlsxReader::readWorkbook(QString* error)
{
    // The workbook part gives only a relationship id for each sheet, so the map from id to part
    // name has to be complete before that part is read.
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
            for (const QXmlStreamAttribute& a : xml.attributes()) {
                // name() is the local name without its prefix, so this matches r:id whatever
                // prefix the file binds to the relationships namespace; sheetId is a different
                // name and does not match.
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
            }
            m_names << attribute(xml, QLatin1String("name"));
            // Appended together with the name so that one index serves both lists. An unknown id
            // gives an empty part name and does not stop the other sheets from being read.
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
    // The part is optional: a workbook without shared texts may leave it out. The list then stays
    // empty, and a cell that refers to it fails the index check in readSheet().
    if (!part.exists())
        return true;
    while (part.next()) {
        QXmlStreamReader& xml = part.xml();
        if (!xml.isStartElement() || xml.name() != QLatin1String("si"))
            continue;
        // The runs' texts make the string; phonetic guides (rPh) are not part of it.
        QString text;
        int depth = 1;
        bool phonetic = false;
        while (depth > 0 && part.next()) {
            if (xml.isStartElement()) {
                ++depth;
                // Text inside the guide is skipped until its end tag: 東京 followed by an rPh
                // holding トウキョウ gives just 東京.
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
        // Every si adds one entry, an empty one included, because cells refer to strings by
        // position; leaving one out would shift all the later texts.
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
    // Without styles no format counts as a date, and numeric cells stay plain numbers.
    if (!part.exists())
        return true;
    QHash<int, QString> custom;
    // xf elements also occur under cellStyleXfs, but a cell's s attribute counts only those in
    // cellXfs. Taking the others would shift every index in m_dateStyle.
    bool inCellXfs = false;
    while (part.next()) {
        QXmlStreamReader& xml = part.xml();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("numFmt")) {
                custom.insert(attribute(xml, QLatin1String("numFmtId")).toInt(),
                    attribute(xml, QLatin1String("formatCode")));
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = attribute(xml, QLatin1String("numFmtId")).toInt();
                // The custom formats come before cellXfs in the part, so the code is already known
                // here. A built-in id has no entry and passes an empty code, leaving the id alone
                // to decide.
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

// The id ranges are tried first, then the code is scanned for an unquoted y, m or d. So yyyy"年"
// and hh:mm are dates, the second through its m, while 0.00"d" is not.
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
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != QLatin1Char('"');
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // Each of these takes the next character as its argument: a literal, a width or a
            // fill. Skipping it keeps the d of 0\d from reading as a day.
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i);
            if (end < 0)
                return false;
            // The loop's own step then moves past the bracket. Without the jump, the d in
            // [Red]0.00 would make a plain number a date.
            i = end;
        } else if (c == QLatin1Char(';')) {
            // No date letter came before the end of the first section, so 0.00;[Red]-0.00 is
            // settled here. A quoted semicolon does not get this far.
            return false;
        } else {
            const QChar l = c.toLower();
            if (l == QLatin1Char('y') || l == QLatin1Char('m') || l == QLatin1Char('d'))
                return true;
        }
    }
    return false;
}

// Letters are digits in base 26 with A as 1, and the result is shifted to count from 0. For
// "AB12", A gives 1, B gives 1 * 26 + 2 = 28, the digit stops the loop, and 27 is returned.
int XlsxReader::columnOfReference(QStringView ref)
{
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
        // Three letters at most keep the result at 18277 (ZZZ) or below, so a bad reference can
        // neither overflow the sum nor make readSheet() grow a row to a huge size.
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
    // Each call opens its own stream on the part, so sheets can be read in any order and more than
    // once.
    PartStream part(m_zip, m_parts.at(sheet));
    if (!part.exists()) {
        *error = damagedText(m_path);
        return false;
    }
    QXmlStreamReader& xml = part.xml();
    SheetRow cells;
    qsizetype widest = 0;
    int rowNumber = 0;
    bool inData = false;
    QVarLengthArray<char16_t, 64> value;
    // Inline strings are written out at each cell, but a register repeats most of its texts
    // (departments, units, places, methods): a repeated text is kept once, as shared strings
    // are. A column stops being looked at once it has shown many different texts (codes).
    QList<QHash<QString, QString>> seen;
    QList<bool> full;
    // Returning the stored QString instead of the new one lets equal texts share one buffer
    // through Qt's implicit sharing. Columns from 1024 on and texts over 64 characters pass
    // through unchanged, which bounds the memory spent on the tables.
    auto shareRepeated = [&seen, &full](int column, const QString& text) -> QString {
        if (column >= 1024 || text.size() > 64)
            return text;
        if (seen.size() <= column) {
            seen.resize(column + 1);
            full.resize(column + 1);
        }
        QHash<QString, QString>& known = seen[column];
        const auto found = known.constFind(text);
        if (found != known.cend())
            return *found;
        if (!full.at(column)) {
            known.insert(text, text);
            // With 4096 different texts a column takes in no new ones; those already known are
            // still found and shared.
            full[column] = known.size() >= 4096;
        }
        return text;
    };
    enum class Type : quint8 { Number, Shared, Inline, Bool, Error, IsoDate };
    while (part.next()) {
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("c") && inData) {
                // These defaults hold when the attributes are absent: a cell without t is a
                // number, and one without s uses format 0.
                int column = -1;
                int style = 0;
                Type type = Type::Number;
                {
                    // Taken out before the children are read: the attributes' views point into
                    // the reader's buffer.
                    const QXmlStreamAttributes attrs = xml.attributes();
                    for (const QXmlStreamAttribute& a : attrs) {
                        const QStringView n = a.name();
                        if (n == QLatin1String("r")) {
                            column = columnOfReference(a.value());
                        } else if (n == QLatin1String("s")) {
                            style = a.value().toInt();
                        } else if (n == QLatin1String("t")) {
                            const QStringView t = a.value();
                            if (t == QLatin1String("s"))
                                type = Type::Shared;
                            else if (t == QLatin1String("inlineStr") || t == QLatin1String("str"))
                                type = Type::Inline;
                            else if (t == QLatin1String("b"))
                                type = Type::Bool;
                            else if (t == QLatin1String("e"))
                                type = Type::Error;
                            else if (t == QLatin1String("d"))
                                type = Type::IsoDate;
                        }
                    }
                }
                if (column < 0)
                    column = int(cells.size());
                bool hasValue = false;
                QString text; // an inline string's runs
                // The cell's children: the cached value <v>, an inline string <is>, a formula <f>.
                int depth = 1;
                // readValue() and elementText() consume the end tags of <v> and <is>, so only
                // other children, such as <f>, raise the depth. The loop ends on the cell's own
                // end tag.
                while (depth > 0 && part.next()) {
                    if (xml.isStartElement()) {
                        const QStringView child = xml.name();
                        if (child == QLatin1String("v")) {
                            readValue(part, value);
                            hasValue = true;
                        } else if (child == QLatin1String("is")) {
                            text = part.elementText();
                            // value is reused from cell to cell. An empty <is/> leaves text null
                            // and falls back to value below, which would otherwise still hold an
                            // earlier cell's characters.
                            value.clear();
                            hasValue = true;
                        } else {
                            ++depth;
                        }
                    } else if (xml.isEndElement()) {
                        --depth;
                    }
                }
                // A cell with only a style, or a formula without a cached result, leaves a gap in
                // the row.
                if (!hasValue)
                    continue;
                const QStringView v(value.constData(), value.size());
                SheetCell cell;
                switch (type) {
                case Type::Shared: {
                    bool ok = false;
                    const int index = v.toInt(&ok);
                    // An index outside the table fails the whole sheet, since a blank in its place
                    // would lose data unnoticed. With 3 strings, index 3 is already refused.
                    if (!ok || index < 0 || index >= m_shared.size()) {
                        *error = damagedText(m_path);
                        return false;
                    }
                    cell = SheetCell::ofText(m_shared.at(index));
                    break;
                }
                case Type::Inline:
                    // A null text means the characters came from <v>, as they do for a formula's
                    // string result.
                    cell = SheetCell::ofText(shareRepeated(column, text.isNull() ? v.toString() : text));
                    break;
                case Type::Bool:
                    cell = SheetCell::ofBool(v.trimmed() == QLatin1String("1"));
                    break;
                case Type::Error:
                    cell = SheetCell::ofError(v.toString());
                    break;
                case Type::IsoDate: {
                    const QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODate);
                    cell = dt.isValid() ? SheetCell::ofDate(dt) : SheetCell::ofText(v.toString());
                    break;
                }
                case Type::Number: {
                    bool ok = false;
                    const double number = v.toDouble(&ok);
                    // Anything that does not parse as a number is kept as text rather than
                    // dropped.
                    if (!ok)
                        cell = SheetCell::ofText(v.toString());
                    else if (style >= 0 && style < m_dateStyle.size() && m_dateStyle.at(style))
                        cell = SheetCell::ofJulianDay(serialJulianDay(number, m_date1904));
                    else
                        cell = SheetCell::ofNumber(number);
                    break;
                }
                }
                // Only filled cells are stored, so a row's last cell is never empty, as in the
                // rows XlsReader gives. After A and B, a cell at E5 grows the row to 5 with C and
                // D left empty.
                if (!cell.isEmpty()) {
                    if (cells.size() <= column)
                        cells.resize(column + 1);
                    cells[column] = std::move(cell);
                }
            } else if (name == QLatin1String("row") && inData) {
                const int r = xml.attributes().value(QLatin1String("r")).toInt();
                // A row without a usable number follows the one before it: after row 5 comes 6.
                rowNumber = r > 0 ? r : rowNumber + 1;
                // A new list of the widest row's size: the last one went to the handler, and
                // clearing it would allocate one as large as it had grown.
                cells = SheetRow();
                cells.reserve(widest);
            } else if (name == QLatin1String("sheetData")) {
                inData = true;
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("row") && inData) {
                // Measured before the row is dropped, so that the next one can reserve its space
                // in one go.
                widest = qMax(widest, cells.size());
                // The handler asking to stop is a success, so this returns at once without looking
                // at the rest of the part.
                if (!cells.isEmpty() && !row(rowNumber, cells))
                    return true;
                cells = SheetRow();
            } else if (xml.name() == QLatin1String("sheetData")) {
                inData = false;
            }
        }
    }
    // Rows may already have gone to the handler when the damage is found, so a caller that gets
    // false has to discard what it collected.
    if (part.failed()) {
        *error = damagedText(m_path);
        return false;
    }
    return true;
}
