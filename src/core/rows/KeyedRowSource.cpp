#include "KeyedRowSource.h"

#include "SortRanks.h"
#include "SqlValue.h"

#include <QSet>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <limits>
#include <utility>

bool KeyedRowSource::ordersText(const QList<RowOrder>& orderBy) const
{
    return std::any_of(orderBy.cbegin(), orderBy.cend(),
        [this](const RowOrder& o) { return !o.fixedWidthText && m_list.isText(fieldIndex(o.field)); });
}

KeyedRowSource::Outcome KeyedRowSource::open(DataServices& dm, const RowQuery& query,
    const QStringList& sumFields, QString* error, const KeyedRowSource* previous)
{
    m_list.dm = &dm;
    m_reads = KeyListReads::forEngine(dm.dialect());
    m_list.params = query.params;
    m_windows.clear();
    m_sums.clear();
    m_reported = false;
    m_list.body = query.sql.trimmed();
    m_list.windowsByKeys = query.windowsByKeys;
    while (m_list.body.endsWith(QLatin1Char(';')))
        m_list.body.chop(1);

    if (previous && previous->m_list.dm == &dm && previous->m_list.body == m_list.body
        && previous->m_connection == dm.database().connectionName()) {
        // The same statement with other values (a keystroke in a search box): its columns are
        // known, and asking again would cost the server a statement of its own.
        m_record = previous->m_record;
    } else {
        // The columns without the rows: both engines see the constant false condition and read
        // nothing.
        QSqlQuery probe(dm.database());
        if (!dm.run(probe, QStringLiteral("select *") + m_list.from() + QStringLiteral(" where 1 = 0"),
                m_list.params, error))
            return Outcome::Failed;
        m_record = probe.record();
        probe.finish();
    }
    m_list.record = m_record;
    m_connection = dm.database().connectionName();
    m_list.keyField = fieldIndex(query.keyField);
    if (m_list.keyField < 0 || !SqlValue::isNumberType(m_record.field(m_list.keyField).metaType().id()))
        return Outcome::NotKeyed;
    // The outer statement orders by the body's columns; an ordering by anything else stays
    // with the caller, who then reads the rows themselves.
    QStringList terms;
    m_orderedByKey = query.orderBy.size() == 1 && !query.orderBy[0].descending;
    for (const RowOrder& o : query.orderBy) {
        const int f = fieldIndex(o.field);
        if (f < 0)
            return Outcome::NotKeyed;
        // As written, so that an index in the same order serves it (the key is never NULL). The
        // ordered aggregate of PostgreSQL sorts instead of reading an index, and compares bytes
        // many times faster than case-blind texts by the locale.
        QString term = m_list.quoted(f);
        if (o.fixedWidthText)
            term = dm.dialect().byteOrder(term);
        const bool asWritten = o.fixedWidthText || f == m_list.keyField;
        terms << (asWritten ? term + (o.descending ? QStringLiteral(" desc") : QString())
                            : m_list.ordered(f, o.descending));
        m_orderedByKey = m_orderedByKey && f == m_list.keyField;
    }
    m_orderTerms = terms.join(QLatin1String(", "));

    m_orderBy = query.orderBy;
    m_list.bounded = false;

    // The footer sums come in the pass that counts the rows.
    QList<int> sums;
    for (const QString& name : sumFields) {
        const int f = fieldIndex(name);
        if (f >= 0 && !sums.contains(f) && SqlValue::isNumberType(m_record.field(f).metaType().id()))
            sums << f;
    }
    if (!openHead(sums, query.orderBy, error))
        return Outcome::Failed;
    return Outcome::Ok;
}

bool KeyedRowSource::scan(const QString& orderBy, const QList<SortKey>& rankColumns,
    const QList<int>& sumFields, std::vector<qint64>* keys, std::vector<SortRanks>* ranks, QString* error)
{
    keys->clear();
    for (const SortKey& k : rankColumns)
        ranks->emplace_back(m_list.isText(k.first));
    return m_reads->readAllKeys(m_list, orderBy, rankColumns, sumFields, keys, ranks, &m_sums, error);
}

