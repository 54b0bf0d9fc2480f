#pragma once

#include "RowSource.h"

#include <memory>
#include <vector>

class QSqlQuery;

// All rows of a statement in compact column storage. A column keeps four bytes a cell while its
// values allow (whole numbers in 32 bits, dates without time as day numbers, texts as places in
// a shared pool where repeated values such as departments are stored once) and eight bytes
// otherwise; a column that has held only NULLs takes no cell storage at all. A column whose
// values change kind midway (SQLite allows it) keeps QVariants. Sorting permutes row numbers;
// the cells never move.
class ColumnStoreRowSource : public RowSource
{
public:
    // Fields whose cells are worked out from a row's stored cells when they are read, rather
    // than stored: a computed result that keeps only its inputs. Each value must be what
    // appendPart() would have stored for the row (the same kind, NULL where it would be NULL).
    class DerivedFields
    {
    public:
        virtual ~DerivedFields() = default;
        // The value of derived field `field` (an index of the record) in stored row `stored`.
        virtual QVariant value(const ColumnStoreRowSource& rows, quint32 stored, int field) const = 0;
    };

    // Reads every row of an executed query. False when reading fails; error says why.
    bool load(QSqlQuery& query, QString* error);
    // Rows made by the program rather than read: start() with the fields, append() one value per
    // field for each row, finish() once at the end.
    void start(const QSqlRecord& record);
    void append(const QVariant* values);
    // A row given in parts: the values of count fields from firstField on; endRow() after the
    // last part.
    void appendPart(int firstField, const QVariant* values, int count);
    // One cell of a number or a whole number, as appendPart() with such a value would add it,
    // without making a QVariant of it (a computed result adds millions of them).
    void appendReal(int field, double value);
    void appendWhole(int field, qint64 value);
    void appendDay(int field, const QDate& day);
    // One cell of a column read as text, as appendPart() would add it; a text goes straight to
    // the pool.
    void appendText(int field, const QVariant& value);
    void endRow() { ++m_count; }
    void finish();
    // Makes the fields from firstField on derived (nothing is appended to them). sums holds
    // their footer sums, one a field, added up in the order the rows were appended as the
    // stored cells would have been (NULLs left out).
    void setDerived(int firstField, std::unique_ptr<const DerivedFields> fields, std::vector<double> sums);
    // The value of a field in the order the rows were appended, for a DerivedFields reading its
    // inputs.
    QVariant stored(quint32 row, int field) const;

    int count() const override { return m_count; }
    QVariant value(int row, int field) override;
    bool sort(const QList<SortKey>& keys) override;
    QVariant sum(int field) override;
    int find(int field, const QVariant& value, int from) override;
    int findPrefix(int field, const QString& text, int from) override;
    qint64 identity(int row) const override { return row >= 0 && row < m_count ? physical(row) : -1; }
    int rowOfIdentity(qint64 identity) const override;

private:
    enum class Kind : quint8 { Unknown, Integer, Real, Text, DateTime, Variant };
    struct Column
    {
        Kind kind = Kind::Unknown;
        // Cells in one of two widths: narrow while every value fits in 32 bits.
        bool wide = false;
        std::vector<quint32> narrow;
        std::vector<quint64> wideCells;
        std::vector<bool> nulls;
        std::vector<QVariant> variants;
        // Distinct texts seen so far while few, so repeated values share their pool entry: an
        // open-addressing table of their hashes and pool places (place + 1; 0 is a free slot),
        // which compares texts only when their hashes agree.
        std::vector<quint32> distinctHashes;
        std::vector<quint32> distinctPlaces;
        qsizetype distinctCount = 0;
        bool dedupe = true;
        // A derived field whose cells have been worked out and stored, for sorting and finding.
        bool filled = false;
        double sum = 0;

        quint64 bits(quint32 phys) const { return wide ? wideCells[phys] : narrow[phys]; }
    };

    void append(Column& c, const QVariant& v);
    void push(Column& c, quint64 bits);
    void widen(Column& c, bool datesToMs);
    void toVariants(Column& c);
    QVariant cell(const Column& c, quint32 phys) const;
    QStringView text(quint32 offset) const;
    quint32 addText(Column& c, const QString& s);
    int compare(const Column& c, quint32 a, quint32 b) const;
    quint32 physical(int row) const { return m_order.empty() ? quint32(row) : m_order[size_t(row)]; }
    bool isDerived(int field) const { return m_derived && field >= m_derivedFrom; }
    // Stores the cells of a derived field, once, before a sort or a search reads them.
    void fill(int field);

    int m_count = 0;
    std::vector<Column> m_columns;
    // Texts as their length (two code units) followed by the code units, in blocks that never
    // move once written (a growing single buffer would briefly need twice the memory).
    struct PoolBlock
    {
        std::unique_ptr<char16_t[]> units;
        size_t size = 0;
        size_t capacity = 0;
    };
    std::vector<PoolBlock> m_pool;
    std::vector<quint32> m_order;
    std::unique_ptr<const DerivedFields> m_derived;
    int m_derivedFrom = 0;
    std::vector<double> m_derivedSums;
};
