#pragma once

#include "DataServices.h"
#include "RowQuery.h"
#include "RowSource.h"

#include <QHash>
#include <list>
#include <memory>
#include <vector>

// The rows of a statement with a unique whole-number key (F_ID): only the keys are held, in the
// current order; row data is fetched on demand by windows of keys passed as bound parameters,
// and a bounded number of windows is kept. Opening reads only the keys (for the usual order by
// the key, as a single row holding the key list); the count is theirs, the sums follow in one
// pass of their own once the first rows are shown, and sorting reads the key and the sort columns
// of the same statement and orders them here. So a list of a million assets opens, scrolls and
// sorts without ever holding its rows, and its first rows show after about one scan of them.
class KeyedRowSource : public RowSource
{
public:
    enum class Outcome { Ok, Failed, NotKeyed };

    // Rows per window, and windows kept. A window is about one screen: the first rows of a
    // refresh come with a single statement, and a larger one makes every keystroke of a search
    // wait for rows nobody sees yet.
    static constexpr int WindowRows = 64;
    static constexpr int WindowsKept = 64;

    // Runs the query's key list in its order; the sums of sumFields are left pending. NotKeyed
    // when the statement has no such key or orders by something that is not one of its columns
    // (the caller then reads the rows instead); Failed on a database error (error says why;
    // nothing is reported here). previous, the rows read before, lends its columns when it ran
    // the same statement on the same connection.
    Outcome open(DataServices& dm, const RowQuery& query, const QStringList& sumFields, QString* error,
        const KeyedRowSource* previous = nullptr);

    int count() const override { return int(m_keys.size()); }
    QVariant value(int row, int field) override;
    bool sort(const QList<SortKey>& keys) override;
    QVariant sum(int field) override;
    bool sumsPending() const override { return !m_pendingSums.isEmpty(); }
    void computePendingSums() override;
    int find(int field, const QVariant& value, int from) override;
    int findPrefix(int field, const QString& text, int from) override;
    qint64 identity(int row) const override { return row >= 0 && row < count() ? m_keys[size_t(row)] : -1; }
    int rowOfIdentity(qint64 identity) const override;

    // The keys of a comma-separated list ("12,5,7") in ascending order; false when an entry is
    // not a whole number.
    static bool keysFromList(QStringView text, std::vector<qint64>* keys);

private:
    using Row = std::vector<QVariant>;
    struct Window
    {
        std::vector<Row> rows;
    };

    QString quoted(int field) const;
    // Whether the driver reports the field as text, which then sorts in the lists' text order.
    bool isText(int field) const;
    // The ORDER BY term of the field in the direction given.
    QString ordered(int field, bool descending) const;
    QString from() const;
    // Keys of the rows (unordered) that a condition on the statement selects.
    bool keysWhere(const QString& condition, const SqlParams& extra, QSet<qint64>* keys);
    bool readKeys(const QString& orderBy, std::vector<qint64>* keys, QString* error);
    // The keys in the order keys gives, ties in the statement's order; false on a database error
    // (not reported here). The rows are read once, the key and the sort columns only, and sorted
    // here: a server's sort of a million rows takes several times as long as that read (SQLite's
    // sorter, PostgreSQL's ICU comparisons), and one rule orders them alike on every engine.
    bool sortInMemory(const QList<SortKey>& keys, std::vector<qint64>* sorted);
    // Whether an ordering has a text column (which is ordered in memory, by rank).
    bool ordersText(const QList<RowOrder>& orderBy) const;
    // A statement ordered by its key alone can have its keys as one list, sorted here: one row
    // from the server instead of one per key, which is most of the time of a large refresh.
    enum class KeyList { Read, Failed, NotNumbers };
    KeyList readKeyList(std::vector<qint64>* keys, QString* error);
    // Sums of the fields in one statement; false on a failure (reported).
    bool computeSums(const QList<int>& fields);
    const Row* row(int r);
    Window* fetch(int window);
    void reportOnce();

    DataServices* m_dm = nullptr;
    QString m_connection;
    QString m_body;
    QString m_orderTerms; // the query's ordering on the outer statement's columns
    bool m_orderedByKey = false;
    SqlParams m_params;
    int m_keyField = -1;
    std::vector<qint64> m_keys;
    std::vector<qint64> m_statementKeys;
    QHash<int, std::shared_ptr<Window>> m_windows;
    std::list<int> m_recent;
    QHash<int, QVariant> m_sums;
    QList<int> m_pendingSums;
    bool m_reported = false;
};
