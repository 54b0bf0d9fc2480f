/*
 * Turns a QVariant into the text a report prints, and reads one as yes or no. The kinds are tried
 * in a fixed order: NULL, number, Bool, date, then plain text. A display pattern counts just for
 * the kind it fits, so a date pattern leaves a number in its plain form.
 */
#include "ReportValue.h"

#include "DateText.h"
#include "NumberFormat.h"
#include "SqlValue.h"

#include <QDateTime>
#include <cmath>

namespace ReportValue {

bool isNumber(const QVariant& value)
{
    return !value.isNull() && SqlValue::isNumberType(value.metaType().id());
}

QString text(const QVariant& value)
{
    return text(value, NumberFormat());
}

QString text(const QVariant& value, const NumberFormat& pattern)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (isNumber(value)) {
        const double d = value.toDouble();
        if (!pattern.isEmpty() && !pattern.isDate()) {
            // A section of blanks ("￥,0.00;-￥,0.00; ") asks for nothing: nothing is printed or
            // exported, not a space.
            const QString s = pattern.format(d);
            return s.trimmed().isEmpty() ? QString() : s;
        }
        if (value.metaType().id() != QMetaType::Double && value.metaType().id() != QMetaType::Float)
            return value.toString();
        // The 1e15 bound keeps the cast to qint64 in range; 1e15 itself falls through and prints
        // as 1e+15.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        // Fifteen digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
        return QString::number(d, 'g', 15);
    }
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (DateText::IsDateValue(value)) {
        const QString shown = DateText::Display(value);
        // Tested before the pattern, so a date that shows as nothing stays blank under a date
        // pattern too.
        if (shown.isEmpty())
            return {};
        if (pattern.isDate()) {
            QDateTime dt = value.toDateTime();
            if (!dt.isValid())
                dt = QDateTime(SqlValue::toDate(value), QTime(0, 0));
            return pattern.formatDate(dt);
        }
        return shown;
    }
    return value.toString();
}

bool isTrue(const QVariant& value)
{
    // A NULL number fails isNumber(), ends as empty text below and so is false.
    if (isNumber(value) || value.metaType().id() == QMetaType::Bool)
        return value.toDouble() != 0;
    const QString t = value.toString().trimmed();
    return t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || t == QStringLiteral("是");
}

} // namespace ReportValue
