/*
 * Packs a date and time into the one number a cell stores, unpacks it again, and turns a cell of
 * any kind into display text, going through the unpacking for dates.
 */
#include "SheetCell.h"

#include <cmath>

SheetCell SheetCell::ofDate(const QDateTime& value)
{
    // Noon on 2000-01-01 becomes 2451545.5.
    const double seconds = value.time().msecsSinceStartOfDay() / 1000.0;
    return {Kind::Date, double(value.date().toJulianDay()) + seconds / 86400.0, {}};
}

QDateTime SheetCell::dateTime() const
{
    const double day = std::floor(number);
    // Rounded to the second: a spreadsheet keeps times as fractions of a day.
    const qint64 seconds = qRound64((number - day) * 86400.0);
    // Adding seconds to midnight lets a fraction that rounds up to 86400 roll into the next day,
    // which a QTime could not hold.
    return QDateTime(QDate::fromJulianDay(qint64(day)), QTime(0, 0)).addSecs(seconds);
}

QString SheetCell::display() const
{
    switch (kind) {
    case Kind::Empty:
        return {};
    // Fifteen digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
    case Kind::Number:
        return QString::number(number, 'g', 15);
    case Kind::Bool:
        return number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Kind::Date: {
        const QDateTime dt = dateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case Kind::Text:
    case Kind::Error:
        return text;
    }
    return {};
}
