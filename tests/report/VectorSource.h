/*
 * Serves a list of rows through the DataSource cursor: first() and next() move one row index,
 * which atEnd() and value() consult.
 */
#pragma once

#include "DataSource.h"

#include <QList>
#include <QVariantList>

// Rows held in memory for the report tests; counts how far it has been read.
class VectorSource : public DataSource
{
public:
    VectorSource(QStringList names, QList<QVariantList> rows)
        : m_names(std::move(names))
        , m_rows(std::move(rows))
    {
    }

    QStringList fieldNames() const override { return m_names; }
    bool first() override
    {
        m_row = 0;
        ++passes;
        return !atEnd();
    }
    bool next() override
    {
        ++m_row;
        // The step past the last row counts too: a full pass over 12 rows leaves 12 here.
        maxRowRead = qMax(maxRowRead, m_row);
        return !atEnd();
    }
    bool atEnd() const override { return m_row >= m_rows.size(); }
    // A field index the row lacks gives an invalid QVariant, as does reading past the end.
    QVariant value(int field) const override { return atEnd() ? QVariant() : m_rows[m_row].value(field); }

    int passes = 0;
    int maxRowRead = 0;

private:
    QStringList m_names;
    QList<QVariantList> m_rows;
    int m_row = 0;
};
