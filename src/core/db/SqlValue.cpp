/*
 * Converts the variants that database drivers return into text, numbers, booleans and dates, so
 * that callers need not know whether a value arrived typed or as text. Null gives empty text,
 * zero, false or an invalid date, and the number functions give zero for text they cannot read
 * instead of reporting an error.
 */
#include "SqlValue.h"

#include <QDateTime>

namespace SqlValue {

QString text(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Midnight counts as no time of day: 2024-03-05 00:00:00 reads as 2024-03-05.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Fixed notation keeps exponents out; 2.5 comes as 2.5000000000 and is trimmed to 2.5, and
        // 3 loses its point too.
        QString s = QString::number(d, 'f', 10);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        // A tiny negative such as -0.00000000001 can round to zero and keep its sign.
        if (s == QLatin1String("-0"))
            s = QStringLiteral("0");
        return s;
    }
    case QMetaType::QString: {
        // SQLite hands dates back as the text they were stored as.
        const QString s = v.toString();
        // 19 is the length of yyyy-MM-dd hh:mm:ss; text of another shape passes unchanged.
        if (s.size() == 19 && s.endsWith(QLatin1String(" 00:00:00")) && s[4] == QLatin1Char('-'))
            return s.left(10);
        return s;
    }
    default:
        return v.toString();
    }
}

bool isNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

int toInt(const QVariant& v)
{
    if (v.isNull())
        return 0;
    bool ok = false;
    const int i = v.toInt(&ok);
    if (ok)
        return i;
    // Text such as "12.7" is no whole number for toInt(), so it is read as a double and cut to 12.
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? static_cast<int>(d) : 0;
}

double toDouble(const QVariant& v)
{
    if (v.isNull())
        return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

bool toBool(const QVariant& v)
{
    if (v.isNull())
        return false;
    // Text is true only in these three spellings, whatever their case: "2" is false, while the
    // number 2 is true.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("t");
    }
    return v.toInt() != 0 || v.toBool();
}

QDate toDate(const QVariant& v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    default: {
        const QString s = v.toString().trimmed();
        return QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    }
    }
}

} // namespace SqlValue
