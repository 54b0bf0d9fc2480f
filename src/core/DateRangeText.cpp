/*
 * Joins fixed wording and two dates into one period line; the tick alone, not the date, decides
 * which wording an end gets.
 */
#include "DateRangeText.h"

#include "DateText.h"

QString DateRangeText(const QDate& from, bool fromOn, const QDate& to, bool toOn, const QString& word)
{
    const QString w = word.trimmed().isEmpty() ? QStringLiteral("统计") : word;
    return w + QStringLiteral("日期：自 ")
        + (fromOn ? DateText::ReportText(from) : QStringLiteral("启用系统")) + QStringLiteral(" 至 ")
        + (toOn ? DateText::ReportText(to) : QStringLiteral("记帐最后一天"));
}
