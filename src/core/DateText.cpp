/*
 * Turns database values into ISO date text and judges them by comparing strings, which works
 * because zero-padded year-month-day text sorts in date order.
 */
#include "DateText.h"

#include "SqlValue.h"

namespace DateText {

QString Text(const QVariant& value)
{
    const QDate d = SqlValue::toDate(value);
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString Display(const QVariant& value)
{
    const QString t = Text(value);
    // An empty text sorts before the threshold, so a value without a date needs no check of its
    // own.
    return t >= DisplayThreshold() ? t : QString();
}

bool LaterThanThreshold(const QVariant& value)
{
    return Text(value) > DisplayThreshold();
}

QString ReportText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy年MM月dd日"));
}

bool IsDateValue(const QVariant& v)
{
    const int t = v.typeId();
    if (t == QMetaType::QDate || t == QMetaType::QDateTime)
        return true;
    if (t != QMetaType::QString)
        return false;
    const QString s = v.toString();
    if (s.size() != 10 && s.size() != 19)
        return false;
    // A 10-character value is matched against the first ten places only. The shape is tested, not
    // the calendar.
    static const char shape[] = "dddd-dd-dd dd:dd:dd";
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (shape[i] == 'd' ? !c.isDigit() : c != QLatin1Char(shape[i]))
            return false;
    }
    return true;
}

} // namespace DateText
