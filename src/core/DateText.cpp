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

} // namespace DateText
