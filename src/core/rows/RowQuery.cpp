/*
 * Turns the ordering terms into ORDER BY text such as "F_NAME desc, F_ID", and leaves the
 * statement bare when there are none.
 */
#include "RowQuery.h"

#include <QStringList>

QString RowQuery::orderTerms() const
{
    QStringList terms;
    for (const RowOrder& o : orderBy)
        terms << o.field + (o.descending ? QStringLiteral(" desc") : QString());
    return terms.join(QLatin1String(", "));
}

QString RowQuery::statement() const
{
    const QString terms = orderTerms();
    return terms.isEmpty() ? sql : sql + QStringLiteral(" order by ") + terms;
}
