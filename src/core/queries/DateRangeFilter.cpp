/*
 * Turns each ticked end that holds a valid date into one comparison with a bound value, appended
 * to the caller's condition.
 */
#include "DateRangeFilter.h"

void DateRangeFilter::addTo(
    QString* where, QVariantMap* params, const QString& column, const QString& name) const
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    if (fromOn && from.isValid()) {
        const QString p = name + QStringLiteral("From");
        *where += QStringLiteral(" and %1 >= :%2").arg(column, p);
        params->insert(p, from.toString(format));
    }
    if (toOn && to.isValid()) {
        const QString p = name + QStringLiteral("To");
        *where += QStringLiteral(" and %1 < :%2").arg(column, p);
        // A to-date of 2024-12-31 binds 2025-01-01.
        params->insert(p, to.addDays(1).toString(format));
    }
}
