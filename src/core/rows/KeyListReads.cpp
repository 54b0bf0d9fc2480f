#include "KeyListReads.h"

#include "SqlValue.h"
#include "SqliteTextFunctions.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <algorithm>
#include <charconv>

namespace {

const QString MaxKeyParam = QStringLiteral("qxkmax");

using SortKey = RowSource::SortKey;

// The first rows' ordering, the key last, so that ties are the key's as they are when the whole
// list is read: in the lists' order (terms), and as the columns are written (written).
struct HeadOrder
{
    QList<SortKey> order;
    QStringList terms;
    QStringList written;
    // Ordered by the key and by fixed-width texts only: the engine's own order of the columns is
    // the list's order, and an index in that order gives the first rows at once.
    bool asWritten = false;
};

HeadOrder headOrder(const KeyListStatement& list, const QList<RowOrder>& orderBy)
{
    HeadOrder h;
    h.order = list.orderKeys(orderBy);
    // Ties go by the key in every path; a last "key ascending" says nothing more.
    if (!h.order.isEmpty() && h.order.last() == SortKey {list.keyField, false})
        h.order.removeLast();
    for (const SortKey& k : h.order) {
        h.terms << list.ordered(k.first, k.second);
        h.written << list.quoted(k.first) + (k.second ? QStringLiteral(" desc") : QString());
    }
    if (std::none_of(h.order.cbegin(), h.order.cend(),
            [&list](const SortKey& k) { return k.first == list.keyField; })) {
        h.terms << list.ordered(list.keyField, false);
        h.written << list.quoted(list.keyField);
    }
    h.asWritten
        = !orderBy.isEmpty() && std::all_of(orderBy.cbegin(), orderBy.cend(), [&list](const RowOrder& o) {
              return o.fixedWidthText || list.fieldIndex(o.field) == list.keyField;
          });
    return h;
}

// The first HeadRows keys in the order by gives.
bool firstKeys(const KeyListStatement& list, const QStringList& by, const QString& where, KeyListHead* head,
    QString* error)
{
    return list.dm->readRows(
        QStringLiteral("select ") + list.quoted(list.keyField) + list.from() + where
            + QStringLiteral(" order by ") + by.join(QLatin1String(", "))
            + QStringLiteral(" limit %1").arg(KeyListReads::HeadRows),
        list.params, [head](const QVariant* v, int) { head->keys.push_back(v[0].toLongLong()); }, error);
}

// The count, the sums and (withMax) the largest key of the whole statement in one pass; with
// leading, the values of that column are counted too, into leadingValues.
bool totals(const KeyListStatement& list, const QList<int>& sums, bool withMax, int leading,
    KeyListHead* head, qint64* leadingValues, QString* error)
{
    const Dialect& d = list.dm->dialect();
    QStringList wanted = {QStringLiteral("count(*)")};
    if (withMax)
        wanted << QStringLiteral("max(") + list.quoted(list.keyField) + QLatin1Char(')');
    for (const int f : sums)
        wanted << d.sumOf(list.quoted(f));
    if (leading >= 0)
        wanted << QStringLiteral("count(") + list.quoted(leading) + QLatin1Char(')');
    const int first = withMax ? 2 : 1;
    bool got = false;
    if (!list.dm->readRows(
            QStringLiteral("select ") + wanted.join(QLatin1String(", ")) + list.from(), list.params,
            [&](const QVariant* v, int n) {
                got = true;
                head->rows = v[0].toLongLong();
                if (withMax)
                    head->maxKey = v[1].toLongLong();
                for (qsizetype c = 0; c < sums.size(); ++c)
                    head->sums.insert(sums[c], SqlValue::toDouble(v[c + first]));
                if (leading >= 0)
                    *leadingValues = v[n - 1].toLongLong();
            },
            error))
        return false;
    if (!got && error)
        *error = QStringLiteral("the count of the list cannot be read");
    return got;
}

class SqliteKeyListReads : public KeyListReads
{
public:
    bool openHead(const KeyListStatement& list, const QList<int>& sums, const QList<RowOrder>& orderBy,
        KeyListHead* head, QString* error) const override
    {
        const HeadOrder h = headOrder(list, orderBy);
        // A list in key order alone whose sums make the count read every row it selects takes its
        // first keys in that pass too: a statement of their own would walk the key's order only
        // where no condition's index tempts the planner, which otherwise sorts every row selected
        // to return the first (a category of a third of the register: twice the count's time).
        const bool keyOrderWithSums = h.order.isEmpty() && !sums.isEmpty();
        if (h.asWritten && h.order.isEmpty() && sums.isEmpty())
            return keyOrderInOne(list, head, error);
        if (h.asWritten && !keyOrderWithSums) {
            // Over an index alone where one covers the columns; the first rows along the index.
            return totals(list, sums, true, -1, head, nullptr, error)
                && firstKeys(list, h.written, QString(), head, error);
        }
        // One pass: the aggregate keeps the first rows in the lists' order as the rows go by,
        // and the largest key with them.
        QStringList columns = {QStringLiteral("count(*)")};
        for (const int f : sums)
            columns << list.dm->dialect().sumOf(list.quoted(f));
        QString kinds;
        QStringList values = {list.quoted(list.keyField)};
        for (const SortKey& k : h.order) {
            const QChar kind = list.isText(k.first) ? QLatin1Char('t') : QLatin1Char('v');
            kinds += k.second ? kind.toUpper() : kind;
            values << list.quoted(k.first);
        }
        columns << QStringLiteral("%1(%2, '%3', %4)")
                       .arg(SqliteTextFunctions::headFunction())
                       .arg(HeadRows)
                       .arg(kinds, values.join(QLatin1String(", ")));
        QString text;
        if (!list.dm->readRows(
                QStringLiteral("select ") + columns.join(QLatin1String(", ")) + list.from(), list.params,
                [&](const QVariant* v, int n) {
                    head->rows = v[0].toLongLong();
                    for (qsizetype c = 0; c < sums.size(); ++c)
                        head->sums.insert(sums[c], SqlValue::toDouble(v[c + 1]));
                    text = v[n - 1].toString();
                },
                error))
            return false;
        return headFromText(text, head, error);
    }

