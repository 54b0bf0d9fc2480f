#include "KeyedRowSource.h"

#include "HostServices.h"
#include "PgArrayText.h"
#include "SortRanks.h"
#include "SqlValue.h"

#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <limits>
#include <utility>

namespace {

const QString KeyParam = QStringLiteral("qxk");

} // namespace

QString KeyedRowSource::quoted(int field) const
{
    QString name = m_record.fieldName(field);
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QStringLiteral("q.\"") + name + QLatin1Char('"');
}

bool KeyedRowSource::isText(int field) const
{
    return m_record.field(field).metaType().id() == QMetaType::QString;
}

bool KeyedRowSource::ordersText(const QList<RowOrder>& orderBy) const
{
    return std::any_of(orderBy.cbegin(), orderBy.cend(),
        [this](const RowOrder& o) { return !o.fixedWidthText && isText(fieldIndex(o.field)); });
}

QString KeyedRowSource::ordered(int field, bool descending) const
{
    // Texts in the lists' order (pinyin for Chinese) on every engine; other values as they are.
    const Dialect& d = m_dm->dialect();
    QString term = isText(field) ? d.textOrder(quoted(field)) : quoted(field);
    // NULL is the smallest value, as in the original database, on both engines.
    term += descending ? QStringLiteral(" desc") : QStringLiteral(" asc");
    if (d.isPostgres())
        term += descending ? QStringLiteral(" nulls last") : QStringLiteral(" nulls first");
    return term;
}

QString KeyedRowSource::from() const
{
    return QStringLiteral(" from (") + m_body + QStringLiteral(") q");
}

bool KeyedRowSource::scan(const QString& orderBy, const QList<SortKey>& rankColumns,
    const QList<int>& sumFields, std::vector<qint64>* keys, std::vector<SortRanks>* ranks, QString* error)
{
    keys->clear();
    for (const SortKey& k : rankColumns)
        ranks->emplace_back(isText(k.first));
    if (m_dm->dialect().isPostgres())
        return scanAggregated(orderBy, rankColumns, sumFields, keys, ranks, error);
    QStringList columns = {quoted(m_keyField)};
    for (const SortKey& k : rankColumns)
        columns << quoted(k.first);
    for (const int f : sumFields)
        columns << quoted(f);
    QString sql = QStringLiteral("select ") + columns.join(QLatin1String(", ")) + from();
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" order by ") + orderBy;
    // Long doubles keep the cents of a million amounts.
    std::vector<long double> sums(size_t(sumFields.size()), 0);
    const size_t rankCount = ranks->size();
    const bool ok = m_dm->readRows(
        sql, m_params,
        [&](const QVariant* v, int) {
            keys->push_back(v[0].toLongLong());
            for (size_t c = 0; c < rankCount; ++c)
                (*ranks)[c].add(v[c + 1]);
            for (size_t c = 0; c < sums.size(); ++c)
                sums[c] += SqlValue::toDouble(v[1 + rankCount + c]);
        },
        error);
    if (!ok)
        return false;
    for (qsizetype c = 0; c < sumFields.size(); ++c)
        m_sums.insert(sumFields[c], double(sums[size_t(c)]));
    return true;
}

KeyedRowSource::Outcome KeyedRowSource::open(DataServices& dm, const RowQuery& query,
    const QStringList& sumFields, QString* error, const KeyedRowSource* previous)
{
    m_dm = &dm;
    m_params = query.params;
    m_windows.clear();
    m_recent.clear();
    m_sums.clear();
    m_reported = false;
    m_body = query.sql.trimmed();
    while (m_body.endsWith(QLatin1Char(';')))
        m_body.chop(1);

    if (previous && previous->m_dm == &dm && previous->m_body == m_body
        && previous->m_connection == dm.database().connectionName()) {
        // The same statement with other values (a keystroke in a search box): its columns are
        // known, and asking again would cost the server a statement of its own.
        m_record = previous->m_record;
    } else {
        // The columns without the rows: both engines see the constant false condition and read
        // nothing.
        QSqlQuery probe(dm.database());
        if (!dm.run(
                probe, QStringLiteral("select *") + from() + QStringLiteral(" where 1 = 0"), m_params, error))
            return Outcome::Failed;
        m_record = probe.record();
        probe.finish();
    }
    m_connection = dm.database().connectionName();
    m_keyField = fieldIndex(query.keyField);
    if (m_keyField < 0 || !SqlValue::isNumberType(m_record.field(m_keyField).metaType().id()))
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
        QString term = quoted(f);
        if (o.fixedWidthText && dm.dialect().isPostgres())
            term = QStringLiteral("cast(%1 as text) collate \"C\"").arg(term);
        const bool asWritten = o.fixedWidthText || f == m_keyField;
        terms << (asWritten ? term + (o.descending ? QStringLiteral(" desc") : QString())
                            : ordered(f, o.descending));
        m_orderedByKey = m_orderedByKey && f == m_keyField;
    }
    m_orderTerms = terms.join(QLatin1String(", "));

    // The footer sums come in the pass that reads the keys.
    QList<int> sums;
    for (const QString& name : sumFields) {
        const int f = fieldIndex(name);
        if (f >= 0 && !sums.contains(f) && SqlValue::isNumberType(m_record.field(f).metaType().id()))
            sums << f;
    }
    std::vector<SortRanks> none;
    if (m_orderedByKey) {
        // Read in storage order, which is the key's or close to it, and put in order here.
        if (!scan(QString(), {}, sums, &m_statementKeys, &none, error))
            return Outcome::Failed;
        sortKeys(&m_statementKeys);
    } else if (!ordersText(query.orderBy)) {
        // Numbers and dates the server orders as they are, faster than they can be read here.
        if (!scan(m_orderTerms, {}, sums, &m_statementKeys, &none, error))
            return Outcome::Failed;
    } else {
        // Ordered by text, the keys are sorted here: the server would order the texts through
        // the lists' collation function row by row, many times slower than ranking the values
        // once (dates read back as text on SQLite, so there even they go this way).
        QList<SortKey> keys;
        m_statementKeys.clear(); // ties then fall to the key, as the statement's own ordering does
        for (const RowOrder& o : query.orderBy)
            keys << SortKey {fieldIndex(o.field), o.descending};
        // An ordering that ends with the key ascending says what the ties do anyway.
        while (keys.size() > 1 && keys.last() == SortKey {m_keyField, false})
            keys.removeLast();
        if (!sortInMemory(keys, sums, &m_statementKeys, error))
            return Outcome::Failed;
    }
    m_keys = m_statementKeys;
    return Outcome::Ok;
}