bool KeyedRowSource::openHead(const QList<int>& sums, const QList<RowOrder>& orderBy, QString* error)
{
    m_sums.clear();
    KeyListHead head;
    if (!m_reads->openHead(m_list, sums, orderBy, &head, error))
        return false;
    m_sums = head.sums;
    m_headKeys = std::move(head.keys);
    m_list.maxKey = head.maxKey;
    m_keys = m_headKeys;
    if (m_headKeys.size() < size_t(HeadRows)) {
        // The first rows are all of them.
        m_complete = true;
        m_statementKeys = m_headKeys;
        m_count = int(m_headKeys.size());
    } else {
        m_complete = false;
        m_statementKeys.clear();
        m_count = int(qMax<qint64>(head.rows, qint64(m_headKeys.size())));
    }
    m_openCount = m_count;
    return true;
}

bool KeyedRowSource::readAllKeys(const QList<RowOrder>& orderBy, const QList<int>& sums, QString* error)
{
    std::vector<SortRanks> none;
    if (m_orderedByKey) {
        // Read in storage order, which is the key's or close to it, and put in order here.
        if (!scan(QString(), {}, sums, &m_statementKeys, &none, error))
            return false;
        sortKeys(&m_statementKeys);
    } else if (!ordersText(orderBy)) {
        // Numbers and dates the server orders as they are, faster than they can be read here;
        // the key last, as the first rows were ordered.
        QString terms = m_orderTerms;
        const QList<SortKey> keys = m_list.orderKeys(orderBy);
        if (!std::any_of(
                keys.cbegin(), keys.cend(), [this](const SortKey& k) { return k.first == m_list.keyField; }))
            terms += QStringLiteral(", ") + m_list.ordered(m_list.keyField, false);
        if (!scan(terms, {}, sums, &m_statementKeys, &none, error))
            return false;
    } else {
        // Ordered by text, the keys are sorted here: the server would order the texts through
        // the lists' collation function row by row, many times slower than ranking the values
        // once (dates read back as text on SQLite, so there even they go this way).
        m_statementKeys.clear(); // ties then fall to the key, as the statement's own ordering does
        QList<SortKey> keys = m_list.orderKeys(orderBy);
        // An ordering that ends with the key ascending says what the ties do anyway.
        while (keys.size() > 1 && keys.last() == SortKey {m_list.keyField, false})
            keys.removeLast();
        if (!sortInMemory(keys, sums, &m_statementKeys, error, false))
            return false;
    }
    return true;
}

bool KeyedRowSource::completeKeys()
{
    if (m_complete)
        return true;
    if (!m_list.dm)
        return false;
    // Rows added since the opening (keys above its largest) stay out, as they would had the
    // keys been read then.
    m_list.bounded = true;
    const bool ok = readAllKeys(m_orderBy, {}, nullptr);
    m_list.bounded = false;
    if (!ok) {
        m_statementKeys.clear();
        reportOnce();
        return false;
    }
    m_complete = true;
    const bool sameHead = m_statementKeys.size() >= m_headKeys.size()
        && std::equal(m_headKeys.begin(), m_headKeys.end(), m_statementKeys.begin());
    if (m_keys.size() < size_t(m_count)) {
        // The statement's order is the current one: the list now holds all of it, within the
        // opening's count.
        m_keys = m_statementKeys;
        if (m_keys.size() > size_t(m_count))
            m_keys.resize(size_t(m_count));
        if (!sameHead) {
            // Rows changed meanwhile moved the first ones: the windows read are of other rows.
            m_windows.clear();
        }
    }
    return true;
}

qint64 KeyedRowSource::identity(int row) const
{
    if (row < 0 || row >= count())
        return -1;
    if (size_t(row) >= m_keys.size() && !const_cast<KeyedRowSource*>(this)->completeKeys())
        return -1;
    return size_t(row) < m_keys.size() ? m_keys[size_t(row)] : -1;
}

bool KeyedRowSource::keysFromList(QStringView text, std::vector<qint64>* keys)
{
    if (!KeyListReads::keysInOrder(text, keys))
        return false;
    sortKeys(keys);
    return true;
}

void KeyedRowSource::sortKeys(std::vector<qint64>* keys)
{
    // Keys met in storage order come sorted, or, when PostgreSQL joins a scan already under way,
    // sorted from some point on and then from the start: that is put right in one pass.
    const auto descent = std::is_sorted_until(keys->begin(), keys->end());
    if (descent != keys->end()) {
        if (std::is_sorted(descent, keys->end()) && keys->back() < keys->front())
            std::rotate(keys->begin(), descent, keys->end());
        else
            std::sort(keys->begin(), keys->end());
    }
}

