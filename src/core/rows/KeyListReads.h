#pragma once

#include "DataServices.h"
#include "RowQuery.h"
#include "RowSource.h"
#include "SortRanks.h"

#include <QHash>
#include <QSqlRecord>
#include <QStringView>
#include <memory>
#include <vector>

// The statement of a keyed list as its reads see it: the body with its values, its columns and
// which of them is the key, and whether the full reads leave out keys above the opening's
// largest (rows added since the opening).
struct KeyListStatement
{
    DataServices* dm = nullptr;
    QString body;
    SqlParams params;
    QSqlRecord record;
    int keyField = -1;
    bool bounded = false;
    qint64 maxKey = 0;
    bool windowsByKeys = false; // see RowQuery

    // Index of a field by name without regard to case; -1 when the statement has none.
    int fieldIndex(const QString& name) const;
    QString quoted(int field) const;
    // Whether the driver reports the field as text, which then sorts in the lists' text order.
    bool isText(int field) const;
    // The ORDER BY term of the field in the direction given, NULL the smallest value.
    QString ordered(int field, bool descending) const;
    QString from() const;
    // The parameters and the condition of the full reads, with the bound on the key while the
    // key list is completed.
    SqlParams scanParams() const;
    QString scanWhere() const;
    // The statement's ordering as the lists order it, up to the key (which orders every row).
    QList<RowSource::SortKey> orderKeys(const QList<RowOrder>& orderBy) const;
};

// What an opening reads: the count, the largest key, the keys of the first rows in the list's
// order and the footer sums.
struct KeyListHead
{
    qint64 rows = 0;
    qint64 maxKey = 0;
    std::vector<qint64> keys;
    QHash<int, QVariant> sums;
};

// The statements that read a keyed list's counts, sums and keys, one implementation per engine:
// SQLite reads its rows cheaply one by one and keeps the first ones in an aggregate as they pass;
// on PostgreSQL each row of a result costs the client far more than the server's work for it, so
// its reads send few rows (a capped first statement, aggregates of the whole list).
class KeyListReads
{
public:
    // Rows whose keys come with the opening: four windows of about a screen each.
    static constexpr int HeadRows = 256;
    // On PostgreSQL, lists up to this long open in one statement (see the PostgreSQL openHead).
    static constexpr int ShortRows = 5000;

    virtual ~KeyListReads() = default;
    static std::unique_ptr<KeyListReads> forEngine(const Dialect& dialect);

    // The opening: count, sums of the fields sums, largest key and the first HeadRows keys in
    // the order orderBy gives (the key last). False on a database error (error says why).
    virtual bool openHead(const KeyListStatement& list, const QList<int>& sums,
        const QList<RowOrder>& orderBy, KeyListHead* head, QString* error) const = 0;
    // Reads every row of the statement once, in the order orderBy gives (none when empty): the
    // key into keys, the columns of rankColumns into ranks (one each, made by the caller), and
    // the sums of sumFields into sums. False on a database error (error says why).
    virtual bool readAllKeys(const KeyListStatement& list, const QString& orderBy,
        const QList<RowSource::SortKey>& rankColumns, const QList<int>& sumFields, std::vector<qint64>* keys,
        std::vector<SortRanks>* ranks, QHash<int, QVariant>* sums, QString* error) const = 0;

    // The keys of a comma-separated list in its order; false when an entry is not a whole number.
    static bool keysInOrder(QStringView text, std::vector<qint64>* keys);
};