    // The text of the head aggregate, "largest key:first keys", into head.
    static bool headFromText(QString text, KeyListHead* head, QString* error)
    {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        bool maxRead = colon < 0;
        if (colon >= 0) {
            head->maxKey = text.left(colon).toLongLong(&maxRead);
            text.remove(0, colon + 1);
        }
        if (!maxRead || !keysInOrder(text, &head->keys)) {
            if (error)
                *error = QStringLiteral("the first keys of the list cannot be read");
            return false;
        }
        return true;
    }

    // A list in key order alone, without sums, in one statement: the count, the largest key
    // from the key's order read backwards for one row (max() over an index decodes every entry
    // it passes, which costs more than the count itself), and the first keys along that order.
    // A short list (an asset's history) along an index of its condition and the key is then
    // the count's walk of that index and two lookups in it.
    static bool keyOrderInOne(const KeyListStatement& list, KeyListHead* head, QString* error)
    {
        const QString key = list.quoted(list.keyField);
        bool got = false;
        qint64 rows = 0;
        QVariant largest;
        QString text;
        if (!list.dm->readRows(
                QStringLiteral("select count(*), (select ") + key + list.from() + QStringLiteral(" order by ")
                    + key
                    + QStringLiteral(" desc limit 1), (select %1(%2, '', qx_k) from (select ")
                          .arg(SqliteTextFunctions::headFunction())
                          .arg(HeadRows)
                    + key + QStringLiteral(" as qx_k") + list.from() + QStringLiteral(" order by ") + key
                    + QStringLiteral(" limit %1))").arg(HeadRows) + list.from(),
                list.params,
                [&](const QVariant* v, int) {
                    got = true;
                    rows = v[0].toLongLong();
                    largest = v[1];
                    text = v[2].toString();
                },
                error))
            return false;
        if (!got || !headFromText(text, head, error)) {
            if (!got && error)
                *error = QStringLiteral("the count of the list cannot be read");
            return false;
        }
        head->rows = rows;
        head->maxKey = largest.toLongLong();
        return true;
    }

