/*
 * Writes a table description as a spreadsheet workbook or as CSV, chosen by the file's suffix.
 * Both writers read values through Cells, which hides whether they come from a row source or a
 * callback, and take their heading rows from HeadingRows. They then go down the rows once, leave
 * empty cells out and decide by value and column pattern whether a cell is a date, a number or
 * text. The workbook keeps real dates and numbers with a format code, while CSV gets plain text
 * for them. Failures come back as false with a message in error.
 */
#include "TableWriter.h"

#include "DateText.h"
#include "NumberFormat.h"
#include "RowSource.h"
#include "SqlValue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <vector>
#include <xlsxwriter.h>

namespace {

// Accepts numeric types and also text that reads wholly as a number in the C locale: " 12.50 "
// gives 12.5, while "1,234" and "12 kg" are refused. A refused text may still have overwritten *d,
// so the value counts only when this returns true.
bool isNumber(const QVariant& v, double* d)
{
    if (SqlValue::isNumberType(v.typeId())) {
        *d = v.toDouble();
        return true;
    }
    if (v.typeId() != QMetaType::QString)
        return false;
    const QString s = v.toString().trimmed();
    bool ok = false;
    *d = s.toDouble(&ok);
    return ok && !s.isEmpty();
}

QDateTime toDateTime(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString();
    // Works by character position: in "2024-03-05 14:30:00" the first 10 characters are the date
    // and the 8 from index 11 the time, whatever separator stands at index 10. Text shorter than
    // 19 characters, such as a bare date, is taken as midnight.
    return QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")),
        s.size() >= 19 ? QTime::fromString(s.mid(11, 8), QStringLiteral("HH:mm:ss")) : QTime(0, 0));
}

// The rows of a description, however they are given, with each column's pattern parsed once.
class Cells
{
public:
    explicit Cells(const TableDescription& t)
        : m_table(t)
    {
        for (const TableColumn& c : t.columns) {
            m_patterns.emplace_back(c.pattern);
            m_fields.push_back(t.rows ? t.rows->fieldIndex(c.field) : -1);
        }
    }
    int rowCount() const { return m_table.rows ? m_table.rows->count() : m_table.rowCount; }
    int columnCount() const { return int(m_table.columns.size()); }
    const TableColumn& column(int c) const { return m_table.columns[c]; }
    const NumberFormat& pattern(int c) const { return m_patterns[size_t(c)]; }
    QVariant value(int row, int c) const
    {
        // A row source takes precedence over the callback. A column whose field the statement
        // lacks has index -1, for which the row source gives NULL, so its cells stay empty.
        if (m_table.rows)
            return m_table.rows->value(row, m_fields[size_t(c)]);
        return m_table.value ? m_table.value(row, c) : QVariant();
    }
    // NULL and the placeholder of a missing date are written as empty cells.
    static bool isEmpty(const QVariant& v, const QString& text)
    {
        return v.isNull() || text == QLatin1String("1900-08-14");
    }

private:
    // Held by reference, so the description has to outlive this object.
    const TableDescription& m_table;
    std::vector<NumberFormat> m_patterns;
    std::vector<int> m_fields;
};

// Formats by spreadsheet format code, made once per workbook.
class Formats
{
public:
    explicit Formats(lxw_workbook* wb)
        : m_wb(wb)
    {
    }
    lxw_format* get(const QString& code)
    {
        auto it = m_formats.find(code);
        if (it != m_formats.end())
            return it.value();
        // The workbook owns the format and frees it on closing, so a pointer from here must not be
        // used after workbook_close. Without the lookup above, a long export would add a format to
        // the workbook for every formatted cell.
        lxw_format* f = workbook_add_format(m_wb);
        format_set_num_format(f, code.toUtf8().constData());
        m_formats.insert(code, f);
        return f;
    }

private:
    lxw_workbook* m_wb;
    QHash<QString, lxw_format*> m_formats;
};

// The heading rows of a table. A heading "上|下" is two-level, as the grid shows it: the upper part
// spans the neighbouring columns that share it, the lower part names the column; a one-level
// heading then spans both rows.
struct HeadingRows
{
    struct Span
    {
        int first = 0; // column positions
        int last = 0;
        QString text;
        bool bothRows = false;
    };
    bool twoRows = false;
    QList<Span> upper; // in position order; one-level headings too
    QList<std::pair<int, QString>> lower;

