#pragma once

#include <QString>
#include <QVariant>

class NumberFormat;

// How a report prints a value: NULL as nothing, dates as the lists show them (the "no date"
// placeholder as nothing), whole numbers without decimals, other numbers in their shortest
// form, all unless a display pattern says otherwise.
namespace ReportValue {

QString text(const QVariant& value);
QString text(const QVariant& value, const NumberFormat& pattern);
// True when the value would be printed as a number (a numeric type, not text).
bool isNumber(const QVariant& value);
// True for a value an expression treats as "yes": non-zero numbers, "1", "true", "是".
bool isTrue(const QVariant& value);

} // namespace ReportValue