    bool readAllKeys(const KeyListStatement& list, const QString& orderBy, const QList<SortKey>& rankColumns,
        const QList<int>& sumFields, std::vector<qint64>* keys, std::vector<SortRanks>* ranks,
        QHash<int, QVariant>* sums, QString* error) const override
    {
        QStringList columns = {list.quoted(list.keyField)};
        for (const SortKey& k : rankColumns)
            columns << list.quoted(k.first);
        for (const int f : sumFields)
            columns << list.quoted(f);
        QString sql
            = QStringLiteral("select ") + columns.join(QLatin1String(", ")) + list.from() + list.scanWhere();
        if (!orderBy.isEmpty())
            sql += QStringLiteral(" order by ") + orderBy;
        // Long doubles keep the cents of a million amounts.
        std::vector<long double> totals(size_t(sumFields.size()), 0);
        const size_t rankCount = ranks->size();
        const bool ok = list.dm->readRows(
            sql, list.scanParams(),
            [&](const QVariant* v, int) {
                keys->push_back(v[0].toLongLong());
                for (size_t c = 0; c < rankCount; ++c)
                    (*ranks)[c].add(v[c + 1]);
                for (size_t c = 0; c < totals.size(); ++c)
                    totals[c] += SqlValue::toDouble(v[1 + rankCount + c]);
            },
            error);
        if (!ok)
            return false;
        for (qsizetype c = 0; c < sumFields.size(); ++c)
            sums->insert(sumFields[c], double(totals[size_t(c)]));
        return true;
    }
};

class PostgresKeyListReads : public KeyListReads
{
public:
    bool openHead(const KeyListStatement& list, const QList<int>& sums, const QList<RowOrder>& orderBy,
        KeyListHead* head, QString* error) const override
    {
        const HeadOrder h = headOrder(list, orderBy);
        const int leading = !orderBy.isEmpty() && orderBy.first().fromOuterJoin
            ? list.fieldIndex(orderBy.first().field)
            : -1;
        if (leading < 0 && h.order.isEmpty())
            return openAlongTheKey(list, sums, head, error);
        const QString key = list.quoted(list.keyField);
        // A list of up to ShortRows rows has its count, largest key and sums beside its first
        // rows, in one statement that reads it once: the rows it takes are capped, so a longer
        // one costs only those before it is known to be longer. (A short list whose condition no
        // index answers would otherwise be scanned twice, for the count and for the first rows.)
        QStringList headColumns = {key, QStringLiteral("count(*) over ()"),
            QStringLiteral("max(") + key + QStringLiteral(") over ()")};
        for (const int f : sums)
            headColumns << QStringLiteral("sum(") + list.quoted(f) + QStringLiteral(") over ()");
        if (!list.dm->readRows(
                QStringLiteral("select ") + headColumns.join(QLatin1String(", "))
                    + QStringLiteral(" from (select * from (") + list.body
                    + QStringLiteral(") qx_all limit %1) q").arg(ShortRows + 1) + QStringLiteral(" order by ")
                    + h.terms.join(QLatin1String(", ")) + QStringLiteral(" limit %1").arg(HeadRows),
                list.params,
                [&](const QVariant* v, int) {
                    head->keys.push_back(v[0].toLongLong());
                    head->rows = v[1].toLongLong();
                    head->maxKey = v[2].toLongLong();
                    for (qsizetype c = 0; c < sums.size(); ++c)
                        head->sums.insert(sums[c], SqlValue::toDouble(v[c + 3]));
                },
                error))
            return false;
        if (head->rows <= ShortRows) {
            if (head->keys.empty())
                for (const int f : sums)
                    head->sums.insert(f, 0.0); // the sums of no rows
            return true;
        }
        // A long list: the count and the sums on the server's parallel workers (over an index
        // alone where one covers the columns) with the first keys, in one statement; but when an
        // outer join gives the first ordering column, it is counted beside the rows first: a list
        // where it is never NULL can say so to the server.
        head->keys.clear();
        head->sums.clear();
        if (leading < 0)
            return openInOne(list, sums, h, head, error);
        qint64 leadingValues = -1;
        if (!totals(list, sums, false, leading, head, &leadingValues, error))
            return false;
        // With no NULL in the first ordering column, the condition changes no row, but it lets
        // the server read an outer join as an inner one and walk an index of the joined table in
        // the list's order: the repair query's first rows by the asset's code come from the
        // assets' code order instead of a sort of every repair.
        const QString where = leading >= 0 && leadingValues == head->rows
            ? QStringLiteral(" where ") + list.quoted(leading) + QStringLiteral(" is not null")
            : QString();
        if (!firstKeys(list, h.asWritten ? h.written : h.terms, where, head, error))
            return false;
        return list.dm->readRows(
            QStringLiteral("select ") + key + list.from() + QStringLiteral(" order by ") + key
                + QStringLiteral(" desc limit 1"),
            list.params, [head](const QVariant* v, int) { head->maxKey = v[0].toLongLong(); }, error);
    }

