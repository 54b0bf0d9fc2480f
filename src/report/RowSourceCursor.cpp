#include "RowSourceCursor.h"

#include "RowSource.h"

#include <QSqlRecord>

QStringList RowSourceCursor::fieldNames() const
{
    QStringList names;
    const QSqlRecord& r = m_rows->record();
    for (int i = 0; i < r.count(); ++i)
        names.append(r.fieldName(i));
    return names;
}

bool RowSourceCursor::first()
{
    m_row = 0;
    return !atEnd();
}

bool RowSourceCursor::next()
{
    if (!atEnd())
        ++m_row;
    return !atEnd();
}

bool RowSourceCursor::atEnd() const
{
    return m_row >= m_rows->count();
}

QVariant RowSourceCursor::value(int field) const
{
    return atEnd() ? QVariant() : m_rows->value(m_row, field);
}