bool KeyedRowSource::computeSums(const QList<int>& fields)
{
    QStringList sums;
    for (const int f : fields)
        sums << QStringLiteral("sum(") + m_list.quoted(f) + QLatin1Char(')');
    QSqlQuery q(m_list.dm->database());
    q.setForwardOnly(true);
    if (!m_list.dm->run(
            q, QStringLiteral("select ") + sums.join(QLatin1String(", ")) + m_list.from(), m_list.params)
        || !q.next()) {
        reportOnce();
        return false;
    }
    for (int i = 0; i < fields.size(); ++i)
        m_sums.insert(fields[i], SqlValue::toDouble(q.value(i)));
    return true;
}

void KeyedRowSource::reportOnce()
{
    // A lost connection would otherwise report once per painted cell.
    if (!m_reported)
        m_list.dm->reportFailure(DataServices::openFailText());
    m_reported = true;
}

const KeyedRowSource::Row* KeyedRowSource::row(int r)
{
    if (r < 0 || r >= count() || !m_list.dm)
        return nullptr;
    // A window past the keys held needs the whole key list first.
    const int last = qMin(count(), (r / WindowRows + 1) * WindowRows) - 1;
    if (!m_windows.holds(r) && size_t(last) >= m_keys.size() && !completeKeys())
        return nullptr;
    bool failed = false;
    bool read = false;
    const Row* data = m_windows.row(m_list, m_keys, count(), r, &failed, &read);
    if (failed)
        reportOnce();
    else if (read)
        m_reported = false;
    return data;
}

QVariant KeyedRowSource::value(int r, int field)
{
    if (field == m_list.keyField && r >= 0 && r < count()) {
        const qint64 key = identity(r);
        return key >= 0 || size_t(r) < m_keys.size() ? QVariant(key) : QVariant();
    }
    const Row* data = row(r);
    if (!data || field < 0 || field >= int(data->size()))
        return {};
    return (*data)[size_t(field)];
}

bool KeyedRowSource::sort(const QList<SortKey>& keys)
{
    QList<SortKey> valid;
    for (const SortKey& k : keys)
        if (k.first >= 0 && k.first < m_record.count())
            valid << k;
    if (valid.isEmpty()) {
        m_windows.clear();
        if (m_complete) {
            m_keys = m_statementKeys;
            m_count = int(m_keys.size());
        } else {
            // The statement's order, of which the first rows are known.
            m_keys = m_headKeys;
            m_count = m_openCount;
        }
        return true;
    }
    // Ties keep the statement's order. Before its whole key list is read, that order is given
    // by its own ordering columns ranked after the sort's (the key last, as always): the same
    // order without a read of its own.
    QList<SortKey> ranked = valid;
    const bool statementTies = m_complete || m_orderedByKey;
    if (!statementTies)
        for (const SortKey& k : m_list.orderKeys(m_orderBy))
            if (std::none_of(
                    ranked.cbegin(), ranked.cend(), [&k](const SortKey& v) { return v.first == k.first; }))
                ranked << k;
    while (ranked.size() > 1 && ranked.last() == SortKey {m_list.keyField, false})
        ranked.removeLast();
    std::vector<qint64> sorted;
    if (!sortInMemory(ranked, {}, &sorted, nullptr, statementTies)) {
        m_list.dm->reportFailure(DataServices::openFailText());
        return false;
    }
    m_windows.clear();
    m_keys = std::move(sorted);
    m_count = int(m_keys.size());
    return true;
}

