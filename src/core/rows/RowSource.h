#pragma once

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <utility>

// Rows of a statement in a current order, read by row and field: what the list grids show and
// what the spreadsheet writers and report data sources read. Two kinds exist: all rows held in
// compact column storage (ColumnStoreRowSource), and for statements with a unique key only the
// ordered keys, with row data fetched by windows of keys (KeyedRowSource). Fields are the
// statement's, by index into record().
class RowSource
{
public:
    // A sort key: field index and descending.
    using SortKey = std::pair<int, bool>;

    virtual ~RowSource() = default;

    const QSqlRecord& record() const { return m_record; }
    // Index of a field by name without regard to case; -1 when the statement has none.
    int fieldIndex(const QString& name) const;

    virtual int count() const = 0;
    // The stored value; NULL for a row or field that does not exist.
    virtual QVariant value(int row, int field) = 0;
    // Reorders the rows by the keys (nulls first ascending, text without regard to case; ties keep
    // the statement's order). No keys restores the statement's order. False on a failure, which
    // has been reported; the order is then unchanged.
    virtual bool sort(const QList<SortKey>& keys) = 0;
    // The sum of a numeric field over all rows; invalid when the field is not numeric.
    virtual QVariant sum(int field) = 0;
    // The first row from "from" on whose field equals value (numbers by value, text exactly);
    // -1 when none.
    virtual int find(int field, const QVariant& value, int from) = 0;
    // The first row from "from" on, wrapping round, whose field's text starts with text without
    // regard to case; -1 when none.
    virtual int findPrefix(int field, const QString& text, int from) = 0;

    // A number that names a row across sorts (its key, or where it was read), and its row now.
    virtual qint64 identity(int row) const = 0;
    virtual int rowOfIdentity(qint64 identity) const = 0;

protected:
    QSqlRecord m_record;
};