bool KeyedRowSource::keysFromList(QStringView text, std::vector<qint64>* keys)
{
    if (!keysInOrder(text, keys))
        return false;
    sortKeys(keys);
    return true;
}

bool KeyedRowSource::keysInOrder(QStringView text, std::vector<qint64>* keys)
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
        sums << QStringLiteral("sum(") + quoted(f) + QLatin1Char(')');
    QSqlQuery q(m_dm->database());
    q.setForwardOnly(true);
    if (!m_dm->run(q, QStringLiteral("select ") + sums.join(QLatin1String(", ")) + from(), m_params)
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
        ShowMess(DataServices::openFailText(), MessError);
    m_reported = true;
}

KeyedRowSource::Window* KeyedRowSource::fetch(int window)
{
    const auto it = m_windows.find(window);
    if (it != m_windows.end()) {
        m_recent.remove(window);
        m_recent.push_front(window);
        return it.value().get();
    }
    const int first = window * WindowRows;
    const int last = qMin(count(), first + WindowRows) - 1;
    if (first > last || !m_dm)
        return nullptr;
    QStringList names;
    SqlParams params = m_params;
    QHash<qint64, int> position;
    for (int r = first; r <= last; ++r) {
        const QString name = KeyParam + QString::number(r - first);
        names << QLatin1Char(':') + name;
        params.insert(name, m_keys[size_t(r)]);
        position.insert(m_keys[size_t(r)], r - first);
    }
    QSqlQuery q(m_dm->database());
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("select *") + from() + QStringLiteral(" where ") + quoted(m_keyField)
        + QStringLiteral(" in (") + names.join(QLatin1Char(',')) + QLatin1Char(')');
    if (!m_dm->run(q, sql, params)) {
        reportOnce();
        return nullptr;
    }
    auto w = std::make_shared<Window>();
    w->rows.resize(size_t(last - first + 1));
    const int n = m_record.count();
    while (q.next()) {
        const auto p = position.constFind(q.value(m_keyField).toLongLong());
        if (p == position.cend())
            continue;
        Row& row = w->rows[size_t(p.value())];
        row.reserve(size_t(n));
        for (int f = 0; f < n; ++f)
            row.push_back(q.value(f));
    }
    m_reported = false;
    m_windows.insert(window, w);
    m_recent.push_front(window);
    while (m_recent.size() > size_t(WindowsKept)) {
        m_windows.remove(m_recent.back());
        m_recent.pop_back();
    }
    return w.get();
}

const KeyedRowSource::Row* KeyedRowSource::row(int r)
{
    if (r < 0 || r >= count())
        return nullptr;
    Window* w = fetch(r / WindowRows);
    if (!w)
        return nullptr;
    const Row& row = w->rows[size_t(r % WindowRows)];
    // A row deleted since the keys were read has no data.
    return row.empty() ? nullptr : &row;
}

QVariant KeyedRowSource::value(int r, int field)
{
    if (field == m_keyField && r >= 0 && r < count())
        return QVariant(m_keys[size_t(r)]);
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
    m_windows.clear();
    m_recent.clear();
    if (valid.isEmpty()) {
        m_keys = m_statementKeys;
        return true;
    }
    std::vector<qint64> sorted;
    if (!sortInMemory(valid, {}, &sorted)) {
        ShowMess(DataServices::openFailText(), MessError);
        return false;
    }
    m_keys = std::move(sorted);
    return true;
}

