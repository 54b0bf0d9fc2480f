/*
 * Scans the record's names in order, so the first match wins.
 */
#include "RowSource.h"

int RowSource::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_record.count(); ++i)
        if (m_record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
