/*
 * Appends text and value conditions to a statement under construction and binds their values in
 * the same call, so that placeholders and parameters stay in step. AddSubstring and AddEquals need
 * at least one column.
 */
#include "RecordFilterSql.h"

#include "Dialect.h"

namespace RecordFilterSql {

void AddSubstring(QString* where, SqlParams* params, const Dialect& dialect, const QStringList& columns,
    const QString& name, const QString& text)
{
    // The text is escaped before the wildcards are added; the other way round, the outer % signs
    // would become literal too.
    const QString pattern = QLatin1Char('%') + Dialect::escapeLike(text) + QLatin1Char('%');
    QStringList terms;
    for (int i = 0; i < columns.size(); ++i)
        terms << dialect.textLike(columns[i], name + QLatin1Char('A' + i), pattern, params);
    *where += QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

void AddPrefix(QString* where, SqlParams* params, const Dialect& dialect, const QString& column,
    const QString& name, const QString& text)
{
    *where += QStringLiteral(" and (")
        + dialect.textLike(column, name, Dialect::escapeLike(text) + QLatin1Char('%'), params)
        + QLatin1Char(')');
}

void AddEquals(
    QString* where, SqlParams* params, const QStringList& columns, const QString& name, const QString& value)
{
    QStringList terms;
    for (int i = 0; i < columns.size(); ++i) {
        const QString p = name + QLatin1Char('A' + i);
        // NULL never equals a value that is not empty, so only an empty value needs isNull to find
        // the NULL rows.
        terms << (value.isEmpty() ? QStringLiteral("isNull(%1,'') = :%2") : QStringLiteral("%1 = :%2"))
                     .arg(columns[i], p);
        params->insert(p, value);
    }
    *where += QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

QStringList Columns(std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* n : names)
        out << QString::fromLatin1(n);
    return out;
}

} // namespace RecordFilterSql