    explicit HeadingRows(const TableDescription& t)
    {
        // Settled over all columns before any span is built, because a one-level heading has to
        // know whether a second row exists to span.
        for (const TableColumn& c : t.columns)
            twoRows = twoRows || c.heading.contains(QLatin1Char('|'));
        for (const TableColumn& c : t.columns) {
            // Splits at the first bar: "A|x|y" has the upper part "A" and the lower part "x|y".
            const qsizetype bar = twoRows ? c.heading.indexOf(QLatin1Char('|')) : -1;
            if (bar < 0) {
                upper.append({c.position, c.position, c.heading, twoRows});
                continue;
            }
            const QString top = c.heading.left(bar);
            lower.append({c.position, c.heading.mid(bar + 1)});
            // A span grows only while the same upper text continues at the very next position, so
            // columns are expected in ascending position. "A|x", "A|y", "B" at 0, 1, 2 give the
            // upper spans A (0 to 1) and B (2, both rows), with x and y below. A gap in the
            // positions starts a new span, and a one-level "A" never joins a neighbouring "A|x".
            if (!upper.isEmpty() && !upper.last().bothRows && upper.last().text == top
                && upper.last().last + 1 == c.position)
                upper.last().last = c.position;
            else
                upper.append({c.position, c.position, top, false});
        }
    }
    int count() const { return twoRows ? 2 : 1; }
};

} // namespace

QString TableWriter::sheetName(const QString& title)
{
    // Follows Excel's rules for sheet names: none of the characters []:*?/\, at most 31
    // characters, no apostrophe at either end. Trailing apostrophes go after the cut to 31, since
    // the cut can leave one at the end. A title with nothing but blanks left becomes "Sheet1".
    QString name;
    for (const QChar c : title)
        if (!QStringLiteral("[]:*?/\\").contains(c))
            name += c;
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    name = name.left(31);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    return name.trimmed().isEmpty() ? QStringLiteral("Sheet1") : name;
}

bool TableWriter::write(const TableDescription& table, const QString& path, QString* error)
{
    // The comparison ignores case, so "list.CSV" is CSV too; any other suffix, or none, gives a
    // workbook.
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return writeCsv(table, path, error);
    return writeXlsx(table, path, error);
}

bool TableWriter::writeXlsx(const TableDescription& table, const QString& path, QString* error)
{
    // Rows are written in order, so the workbook need not hold them: a million-row list exports
    // in constant memory.
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE;
    const QByteArray tmp = QFile::encodeName(QDir::tempPath());
    // The options hold a bare pointer into tmp, which is why the encoded path is a named variable
    // and not a temporary.
    options.tmpdir = const_cast<char*>(tmp.constData());
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new_opt(file.constData(), &options);
    if (!wb) {
        *error = QStringLiteral("cannot create ") + path;
        return false;
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName(table.title).toUtf8().constData());
    Formats formats(wb);
    lxw_format* textFormat = formats.get(QStringLiteral("@"));
    const Cells cells(table);

    // Widths before any cell: the constant-memory writer takes them only then.
    for (int c = 0; c < cells.columnCount(); ++c) {
        const lxw_col_t col = lxw_col_t(cells.column(c).position);
        if (cells.column(c).width > 0)
            worksheet_set_column(ws, col, col, cells.column(c).width, nullptr);
    }
    const HeadingRows headings(table);
    if (!headings.twoRows) {
        for (int c = 0; c < cells.columnCount(); ++c)
            worksheet_write_string(ws, 0, lxw_col_t(cells.column(c).position),
                cells.column(c).heading.toUtf8().constData(), nullptr);
    } else {
        // The writer keeps one row at a time: the first row whole, its merges across, then the
        // merges down (which move it to the second row), then the second row.
        lxw_format* centred = workbook_add_format(wb);
        format_set_align(centred, LXW_ALIGN_CENTER);
        format_set_align(centred, LXW_ALIGN_VERTICAL_CENTER);
        // Texts of headings that will be merged are written here as well: the first merge down
        // moves the writer on to the second row, after which later merges can no longer put their
        // text into the first.
        for (const HeadingRows::Span& s : headings.upper)
            worksheet_write_string(ws, 0, lxw_col_t(s.first), s.text.toUtf8().constData(), centred);
        for (const HeadingRows::Span& s : headings.upper)
            if (!s.bothRows && s.last > s.first)
                worksheet_merge_range(
                    ws, 0, lxw_col_t(s.first), 0, lxw_col_t(s.last), s.text.toUtf8().constData(), centred);
        for (const HeadingRows::Span& s : headings.upper)
            if (s.bothRows)
                worksheet_merge_range(
                    ws, 0, lxw_col_t(s.first), 1, lxw_col_t(s.first), s.text.toUtf8().constData(), centred);
        for (const auto& [position, text] : headings.lower)
            worksheet_write_string(ws, 1, lxw_col_t(position), text.toUtf8().constData(), centred);
    }

    const int rows = cells.rowCount();
    for (int r = 0; r < rows; ++r) {
        // Data starts below the headings: with two heading rows, row 0 of the table is sheet row
        // 2. Going strictly downwards matters, as a row already passed cannot be written again in
        // constant-memory mode.
        const lxw_row_t row = lxw_row_t(r + headings.count());
        for (int c = 0; c < cells.columnCount(); ++c) {
            const QVariant v = cells.value(r, c);
            const QString text = SqlValue::text(v);
            if (Cells::isEmpty(v, text))
                continue;
            const NumberFormat& pattern = cells.pattern(c);
            const lxw_col_t col = lxw_col_t(cells.column(c).position);
            double d = 0;
            // A date without a pattern (a stored layout may give none) is a date all the same, so
            // every date column of a sheet holds one type.
            const bool dated = DateText::IsDateValue(v) && (pattern.isDate() || pattern.isEmpty());
            // The order of the branches decides the cell's type. Dates come first; then a column
            // without a pattern is written as text, numbers included, so "007" keeps its zeros;
            // then numbers and numeric text under a number pattern become numbers. What remains,
            // such as "n/a" under a number pattern, stays text but carries the column's format.
            if (dated) {
                const QDateTime dt = toDateTime(v);
                lxw_datetime x {dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
                    dt.time().minute(), double(dt.time().second())};
                const QString code = !pattern.isEmpty() ? pattern.excelFormat()
                    : dt.time() == QTime(0, 0)          ? QStringLiteral("yyyy-mm-dd")
                                                        : QStringLiteral("yyyy-mm-dd hh:mm:ss");
                worksheet_write_datetime(ws, row, col, &x, formats.get(code));
            } else if (pattern.isEmpty()) {
                worksheet_write_string(ws, row, col, text.toUtf8().constData(), textFormat);
            } else if (!pattern.isDate() && isNumber(v, &d)) {
                // Decided for each value, so cells of one column can carry different format codes.
                const bool whole = pattern.hasOptionalDecimalsOnly() && pattern.showsWhole(d);
                worksheet_write_number(ws, row, col, d, formats.get(pattern.excelFormat(whole)));
            } else {
                worksheet_write_string(
                    ws, row, col, text.toUtf8().constData(), formats.get(pattern.excelFormat()));
            }
        }
    }
    // Closing assembles the file from the rows written so far and frees the workbook, whether or
    // not it succeeds, so wb and its formats are gone after this line.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        *error = QString::fromUtf8(lxw_strerror(rc));
        return false;
    }
    return true;
}

