#pragma once

#include "Dialect.h"
#include "SheetCell.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

// How a spreadsheet value becomes the value of a typed column. Pure functions: the preview, the
// checks and the writer all convert through them, so what the operator is shown is what is
// written.
namespace ImportConversion {

// Full-width digits, signs and blanks made plain, blanks trimmed.
QString plainText(const QString& text);
// A number from text: thousands separators, a currency sign (¥ ￥ $) and full-width digits are
// allowed; nothing else.
std::optional<double> parseNumber(const QString& text);
// A date from text: "2012-03-05", "2012/3/5", "2012.3.5" or "2012年3月5日", a time of day after
// the date allowed and dropped.
std::optional<QDate> parseDate(const QString& text);
// A spreadsheet serial day number (1900 date system) as a date.
std::optional<QDate> serialDate(double serial);

// The value of a cell for a column, or the reason it has none.
struct Result
{
    QVariant value; // null for an empty cell
    QString reason; // empty when converted
    bool ok() const { return reason.isEmpty(); }
};
// Converts a cell for a column of type and, for text, length (0 for no limit). Texts are trimmed;
// an empty cell gives a null value.
Result convert(const SheetCell& cell, ColumnType type, int length);

} // namespace ImportConversion
