#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// Reading values the way every engine's driver hands them back: SQLite gives dates as text,
// PostgreSQL as QDateTime; NULL reads as empty text or 0.
namespace SqlValue {

// Text of a value: NULL is empty; a date without time of day is "yyyy-MM-dd"; a date with a
// time is "yyyy-MM-dd hh:mm:ss"; numbers without exponent or trailing zeros.
QString text(const QVariant& v);
// True for the numeric meta types a driver reports (integers of every width, double, float).
bool isNumberType(int typeId);
// Whole number of a value; NULL and text that is no number give 0.
int toInt(const QVariant& v);
double toDouble(const QVariant& v);
bool toBool(const QVariant& v);
// Date of a value (text "yyyy-MM-dd[ hh:mm:ss]", QDate or QDateTime); invalid when none.
QDate toDate(const QVariant& v);
// The string a value holds, read in place (no copy, no reference count touched: a million rows
// feel it); null when it holds no string.
inline const QString* stringIn(const QVariant& v)
{
    return v.typeId() == QMetaType::QString ? static_cast<const QString*>(v.constData()) : nullptr;
}

} // namespace SqlValue