bool KeyedRowSource::sortInMemory(const QList<SortKey>& keys, const QList<int>& sumFields,
    std::vector<qint64>* sorted, QString* error, bool statementTies)
{
    std::vector<qint64> rowKeys;
    std::vector<SortRanks> values;
    if (!scan(QString(), keys, sumFields, &rowKeys, &values, error))
        return false;
    std::vector<std::vector<quint32>> ranks;
    std::vector<bool> descending;
    for (size_t c = 0; c < values.size(); ++c) {
        ranks.push_back(values[c].ranks());
        descending.push_back(keys[qsizetype(c)].second);
    }
    // Ties keep the statement's order (a row added since it was read goes after the others),
    // then the key's.
    QHash<qint64, qint64> position;
    const bool byPosition = statementTies && !m_orderedByKey;
    if (byPosition) {
        position.reserve(qsizetype(m_statementKeys.size()));
        for (size_t i = 0; i < m_statementKeys.size(); ++i)
            position.insert(m_statementKeys[i], qint64(i));
    }
    struct Item
    {
        quint64 rank;
        qint64 tie;
        qint64 key;
        bool operator<(const Item& o) const
        {
            return rank != o.rank ? rank < o.rank : tie != o.tie ? tie < o.tie : key < o.key;
        }
    };
    const std::vector<quint64> combined = SortRanks::combine(ranks, descending);
    std::vector<Item> order;
    order.reserve(rowKeys.size());
    for (size_t i = 0; i < rowKeys.size(); ++i)
        order.push_back({combined[i],
            byPosition ? position.value(rowKeys[i], std::numeric_limits<qint64>::max()) : 0, rowKeys[i]});
    std::sort(order.begin(), order.end());
    sorted->clear();
    sorted->reserve(order.size());
    for (const Item& i : order)
        sorted->push_back(i.key);
    return true;
}

QVariant KeyedRowSource::sum(int field)
{
    const auto it = m_sums.constFind(field);
    if (it != m_sums.cend())
        return it.value();
    if (field < 0 || field >= m_record.count()
        || !SqlValue::isNumberType(m_record.field(field).metaType().id()))
        return {};
    // A field not asked for when the list opened needs a pass of its own.
    if (!m_list.dm || !computeSums({field}))
        return {};
    return m_sums.value(field);
}

bool KeyedRowSource::keysWhere(const QString& condition, const SqlParams& extra, QSet<qint64>* keys)
{
    SqlParams params = m_list.params;
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        params.insert(it.key(), it.value());
    if (!m_list.dm->readRows(QStringLiteral("select ") + m_list.quoted(m_list.keyField) + m_list.from()
                + QStringLiteral(" where ") + condition,
            params, [keys](const QVariant* v, int) { keys->insert(v[0].toLongLong()); })) {
        reportOnce();
        return false;
    }
    return true;
}

int KeyedRowSource::find(int field, const QVariant& value, int from)
{
    if (field < 0 || field >= m_record.count())
        return -1;
    if (field == m_list.keyField) {
        bool ok = false;
        const qint64 k = value.toLongLong(&ok);
        return ok ? firstRow(from, [k](qint64 key) { return key == k; }) : -1;
    }
    QSet<qint64> keys;
    if (!keysWhere(m_list.quoted(field) + QStringLiteral(" = :qxv"), {{QStringLiteral("qxv"), value}}, &keys))
        return -1;
    return firstRow(from, [&keys](qint64 key) { return keys.contains(key); });
}

int KeyedRowSource::firstRow(int from, const std::function<bool(qint64)>& wanted)
{
    // The rows held first: a hit among them needs no read of the whole key list.
    for (int pass = 0; pass < 2; ++pass) {
        const int held = qMin(count(), int(m_keys.size()));
        for (int r = qMax(0, from); r < held; ++r)
            if (wanted(m_keys[size_t(r)]))
                return r;
        if (held >= count() || !completeKeys())
            return -1;
        from = qMax(from, held);
    }
    return -1;
}

int KeyedRowSource::findPrefix(int field, const QString& text, int from)
{
    if (field < 0 || field >= m_record.count() || count() == 0)
        return -1;
    QSet<qint64> keys;
    SqlParams params;
    const QString condition = m_list.dm->dialect().textLike(
        QStringLiteral("cast(") + m_list.quoted(field) + QStringLiteral(" as text)"), QStringLiteral("qxp"),
        Dialect::escapeLike(text) + QLatin1Char('%'), &params);
    if (!keysWhere(condition, params, &keys))
        return -1;
    const int start = qBound(0, from, count() - 1);
    const int found = firstRow(start, [&keys](qint64 key) { return keys.contains(key); });
    return found >= 0 || start == 0 ? found : firstRow(0, [&keys](qint64 key) { return keys.contains(key); });
}

int KeyedRowSource::rowOfIdentity(qint64 identity) const
{
    auto* self = const_cast<KeyedRowSource*>(this);
    return self->firstRow(0, [identity](qint64 key) { return key == identity; });
}