bool KeyedRowSource::scanAggregated(const QString& orderBy, const QList<SortKey>& rankColumns,
    const QList<int>& sumFields, std::vector<qint64>* keys, std::vector<SortRanks>* ranks, QString* error)
{
    // Every aggregate of the statement takes the rows in one order: the one asked for, or the
    // key's when several lists must line up.
    QString order;
    if (!orderBy.isEmpty())
        order = QStringLiteral(" order by ") + orderBy;
    else if (!rankColumns.isEmpty())
        order = QStringLiteral(" order by ") + quoted(m_keyField);
    QStringList columns
        = {QStringLiteral("string_agg(cast(%1 as text), ','%2)").arg(quoted(m_keyField), order)};
    for (const SortKey& k : rankColumns)
        columns << QStringLiteral("array_agg(cast(%1 as text)%2)").arg(quoted(k.first), order);
    for (const int f : sumFields)
        columns << QStringLiteral("sum(") + quoted(f) + QLatin1Char(')');
    QSqlQuery q(m_dm->database());
    q.setForwardOnly(true);
    if (!m_dm->run(
            q, QStringLiteral("select ") + columns.join(QLatin1String(", ")) + from(), m_params, error))
        return false;
    if (!q.next()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    auto unreadable = [error] {
        if (error)
            *error = QStringLiteral("the server sent a key list that cannot be read");
        return false;
    };
    if (!keysInOrder(q.value(0).toString(), keys))
        return unreadable();
    std::vector<QVariant> values;
    for (qsizetype c = 0; c < rankColumns.size(); ++c) {
        const QVariant list = q.value(int(c) + 1);
        values.clear();
        if (!list.isNull() && !PgArrayText::Parse(list.toString(), &values))
            return unreadable();
        if (values.size() != keys->size())
            return unreadable();
        // The texts of numbers rank as the numbers they are.
        const bool number = SqlValue::isNumberType(m_record.field(rankColumns[c].first).metaType().id());
        SortRanks& r = (*ranks)[size_t(c)];
        for (const QVariant& v : values)
            r.add(number && !v.isNull() ? QVariant(v.toString().toDouble()) : v);
    }
    for (qsizetype c = 0; c < sumFields.size(); ++c)
        m_sums.insert(sumFields[c], SqlValue::toDouble(q.value(int(c + 1 + rankColumns.size()))));
    return true;
}

bool KeyedRowSource::sortInMemory(
    const QList<SortKey>& keys, const QList<int>& sumFields, std::vector<qint64>* sorted, QString* error)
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
    if (!m_orderedByKey) {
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
            m_orderedByKey ? 0 : position.value(rowKeys[i], std::numeric_limits<qint64>::max()), rowKeys[i]});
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
    if (!m_dm || !computeSums({field}))
        return {};
    return m_sums.value(field);
}

bool KeyedRowSource::keysWhere(const QString& condition, const SqlParams& extra, QSet<qint64>* keys)
{
    SqlParams params = m_params;
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        params.insert(it.key(), it.value());
    if (!m_dm->readRows(
            QStringLiteral("select ") + quoted(m_keyField) + from() + QStringLiteral(" where ") + condition,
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
    if (field == m_keyField) {
        bool ok = false;
        const qint64 k = value.toLongLong(&ok);
        for (int r = qMax(0, from); ok && r < count(); ++r)
            if (m_keys[size_t(r)] == k)
                return r;
        return -1;
    }
    QSet<qint64> keys;
    if (!keysWhere(quoted(field) + QStringLiteral(" = :qxv"), {{QStringLiteral("qxv"), value}}, &keys))
        return -1;
    for (int r = qMax(0, from); r < count(); ++r)
        if (keys.contains(m_keys[size_t(r)]))
            return r;
    return -1;
}

int KeyedRowSource::findPrefix(int field, const QString& text, int from)
{
    if (field < 0 || field >= m_record.count() || count() == 0)
        return -1;
    QSet<qint64> keys;
    SqlParams params;
    const QString condition
        = m_dm->dialect().textLike(QStringLiteral("cast(") + quoted(field) + QStringLiteral(" as text)"),
            QStringLiteral("qxp"), Dialect::escapeLike(text) + QLatin1Char('%'), &params);
    if (!keysWhere(condition, params, &keys))
        return -1;
    const int start = qBound(0, from, count() - 1);
    for (int i = 0; i < count(); ++i) {
        const int r = (start + i) % count();
        if (keys.contains(m_keys[size_t(r)]))
            return r;
    }
    return -1;
}

int KeyedRowSource::rowOfIdentity(qint64 identity) const
{
    const auto it = std::find(m_keys.begin(), m_keys.end(), identity);
    return it == m_keys.end() ? -1 : int(it - m_keys.begin());
}