    // The count, the largest key, the sums and the first keys in one statement: the aggregate
    // on the server's parallel workers (over an index alone where one covers the columns), the
    // first keys beside it from one ORDER BY ... LIMIT (along an index in the list's order where
    // the rows wanted are dense, from the condition's index and a top-N sort where they are
    // few), both in the statement's one snapshot.
    static bool openInOne(const KeyListStatement& list, const QList<int>& sums, const HeadOrder& h,
        KeyListHead* head, QString* error)
    {
        const QString key = list.quoted(list.keyField);
        // The largest key by the key's index, as the first keys by theirs: as an aggregate it would
        // keep the count from being answered by a narrow index alone.
        QStringList columns = {QStringLiteral("count(*)"),
            QStringLiteral("(select ") + key + list.from() + QStringLiteral(" order by ") + key
                + QStringLiteral(" desc limit 1)")};
        for (const int f : sums)
            columns << list.dm->dialect().sumOf(list.quoted(f));
        columns << QStringLiteral("array_to_string(array(select ") + key + list.from()
                + QStringLiteral(" order by ") + (h.asWritten ? h.written : h.terms).join(QLatin1String(", "))
                + QStringLiteral(" limit %1), ',')").arg(HeadRows);
        bool got = false;
        QString text;
        if (!list.dm->readRows(
                QStringLiteral("select ") + columns.join(QLatin1String(", ")) + list.from(), list.params,
                [&](const QVariant* v, int n) {
                    got = true;
                    head->rows = v[0].toLongLong();
                    head->maxKey = v[1].toLongLong();
                    for (qsizetype c = 0; c < sums.size(); ++c)
                        head->sums.insert(sums[c], SqlValue::toDouble(v[c + 2]));
                    text = v[n - 1].toString();
                },
                error))
            return false;
        if (!got || !keysInOrder(text, &head->keys)) {
            if (error)
                *error = QStringLiteral("the first keys of the list cannot be read");
            return false;
        }
        return true;
    }

    // A list in key order: the count, the sums and the smallest and largest keys in one pass, then
    // the first keys from a range of keys that should hold twice as many as are wanted, as many
    // as the count says the list holds there (wider ranges after it until they are found). A
    // condition no index answers (a substring search of a short text) is then tested on the rows
    // of that range only: one ORDER BY ... LIMIT over the whole list would have the planner scan
    // every row a second time and sort the matches, as it expects them to be few.
    static bool openAlongTheKey(
        const KeyListStatement& list, const QList<int>& sums, KeyListHead* head, QString* error)
    {
        const QString key = list.quoted(list.keyField);
        QStringList columns = {QStringLiteral("count(*)"), QStringLiteral("max(") + key + QLatin1Char(')'),
            QStringLiteral("min(") + key + QLatin1Char(')')};
        for (const int f : sums)
            columns << list.dm->dialect().sumOf(list.quoted(f));
        bool got = false;
        qint64 least = 0;
        if (!list.dm->readRows(
                QStringLiteral("select ") + columns.join(QLatin1String(", ")) + list.from(), list.params,
                [&](const QVariant* v, int) {
                    got = true;
                    head->rows = v[0].toLongLong();
                    head->maxKey = v[1].toLongLong();
                    least = v[2].toLongLong();
                    for (qsizetype c = 0; c < sums.size(); ++c)
                        head->sums.insert(sums[c], SqlValue::toDouble(v[c + 3]));
                },
                error))
            return false;
        if (!got) {
            if (error)
                *error = QStringLiteral("the count of the list cannot be read");
            return false;
        }
        if (head->rows == 0)
            return true;
        const qint64 span = head->maxKey - least + 1;
        // Ordered by the key as an expression, which no index gives: the planner would otherwise
        // walk the key's index through the range and test the condition on every row there (a
        // category of one asset in eighty at a million: 19,000 rows tested in 26 ms), where the
        // condition's own index and the key's range together name the few rows wanted (14 ms).
        const auto read = [&](const QString& where, const SqlParams& params, int limit) {
            return list.dm->readRows(
                QStringLiteral("select ") + key + list.from() + where + QStringLiteral(" order by ") + key
                    + QStringLiteral(" + 0 limit %1").arg(limit),
                params, [head](const QVariant* v, int) { head->keys.push_back(v[0].toLongLong()); }, error);
        };
        double width = 2.0 * HeadRows * double(span) / double(head->rows);
        if (head->rows <= HeadRows || width >= double(span))
            return read(QString(), list.params, HeadRows);
        const QString where = QStringLiteral(" where ") + key + QStringLiteral(" between :qxklo and :qxkhi");
        qint64 from = least;
        while (head->keys.size() < size_t(HeadRows) && from <= head->maxKey) {
            const qint64 to = qMin(head->maxKey, from + qint64(width) - 1);
            SqlParams params = list.params;
            params.insert(QStringLiteral("qxklo"), from);
            params.insert(QStringLiteral("qxkhi"), to);
            if (!read(where, params, HeadRows - int(head->keys.size())))
                return false;
            from = to + 1;
            width *= 4;
        }
        return true;
    }

