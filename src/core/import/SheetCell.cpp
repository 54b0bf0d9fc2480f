/*
 * Packs a date and time into one double and takes it apart again. date, time and display all rely
 * on splitDay, so they agree on the day when rounding carries past midnight.
 */
#include "SheetCell.h"

#include <cmath>

SheetCell SheetCell::ofDate(const QDate& date, const QTime& time)
{
    if (!date.isValid())
        return {};
    const double seconds = time.isValid() ? time.msecsSinceStartOfDay() / 1000.0 : 0.0;
    // The fraction counts from midnight: noon on 2012-03-05 is 2455992.5.
    return {Kind::Date, double(date.toJulianDay()) + seconds / 86400.0, {}};
}

namespace {

// The day and the second of the day, rounded to the second: a spreadsheet keeps times as
// fractions of a day, and 23:59:59.6 is the next day's midnight.
void splitDay(double julian, qint64* day, int* second)
{
    qint64 d = qint64(std::floor(julian));
    // Most times have no exact binary fraction, so cutting off instead of rounding could show
    // 08:30:00 as 08:29:59.
    qint64 s = qRound64((julian - double(d)) * 86400.0);
    if (s >= 86400) {
        ++d;
        s -= 86400;
    }
    *day = d;
    *second = int(s);
}

} // namespace

QDate SheetCell::date() const
{
    qint64 day = 0;
    int second = 0;
    splitDay(number, &day, &second);
    return QDate::fromJulianDay(day);
}

QTime SheetCell::time() const
{
    qint64 day = 0;
    int second = 0;
    splitDay(number, &day, &second);
    return QTime(0, 0).addSecs(second);
}

QDateTime SheetCell::dateTime() const
{
    return QDateTime(date(), time());
}

QString SheetCell::display() const
{
    switch (kind) {
    case Kind::Empty:
        return {};
    case Kind::Number:
        return QString::number(number, 'g', 15);
    case Kind::Bool:
        return number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Kind::Date: {
        const QString day = date().toString(Qt::ISODate);
        const QTime t = time();
        // Midnight cannot be told from a date without a time, so both show the date alone.
        if (t == QTime(0, 0))
            return day;
        return day + QLatin1Char(' ') + t.toString(QStringLiteral("hh:mm:ss"));
    }
    case Kind::Text:
    case Kind::Error:
        return text;
    }
    return {};
}
