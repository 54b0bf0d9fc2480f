#pragma once

#include "DataServices.h"
#include "KeyListReads.h"
#include "KeyWindowCache.h"
#include "RowQuery.h"
#include "RowSource.h"

#include <QHash>
#include <functional>
#include <memory>
#include <vector>

// The rows of a statement with a unique whole-number key (F_ID): only the keys are held, in the
// current order; row data is fetched on demand by windows of keys passed as bound parameters,
// and a bounded number of windows is kept. Sorting reads the key and the sort columns of the same
// statement and orders them here. So a list of a million assets opens, scrolls and sorts without
// ever holding its rows.
//
// Opening reads what a person waits for: the count, the footer sums, the largest key and the keys
// of the first HeadRows rows in the list's order, in one pass on SQLite (an aggregate keeps the
// first rows as they pass; lists without sums in the order of an index take them along it) and in
// one statement on PostgreSQL (the aggregate, which runs on parallel workers, and an ORDER BY ...
// LIMIT beside it; a list in key order takes its first keys from a range of keys afterwards, see
// KeyListReads). The whole key list is read only when something needs it:
// a row past the first ones, a sort, a search that finds nothing among the first rows, the row of
// a key not among them. That read leaves out rows with keys above the largest one at opening, so
// rows another workstation added since are not in the list, as they would not be had the keys
// been read at opening; the count stays the opening's (rows deleted since show empty at the end,
// as a deleted row shows empty) until a sort, which reads the statement again, or a refresh.
//
// The statements of each engine are KeyListReads'; the windows of rows are KeyWindowCache's. This
// class holds the keys in their order and sorts, searches and names the rows.
class KeyedRowSource : public RowSource
{
public:
    enum class Outcome { Ok, Failed, NotKeyed };

    // Rows per window (about one screen), and windows kept.
    static constexpr int WindowRows = KeyWindowCache::WindowRows;
    static constexpr int WindowsKept = KeyWindowCache::WindowsKept;
    // Rows whose keys come with the opening.
    static constexpr int HeadRows = KeyListReads::HeadRows;
    static_assert(HeadRows % WindowRows == 0, "the first rows fill whole windows");
    // On PostgreSQL, lists up to this long open in one statement.
    static constexpr int ShortRows = KeyListReads::ShortRows;

    // Runs the query's key list in its order, with the sums of sumFields in the same pass. NotKeyed
    // when the statement has no such key or orders by something that is not one of its columns
    // (the caller then reads the rows instead); Failed on a database error (error says why;
    // nothing is reported here). previous, the rows read before, lends its columns when it ran
    // the same statement on the same connection.
    Outcome open(DataServices& dm, const RowQuery& query, const QStringList& sumFields, QString* error,
        const KeyedRowSource* previous = nullptr);

    int count() const override { return m_count; }
    QVariant value(int row, int field) override;
    bool sort(const QList<SortKey>& keys) override;
    QVariant sum(int field) override;
    int find(int field, const QVariant& value, int from) override;
    int findPrefix(int field, const QString& text, int from) override;
    qint64 identity(int row) const override;
    int rowOfIdentity(qint64 identity) const override;

    // Whether the whole key list has been read (false after opening a list longer than
    // HeadRows, until something needs it), and reading it now; false on a database error, which
    // has been reported.
    bool keysComplete() const { return m_complete; }
    bool completeKeys();

    // The keys of a comma-separated list ("12,5,7") in ascending order; false when an entry is
    // not a whole number.
    static bool keysFromList(QStringView text, std::vector<qint64>* keys);

private:
    using Row = KeyWindowCache::Row;

    // Keys of the rows (unordered) that a condition on the statement selects.
    bool keysWhere(const QString& condition, const SqlParams& extra, QSet<qint64>* keys);
    // Reads every row of the statement once (see KeyListReads::readAllKeys), the sums into m_sums.
    bool scan(const QString& orderBy, const QList<SortKey>& rankColumns, const QList<int>& sumFields,
        std::vector<qint64>* keys, std::vector<SortRanks>* ranks, QString* error);
    // The opening: count, sums, largest key and the first keys.
    bool openHead(const QList<int>& sums, const QList<RowOrder>& orderBy, QString* error);
    // The whole key list in the statement's order (the sums too when asked).
    bool readAllKeys(const QList<RowOrder>& orderBy, const QList<int>& sums, QString* error);
    // The keys in the order keys gives, ties in the statement's order; the sums of sumFields come
    // in the same pass. False on a database error (not reported here). The rows are read once,
    // the key and the sort columns only, and sorted here: a server's sort of a million rows takes
    // several times as long as that read (SQLite's sorter, PostgreSQL's ICU comparisons), and one
    // rule orders them alike on every engine.
    // statementTies: ties by the statement's key list (false: by the key alone).
    bool sortInMemory(const QList<SortKey>& keys, const QList<int>& sumFields, std::vector<qint64>* sorted,
        QString* error = nullptr, bool statementTies = true);
    // The first row from "from" on whose key is wanted, reading the whole key list only when
    // the keys held have none; -1 when none.
    int firstRow(int from, const std::function<bool(qint64)>& wanted);
    // Puts keys met in about ascending order into ascending order.
    static void sortKeys(std::vector<qint64>* keys);
    // Whether an ordering has a text column (which is ordered in memory, by rank).
    bool ordersText(const QList<RowOrder>& orderBy) const;
    // Sums of the fields in one statement; false on a failure (reported).
    bool computeSums(const QList<int>& fields);
    const Row* row(int r);
    void reportOnce();

    KeyListStatement m_list;
    std::unique_ptr<KeyListReads> m_reads;
    QString m_connection;
    QString m_orderTerms; // the query's ordering on the outer statement's columns
    bool m_orderedByKey = false;
    std::vector<qint64> m_keys;
    std::vector<qint64> m_statementKeys;
    QList<RowOrder> m_orderBy;
    int m_count = 0;
    int m_openCount = 0;
    bool m_complete = true;
    std::vector<qint64> m_headKeys;
    KeyWindowCache m_windows;
    QHash<int, QVariant> m_sums;
    bool m_reported = false;
};
