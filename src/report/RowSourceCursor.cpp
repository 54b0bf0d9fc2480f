/*
 * Walks a RowSource by row number from 0, so another pass needs only first(). Past the last row
 * next() stays put and value() gives an invalid QVariant.
 */
#include "RowSourceCursor.h"

#include "RowSource.h"

#include <QSqlRecord>

QStringList RowSourceCursor::fieldNames() const
{
    // An empty list stands for "not read yet".
    if (m_names.isEmpty()) {
        const QSqlRecord& r = m_rows->record();
        for (int i = 0; i < r.count(); ++i)
            m_names.append(r.fieldName(i));
    }
    return m_names;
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
