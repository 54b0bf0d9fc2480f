#include "KeyedRowSource.h"

#include "HostServices.h"
#include "PgArrayText.h"
#include "SortRanks.h"
#include "SqlValue.h"
#include "SqliteTextFunctions.h"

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
const QString MaxKeyParam = QStringLiteral("qxkmax");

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
    QString sql = QStringLiteral("select ") + columns.join(QLatin1String(", ")) + from() + scanWhere();
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" order by ") + orderBy;
    // Long doubles keep the cents of a million amounts.
    std::vector<long double> sums(size_t(sumFields.size()), 0);
    const size_t rankCount = ranks->size();
    const bool ok = m_dm->readRows(
        sql, scanParams(),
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

    m_orderBy = query.orderBy;
    m_bounded = false;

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

SqlParams KeyedRowSource::scanParams() const
{
    SqlParams params = m_params;
    if (m_bounded)
        params.insert(MaxKeyParam, m_maxKey);
    return params;
}

QString KeyedRowSource::scanWhere() const
{
    if (!m_bounded)
        return {};
    // On SQLite a bare bound on the key would make the planner walk the table by its key instead
    // of the narrower index it reads the list through: the unary plus keeps the bound a filter.
    return QStringLiteral(" where ") + (m_dm->dialect().isPostgres() ? QString() : QStringLiteral("+"))
        + quoted(m_keyField) + QStringLiteral(" <= :") + MaxKeyParam;
}

QList<RowSource::SortKey> KeyedRowSource::orderKeys(const QList<RowOrder>& orderBy) const
{
    QList<SortKey> keys;
    for (const RowOrder& o : orderBy) {
        const int f = fieldIndex(o.field);
        keys << SortKey {f, o.descending};
        if (f == m_keyField)
            return keys; // the key orders every row: what follows it never decides
    }
    return keys;
}

bool KeyedRowSource::openHead(const QList<int>& sums, const QList<RowOrder>& orderBy, QString* error)
{
    m_sums.clear();
    m_headKeys.clear();
    qint64 rows = 0;
    QVariant maxKey;
    const QString key = quoted(m_keyField);
    QStringList columns = {QStringLiteral("count(*)"), QStringLiteral("max(") + key + QLatin1Char(')')};
    const Dialect& d = m_dm->dialect();
    for (const int f : sums)
        columns << (d.isPostgres() ? QStringLiteral("sum(") : QStringLiteral("total(")) + quoted(f)
                + QLatin1Char(')');
    QList<SortKey> order = orderKeys(orderBy);
    // Ties go by the key in every path; a last "key ascending" says nothing more.
    if (!order.isEmpty() && order.last() == SortKey {m_keyField, false})
        order.removeLast();
    // The first rows' ordering, the key last, so that ties are the key's as they are when the
    // whole list is read: in the lists' order (terms), and as the columns are written (written).
    QStringList terms;
    QStringList written;
    for (const SortKey& k : order) {
        terms << ordered(k.first, k.second);
        written << quoted(k.first) + (k.second ? QStringLiteral(" desc") : QString());
    }
    if (!std::any_of(
            order.cbegin(), order.cend(), [this](const SortKey& k) { return k.first == m_keyField; })) {
        terms << ordered(m_keyField, false);
        written << key;
    }
    const auto firstKeys = [&](const QStringList& by, const QString& where = QString()) {
        return m_dm->readRows(
            QStringLiteral("select ") + key + from() + where + QStringLiteral(" order by ")
                + by.join(QLatin1String(", ")) + QStringLiteral(" limit %1").arg(HeadRows),
            m_params, [this](const QVariant* v, int) { m_headKeys.push_back(v[0].toLongLong()); }, error);
    };
    // The first ordering column, when an outer join gives it, is counted beside the rows on
    // PostgreSQL: a list where it is never NULL can say so to the server (below). Elsewhere the
    // count would only make the pass read one more column.
    const int leading = d.isPostgres() && !orderBy.isEmpty() && orderBy.first().fromOuterJoin
        ? fieldIndex(orderBy.first().field)
        : -1;
    qint64 leadingValues = -1;
    // The count, the sums and (withMax) the largest key of the whole statement in one pass.
    const auto totals = [&](bool withMax) {
        QStringList wanted = columns;
        if (!withMax)
            wanted.removeAt(1);
        if (leading >= 0)
            wanted << QStringLiteral("count(") + quoted(leading) + QLatin1Char(')');
        const int first = withMax ? 2 : 1;
        bool got = false;
        if (!m_dm->readRows(
                QStringLiteral("select ") + wanted.join(QLatin1String(", ")) + from(), m_params,
                [&](const QVariant* v, int n) {
                    got = true;
                    rows = v[0].toLongLong();
                    if (withMax)
                        maxKey = v[1];
                    for (qsizetype c = 0; c < sums.size(); ++c)
                        m_sums.insert(sums[c], SqlValue::toDouble(v[c + first]));
                    if (leading >= 0)
                        leadingValues = v[n - 1].toLongLong();
                },
                error))
            return false;
        if (!got && error)
            *error = QStringLiteral("the count of the list cannot be read");
        return got;
    };
    // When the list is ordered by the key and by fixed-width texts only, the engine's own order of
    // the columns is the list's order, and an index in that order gives the first rows at once.
    const bool asWritten = !orderBy.isEmpty()
        && std::all_of(orderBy.cbegin(), orderBy.cend(),
            [this](const RowOrder& o) { return o.fixedWidthText || fieldIndex(o.field) == m_keyField; });
    if (asWritten && !d.isPostgres()) {
        // Over an index alone where one covers the columns; the first rows along the index.
        if (!totals(true) || !firstKeys(written))
            return false;
    } else if (d.isPostgres()) {
        // A list of up to ShortRows rows has its count, largest key and sums beside its first
        // rows, in one statement that reads it once: the rows it takes are capped, so a longer
        // one costs only those before it is known to be longer.
        QStringList headColumns = {key, QStringLiteral("count(*) over ()"),
            QStringLiteral("max(") + key + QStringLiteral(") over ()")};
        for (const int f : sums)
            headColumns << QStringLiteral("sum(") + quoted(f) + QStringLiteral(") over ()");
        if (!m_dm->readRows(
                QStringLiteral("select ") + headColumns.join(QLatin1String(", "))
                    + QStringLiteral(" from (select * from (") + m_body
                    + QStringLiteral(") qx_all limit %1) q").arg(ShortRows + 1) + QStringLiteral(" order by ")
                    + terms.join(QLatin1String(", ")) + QStringLiteral(" limit %1").arg(HeadRows),
                m_params,
                [&](const QVariant* v, int) {
                    m_headKeys.push_back(v[0].toLongLong());
                    rows = v[1].toLongLong();
                    maxKey = v[2];
                    for (qsizetype c = 0; c < sums.size(); ++c)
                        m_sums.insert(sums[c], SqlValue::toDouble(v[c + 3]));
                },
                error))
            return false;
        if (rows <= ShortRows) {
            if (m_headKeys.empty())
                for (const int f : sums)
                    m_sums.insert(f, 0.0); // the sums of no rows
        } else {
            // A long list: the count and the sums on the server's parallel workers (over an
            // index alone where one covers the columns), and the largest key by the key's index.
            m_headKeys.clear();
            if (!totals(false))
                return false;
            // With no NULL in the first ordering column, the condition changes no row, but it
            // lets the server read an outer join as an inner one and walk an index of the
            // joined table in the list's order: the repair query's first rows by the asset's
            // code come from the assets' code order instead of a sort of every repair.
            const QString where = leading >= 0 && leadingValues == rows
                ? QStringLiteral(" where ") + quoted(leading) + QStringLiteral(" is not null")
                : QString();
            if (!firstKeys(asWritten ? written : terms, where))
                return false;
            if (!m_dm->readRows(
                    QStringLiteral("select ") + key + from() + QStringLiteral(" order by ") + key
                        + QStringLiteral(" desc limit 1"),
                    m_params, [&maxKey](const QVariant* v, int) { maxKey = v[0]; }, error))
                return false;
        }
    } else {
        // One pass: the aggregate keeps the first rows in the lists' order as the rows go by.
        QString kinds;
        QStringList values = {key};
        for (const SortKey& k : order) {
            const QChar kind = isText(k.first) ? QLatin1Char('t') : QLatin1Char('v');
            kinds += k.second ? kind.toUpper() : kind;
            values << quoted(k.first);
        }
        columns << QStringLiteral("%1(%2, '%3', %4)")
                       .arg(SqliteTextFunctions::headFunction())
                       .arg(HeadRows)
                       .arg(kinds, values.join(QLatin1String(", ")));
        QString head;
        columns.removeAt(1); // the largest key comes with the first ones
        if (!m_dm->readRows(
                QStringLiteral("select ") + columns.join(QLatin1String(", ")) + from(), m_params,
                [&](const QVariant* v, int n) {
                    rows = v[0].toLongLong();
                    for (qsizetype c = 0; c < sums.size(); ++c)
                        m_sums.insert(sums[c], SqlValue::toDouble(v[c + 1]));
                    head = v[n - 1].toString();
                },
                error))
            return false;
        const qsizetype colon = head.indexOf(QLatin1Char(':'));
        bool maxRead = colon < 0;
        if (colon >= 0)
            maxKey = head.left(colon).toLongLong(&maxRead);
        if (colon >= 0)
            head.remove(0, colon + 1);
        if (!maxRead || !keysInOrder(head, &m_headKeys)) {
            if (error)
                *error = QStringLiteral("the first keys of the list cannot be read");
            return false;
        }
    }
    m_maxKey = maxKey.toLongLong();
    m_keys = m_headKeys;
    if (m_headKeys.size() < size_t(HeadRows)) {
        // The first rows are all of them.
        m_complete = true;
        m_statementKeys = m_headKeys;
        m_count = int(m_headKeys.size());
    } else {
        m_complete = false;
        m_statementKeys.clear();
        m_count = int(qMax<qint64>(rows, qint64(m_headKeys.size())));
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
        const QList<SortKey> keys = orderKeys(orderBy);
        if (!std::any_of(
                keys.cbegin(), keys.cend(), [this](const SortKey& k) { return k.first == m_keyField; }))
            terms += QStringLiteral(", ") + ordered(m_keyField, false);
        if (!scan(terms, {}, sums, &m_statementKeys, &none, error))
            return false;
    } else {
        // Ordered by text, the keys are sorted here: the server would order the texts through
        // the lists' collation function row by row, many times slower than ranking the values
        // once (dates read back as text on SQLite, so there even they go this way).
        m_statementKeys.clear(); // ties then fall to the key, as the statement's own ordering does
        QList<SortKey> keys = orderKeys(orderBy);
        // An ordering that ends with the key ascending says what the ties do anyway.
        while (keys.size() > 1 && keys.last() == SortKey {m_keyField, false})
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
    if (!m_dm)
        return false;
    // Rows added since the opening (keys above its largest) stay out, as they would had the
    // keys been read then.
    m_bounded = true;
    const bool ok = readAllKeys(m_orderBy, {}, nullptr);
    m_bounded = false;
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
            m_recent.clear();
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
        m_dm->reportFailure(DataServices::openFailText());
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
    int last = qMin(count(), first + WindowRows) - 1;
    if (first > last || !m_dm)
        return nullptr;
    if (size_t(last) >= m_keys.size() && !completeKeys())
        return nullptr;
    // Rows deleted between the opening and the reading of the whole key list are missing at the
    // end; they show empty.
    last = qMin(last, int(m_keys.size()) - 1);
    if (first > last)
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
    if (size_t(r % WindowRows) >= w->rows.size())
        return nullptr;
    const Row& row = w->rows[size_t(r % WindowRows)];
    // A row deleted since the keys were read has no data.
    return row.empty() ? nullptr : &row;
}

QVariant KeyedRowSource::value(int r, int field)
{
    if (field == m_keyField && r >= 0 && r < count()) {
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
        m_recent.clear();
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
        for (const SortKey& k : orderKeys(m_orderBy))
            if (std::none_of(
                    ranked.cbegin(), ranked.cend(), [&k](const SortKey& v) { return v.first == k.first; }))
                ranked << k;
    while (ranked.size() > 1 && ranked.last() == SortKey {m_keyField, false})
        ranked.removeLast();
    std::vector<qint64> sorted;
    if (!sortInMemory(ranked, {}, &sorted, nullptr, statementTies)) {
        m_dm->reportFailure(DataServices::openFailText());
        return false;
    }
    m_windows.clear();
    m_recent.clear();
    m_keys = std::move(sorted);
    m_count = int(m_keys.size());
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
    if (!m_dm->run(q, QStringLiteral("select ") + columns.join(QLatin1String(", ")) + from() + scanWhere(),
            scanParams(), error))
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
        return ok ? firstRow(from, [k](qint64 key) { return key == k; }) : -1;
    }
    QSet<qint64> keys;
    if (!keysWhere(quoted(field) + QStringLiteral(" = :qxv"), {{QStringLiteral("qxv"), value}}, &keys))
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
    const QString condition
        = m_dm->dialect().textLike(QStringLiteral("cast(") + quoted(field) + QStringLiteral(" as text)"),
            QStringLiteral("qxp"), Dialect::escapeLike(text) + QLatin1Char('%'), &params);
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
