#pragma once

#include "DataSource.h"

class RowSource;

// The rows a list grid shows, in the grid's current order, as a report source.
class RowSourceCursor : public DataSource
{
public:
    explicit RowSourceCursor(RowSource* rows)
        : m_rows(rows)
    {
    }

    QStringList fieldNames() const override;
    bool first() override;
    bool next() override;
    bool atEnd() const override;
    QVariant value(int field) const override;

private:
    RowSource* m_rows;
    int m_row = 0;
    mutable QStringList m_names; // read from the rows' record once
};
