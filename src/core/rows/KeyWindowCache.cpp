/*
 * Serves single rows of a keyed list by fetching the 64-row window around them in one statement
 * and keeping the result. A row request maps to a window number; a held window is answered from
 * memory, otherwise its keys are bound as parameters and the returned rows are put back in key
 * order. Windows are held by number, not by key, so they must be cleared whenever the order of the
 * keys changes.
 */
#include "KeyWindowCache.h"

#include <QSqlQuery>

namespace {

const QString KeyParam = QStringLiteral("qxk");

} // namespace

void KeyWindowCache::clear()
{
    m_windows.clear();
    m_recent.clear();
}

KeyWindowCache::Window* KeyWindowCache::fetch(const KeyListStatement& list, const std::vector<qint64>& keys,
    int count, int window, bool* failed, bool* read)
{
    // A hit moves the window to the front of m_recent, so eviction takes the one unused longest.
    const auto it = m_windows.find(window);
    if (it != m_windows.end()) {
        m_recent.remove(window);
        m_recent.push_front(window);
        return it.value().get();
    }
    const int first = window * WindowRows;
    // Rows deleted between the opening and the reading of the whole key list are missing at the
    // end; they show empty.
    const int last = qMin(qMin(count, first + WindowRows), int(keys.size())) - 1;
    // Nothing to read is not an error: failed and read stay false.
    if (first > last || !list.dm)
        return nullptr;
    QStringList names;
    SqlParams params = list.params;
    QHash<qint64, int> position;
    for (int r = first; r <= last; ++r) {
        // Named by offset within the window, so full windows share one statement text: row 130 is
        // in window 2, starting at 128, and binds qxk2.
        const QString name = KeyParam + QString::number(r - first);
        names << QLatin1Char(':') + name;
        params.insert(name, keys[size_t(r)]);
        position.insert(keys[size_t(r)], r - first);
    }
    QSqlQuery q(list.dm->database());
    q.setForwardOnly(true);
    QString sql;
    if (list.windowsByKeys && list.dm->dialect().isSQLite()) {
        // The keys first, in a join SQLite keeps in this order; the statement merges into it.
        sql = QStringLiteral("select q.* from (values (") + names.join(QStringLiteral("), ("))
            + QStringLiteral(")) qx_k cross join (") + list.body + QStringLiteral(") q on ")
            + list.quoted(list.keyField) + QStringLiteral(" = qx_k.column1");
    } else {
        sql = QStringLiteral("select *") + list.from() + QStringLiteral(" where ")
            + list.quoted(list.keyField) + QStringLiteral(" in (") + names.join(QLatin1Char(','))
            + QLatin1Char(')');
    }
    *read = true;
    if (!list.dm->run(q, sql, params)) {
        *failed = true;
        return nullptr;
    }
    auto w = std::make_shared<Window>();
    w->rows.resize(size_t(last - first + 1));
    const int n = list.record.count();
    while (q.next()) {
        const auto p = position.constFind(q.value(list.keyField).toLongLong());
        if (p == position.cend())
            continue;
        // Placed by key, as the result may come in another order; a key without a result leaves
        // its row empty.
        Row& row = w->rows[size_t(p.value())];
        row.reserve(size_t(n));
        for (int f = 0; f < n; ++f)
            row.push_back(q.value(f));
    }
    m_windows.insert(window, w);
    m_recent.push_front(window);
    // The new window is at the front, so it survives; pointers into an evicted one become invalid.
    while (m_recent.size() > size_t(WindowsKept)) {
        m_windows.remove(m_recent.back());
        m_recent.pop_back();
    }
    return w.get();
}

const KeyWindowCache::Row* KeyWindowCache::row(
    const KeyListStatement& list, const std::vector<qint64>& keys, int count, int r, bool* failed, bool* read)
{
    *failed = false;
    *read = false;
    if (r < 0 || r >= count)
        return nullptr;
    Window* w = fetch(list, keys, count, r / WindowRows, failed, read);
    if (!w || size_t(r % WindowRows) >= w->rows.size())
        return nullptr;
    const Row& row = w->rows[size_t(r % WindowRows)];
    // A row deleted since the keys were read has no data.
    return row.empty() ? nullptr : &row;
}