    bool readAllKeys(const KeyListStatement& list, const QString& orderBy, const QList<SortKey>& rankColumns,
        const QList<int>& sumFields, std::vector<qint64>* keys, std::vector<SortRanks>* ranks,
        QHash<int, QVariant>* sums, QString* error) const override
    {
        if (rankColumns.isEmpty())
            return keysInOneRow(list, orderBy, sumFields, keys, sums, error);
        return rowByRow(list, orderBy, rankColumns, sumFields, keys, ranks, sums, error);
    }

    // The rows one by one, the key and the columns to rank as the server's texts, each ranked as
    // it arrives: a million rows cost about what a bare read of those columns costs. (The same
    // columns gathered into arrays on the server took several times as long: the aggregates sort
    // their input, and the array texts have to be taken apart here into a variant per value.)
    static bool rowByRow(const KeyListStatement& list, const QString& orderBy,
        const QList<SortKey>& rankColumns, const QList<int>& sumFields, std::vector<qint64>* keys,
        std::vector<SortRanks>* ranks, QHash<int, QVariant>* sums, QString* error)
    {
        QStringList columns = {list.quoted(list.keyField)};
        std::vector<bool> number;
        for (const SortKey& k : rankColumns) {
            columns << QStringLiteral("cast(%1 as text)").arg(list.quoted(k.first));
            // The texts of numbers rank as the numbers they are.
            number.push_back(SqlValue::isNumberType(list.record.field(k.first).metaType().id()));
        }
        for (const int f : sumFields)
            columns << list.quoted(f);
        QString sql
            = QStringLiteral("select ") + columns.join(QLatin1String(", ")) + list.from() + list.scanWhere();
        if (!orderBy.isEmpty())
            sql += QStringLiteral(" order by ") + orderBy;
        std::vector<long double> totals(size_t(sumFields.size()), 0);
        const size_t rankCount = ranks->size();
        bool readable = true;
        const bool ok = list.dm->readTextRows(
            sql, list.scanParams(),
            [&](const PgRows::Value* v, int) {
                qint64 key = 0;
                const auto [end, ec] = std::from_chars(v[0].data, v[0].data + v[0].size, key);
                readable = readable && !v[0].null && ec == std::errc() && end == v[0].data + v[0].size;
                keys->push_back(key);
                for (size_t c = 0; c < rankCount; ++c) {
                    if (v[c + 1].null)
                        (*ranks)[c].addNull();
                    else
                        (*ranks)[c].addText(v[c + 1].data, v[c + 1].size, number[c]);
                }
                for (size_t c = 0; c < totals.size(); ++c) {
                    const PgRows::Value& t = v[1 + rankCount + c];
                    if (!t.null)
                        totals[c] += QByteArrayView(t.data, t.size).toDouble();
                }
            },
            error);
        if (!ok)
            return false;
        if (!readable) {
            if (error)
                *error = QStringLiteral("the server sent a key that cannot be read");
            return false;
        }
        for (qsizetype c = 0; c < sumFields.size(); ++c)
            sums->insert(sumFields[c], double(totals[size_t(c)]));
        return true;
    }

