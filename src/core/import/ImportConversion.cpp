/*
 * Turns one sheet cell into the value a typed column stores, or into a reason why it cannot be
 * one. convert settles error and blank cells first and then picks a rule by column type. Text
 * bound for a number or date column goes through plainText into parseNumber or parseDate, and a
 * number bound for a date column through serialDate. Nothing but constant patterns and word lists
 * outlives a call, so calls may come in any order.
 */
#include "ImportConversion.h"

#include <QRegularExpression>

#include <cmath>

namespace ImportConversion {

// Maps character for character on a copy, so only the final trim changes the length: １ (U+FF11)
// less 0xFEE0 is U+0031, the digit 1. The ideographic space U+3000 lies outside that block and
// needs its own case.
QString plainText(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        // The full-width forms of ASCII (！ to ～) sit at a fixed distance from it.
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            c = QLatin1Char(' ');
    }
    return out.trimmed();
}

std::optional<double> parseNumber(const QString& text)
{
    QString t = plainText(text);
    // Blanks inside go too, so "1 234" reads as 1234.
    t.remove(QLatin1Char(' '));
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1Char('+'))) {
        t.remove(0, 1);
    }
    // The full-width yen sign (U+FFE5) is outside the block plainText maps.
    if (t.startsWith(QChar(0x00A5)) || t.startsWith(QChar(0xFFE5)) || t.startsWith(QLatin1Char('$')))
        t.remove(0, 1);
    // The minus may stand before or after the currency sign: "-¥5" and "¥-5" both give -5. After a
    // first minus a second one is left in place, and the patterns below refuse it.
    if (!negative && t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t.remove(0, 1);
    }
    // Commas count only between full groups of three: "1,234,567.5" passes, while "12,34" fits
    // neither pattern and is refused rather than read as 1234.
    static const QRegularExpression grouped(QStringLiteral("^\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    static const QRegularExpression plain(QStringLiteral("^(\\d+(\\.\\d*)?|\\.\\d+)([eE][-+]?\\d+)?$"));
    if (grouped.match(t).hasMatch())
        t.remove(QLatin1Char(','));
    else if (!plain.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // An exponent can pass the pattern and still exceed the range of a double, as "1e999" does.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return negative ? -v : v;
}

std::optional<QDate> parseDate(const QString& text)
{
    // The two separators are matched independently, so "2012-3/5" is accepted as well.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})\\s*(?:[-/.]|年)\\s*(\\d{1,2})\\s*(?:[-/.]|月)\\s*(\\d{1,2})\\s*日?"
                       "(?:[ T]\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$"));
    const QRegularExpressionMatch m = pattern.match(plainText(text));
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern only counts digits; QDate's validity test is what refuses a 13th month or the
    // 30th of February.
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<QDate> serialDate(double serial)
{
    // Serials past 9999-12-31 or before the first day are no dates.
    if (!std::isfinite(serial) || serial < 1 || serial >= 2958466)
        return std::nullopt;
    const qint64 day = qint64(std::floor(serial));
    // Serial 60 is the 29th of February 1900 the spreadsheet counts though it never was.
    if (day == 60)
        return std::nullopt;
    // The two base dates step over the counted but missing day: serial 59 is 1899-12-31 plus 59,
    // the 28th of February 1900, and serial 61 is 1899-12-30 plus 61, the 1st of March.
    return (day < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30)).addDays(day);
}

namespace {

QString numberText(double v)
{
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 is written as 0.3.
    return QString::number(v, 'g', 15);
}

Result refuse(const QString& reason)
{
    return {QVariant(), reason};
}

std::optional<double> numberOf(const SheetCell& cell)
{
    switch (cell.kind) {
    case SheetCell::Kind::Number:
    case SheetCell::Kind::Bool:
        return cell.number;
    case SheetCell::Kind::Text:
        return parseNumber(cell.text);
    default:
        return std::nullopt;
    }
}

} // namespace

// A blank cell returns before the column type is looked at, so it passes for every type: the
// default Result has a null value and no reason, which ok() takes as success.
Result convert(const SheetCell& cell, ColumnType type, int length)
{
    if (cell.kind == SheetCell::Kind::Error)
        return refuse(QStringLiteral("单元格是错误值 %1").arg(cell.text));
    if (cell.kind == SheetCell::Kind::Empty
        || (cell.kind == SheetCell::Kind::Text && plainText(cell.text).isEmpty()))
        return {};
    switch (type) {
    case ColumnType::Float: {
        const std::optional<double> v = numberOf(cell);
        if (!v || cell.kind == SheetCell::Kind::Date)
            return refuse(QStringLiteral("不是数字"));
        return {*v, {}};
    }
    case ColumnType::Int:
    case ColumnType::Version: {
        const std::optional<double> v = numberOf(cell);
        if (!v)
            return refuse(QStringLiteral("不是数字"));
        // The range is tested before the cast because converting a double that does not fit an int
        // is undefined. The limit is symmetric, so -2147483648 is refused too.
        if (*v != std::floor(*v) || std::fabs(*v) > 2147483647.0)
            return refuse(QStringLiteral("不是整数"));
        return {int(*v), {}};
    }
    case ColumnType::Bit: {
        if (cell.kind == SheetCell::Kind::Bool || cell.kind == SheetCell::Kind::Number) {
            if (cell.number == 0 || cell.number == 1)
                return {cell.number != 0, {}};
            return refuse(QStringLiteral("应为 是/否"));
        }
        const QString t = plainText(cell.text).toLower();
        static const QStringList yes = {QStringLiteral("1"), QStringLiteral("是"), QStringLiteral("true"),
            QStringLiteral("y"), QStringLiteral("yes")};
        static const QStringList no = {QStringLiteral("0"), QStringLiteral("否"), QStringLiteral("false"),
            QStringLiteral("n"), QStringLiteral("no")};
        if (yes.contains(t))
            return {true, {}};
        if (no.contains(t))
            return {false, {}};
        return refuse(QStringLiteral("应为 是/否"));
    }
    case ColumnType::DateTime: {
        std::optional<QDate> d;
        if (cell.kind == SheetCell::Kind::Date)
            d = cell.date();
        else if (cell.kind == SheetCell::Kind::Number)
            d = serialDate(cell.number);
        else if (cell.kind == SheetCell::Kind::Text)
            d = parseDate(cell.text);
        if (!d)
            return refuse(QStringLiteral("不是日期"));
        return {*d, {}};
    }
    case ColumnType::Text:
    case ColumnType::Memo:
    case ColumnType::Key: {
        // Text is only trimmed here, not sent through plainText, so full-width characters are
        // stored as typed.
        QString t;
        if (cell.kind == SheetCell::Kind::Number)
            t = numberText(cell.number);
        else if (cell.kind == SheetCell::Kind::Date || cell.kind == SheetCell::Kind::Bool)
            t = cell.display();
        else
            t = cell.text.trimmed();
        // size() counts UTF-16 units, so a character outside the basic plane counts as two. Text
        // that is too long is refused, not cut.
        if (length > 0 && t.size() > length)
            return refuse(QStringLiteral("超过 %1 个字符").arg(length));
        return {t, {}};
    }
    case ColumnType::Identity:
    case ColumnType::Blob:
        break;
    }
    return refuse(QStringLiteral("此列不能导入"));
}

} // namespace ImportConversion