QString TableWriter::csvField(const QString& text)
{
    // Quotes only where a separator, quote or line break would otherwise split the field: a"b
    // becomes "a""b", while plain text is returned as it is.
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool TableWriter::writeCsv(const TableDescription& table, const QString& path, QString* error)
{
    // Written beside the target and moved over it at the end: a failure leaves no half a file.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = f.errorString();
        return false;
    }
    // The three bytes are the UTF-8 byte order mark, by which spreadsheet programs recognise the
    // encoding. The chain stops at the first failure, so commit, which replaces the target, runs
    // only after every row was written.
    if (f.write("\xEF\xBB\xBF") != 3 || !writeCsv(table, &f, error) || !f.commit()) {
        *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    return true;
}

bool TableWriter::writeCsv(const TableDescription& table, QIODevice* device, QString* error)
{
    const Cells cells(table);
    int width = 0;
    // Fields are placed by column position, not by index: positions 0, 1 and 3 make lines of four
    // fields, the third of them empty.
    for (int c = 0; c < cells.columnCount(); ++c)
        width = qMax(width, cells.column(c).position + 1);
    QStringList line(width);
    auto put = [&]() {
        const QByteArray bytes = line.join(QLatin1Char(',')).toUtf8() + "\r\n";
        // Empties the fields but keeps their number. Cells skipped as empty rely on this, or they
        // would repeat the value of the row before.
        line.fill(QString());
        return device->write(bytes) == bytes.size();
    };

    const HeadingRows headings(table);
    // CSV has no merged cells, so a spanning text stands in its first column only: "A|x", "A|y",
    // "B" give the lines "A,,B" and "x,y,".
    for (const HeadingRows::Span& s : headings.upper)
        line[s.first] = csvField(s.text);
    bool ok = put();
    if (ok && headings.twoRows) {
        for (const auto& [position, text] : headings.lower)
            line[position] = csvField(text);
        ok = put();
    }
    const int rows = cells.rowCount();
    for (int r = 0; ok && r < rows; ++r) {
        for (int c = 0; c < cells.columnCount(); ++c) {
            const QVariant v = cells.value(r, c);
            QString text = SqlValue::text(v);
            if (Cells::isEmpty(v, text))
                continue;
            const NumberFormat& pattern = cells.pattern(c);
            double d = 0;
            // The column's own pattern does not shape the output here: dates are written in ISO
            // form, with the time left off at midnight.
            if ((pattern.isDate() || pattern.isEmpty()) && DateText::IsDateValue(v)) {
                const QDateTime dt = toDateTime(v);
                text = dt.toString(dt.time() == QTime(0, 0) ? QStringLiteral("yyyy-MM-dd")
                                                            : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            } else if (!pattern.isEmpty() && !pattern.isDate() && isNumber(v, &d)) {
                // Shortest digits that read back as the same number, without exponent or grouping:
                // 1234.50 is written as 1234.5. Numbers in a column without a pattern keep the
                // text they already have.
                text = QString::number(d, 'f', QLocale::FloatingPointShortest);
            }
            line[cells.column(c).position] = csvField(text);
        }
        ok = put();
    }
    if (!ok)
        *error = device->errorString();
    return ok;
}