    // One row: the keys as one text in the order asked for, with the sums beside them.
    static bool keysInOneRow(const KeyListStatement& list, const QString& orderBy,
        const QList<int>& sumFields, std::vector<qint64>* keys, QHash<int, QVariant>* sums, QString* error)
    {
        const QString order = orderBy.isEmpty() ? QString() : QStringLiteral(" order by ") + orderBy;
        QStringList columns
            = {QStringLiteral("string_agg(cast(%1 as text), ','%2)").arg(list.quoted(list.keyField), order)};
        for (const int f : sumFields)
            columns << QStringLiteral("sum(") + list.quoted(f) + QLatin1Char(')');
        QSqlQuery q(list.dm->database());
        q.setForwardOnly(true);
        if (!list.dm->run(q,
                QStringLiteral("select ") + columns.join(QLatin1String(", ")) + list.from()
                    + list.scanWhere(),
                list.scanParams(), error))
            return false;
        if (!q.next()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        if (!keysInOrder(q.value(0).toString(), keys)) {
            if (error)
                *error = QStringLiteral("the server sent a key list that cannot be read");
            return false;
        }
        for (qsizetype c = 0; c < sumFields.size(); ++c)
            sums->insert(sumFields[c], SqlValue::toDouble(q.value(int(c + 1))));
        return true;
    }
};

} // namespace

int KeyListStatement::fieldIndex(const QString& name) const
{
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString KeyListStatement::quoted(int field) const
{
    QString name = record.fieldName(field);
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QStringLiteral("q.\"") + name + QLatin1Char('"');
}

bool KeyListStatement::isText(int field) const
{
    return record.field(field).metaType().id() == QMetaType::QString;
}

QString KeyListStatement::ordered(int field, bool descending) const
{
    // Texts in the lists' order (pinyin for Chinese) on every engine; other values as they are.
    const Dialect& d = dm->dialect();
    QString term = isText(field) ? d.textOrder(quoted(field)) : quoted(field);
    // NULL is the smallest value, as in the original database, on both engines.
    return term + (descending ? QStringLiteral(" desc") : QStringLiteral(" asc"))
        + d.nullsSmallest(descending);
}

QString KeyListStatement::from() const
{
    return QStringLiteral(" from (") + body + QStringLiteral(") q");
}

SqlParams KeyListStatement::scanParams() const
{
    SqlParams p = params;
    if (bounded)
        p.insert(MaxKeyParam, maxKey);
    return p;
}

QString KeyListStatement::scanWhere() const
{
    if (!bounded)
        return {};
    return QStringLiteral(" where ") + dm->dialect().filterOnly(quoted(keyField)) + QStringLiteral(" <= :")
        + MaxKeyParam;
}

QList<RowSource::SortKey> KeyListStatement::orderKeys(const QList<RowOrder>& orderBy) const
{
    QList<SortKey> keys;
    for (const RowOrder& o : orderBy) {
        const int f = fieldIndex(o.field);
        keys << SortKey {f, o.descending};
        if (f == keyField)
            return keys; // the key orders every row: what follows it never decides
    }
    return keys;
}

std::unique_ptr<KeyListReads> KeyListReads::forEngine(const Dialect& dialect)
{
    if (dialect.isPostgres())
        return std::make_unique<PostgresKeyListReads>();
    return std::make_unique<SqliteKeyListReads>();
}

bool KeyListReads::keysInOrder(QStringView text, std::vector<qint64>* keys)
{
    keys->clear();
    qint64 value = 0;
    bool digits = false, negative = false;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            value = value * 10 + (c.unicode() - '0');
            digits = true;
        } else if (c == QLatin1Char(',') && digits) {
            keys->push_back(negative ? -value : value);
            value = 0;
            digits = negative = false;
        } else if (c == QLatin1Char('-') && !digits && !negative) {
            negative = true;
        } else {
            return false;
        }
    }
    if (digits)
        keys->push_back(negative ? -value : value);
    else if (!text.isEmpty())
        return false;
    return true;
}
