/*
 * Holds a whole query result in memory, column by column, and serves reading, sorting, totals and
 * searching from it. Rows come in through start(), the append functions and finish(); each column
 * takes its kind from its first non-NULL value and changes its storage when a later value does not
 * fit. Texts lie in shared pool blocks, and their cells hold only a place in them. Sorting never
 * moves cells: it builds m_order, which maps shown rows to stored ones. Derived columns are
 * calculated on request until a sort or search needs them stored.
 */
#include "ColumnStoreRowSource.h"

#include "SqlValue.h"
#include "TextCollation.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 MsPerDay = 86400000;
// Beyond this many distinct texts a column stops looking for repeats: its values are mostly unique.
constexpr qsizetype MaxDistinct = 4096;
// Slots of the table of distinct texts: twice as many, so a probe stays short.
constexpr size_t DistinctSlots = 8192;
// Pool blocks hold 2^20 code units; a place is block << 20 | position.
constexpr int BlockBits = 20;
// This leaves 12 of a place's 32 bits for the block number. Block 3, position 5 is 3 * 1048576 + 5
// = 3145733.
constexpr quint32 BlockUnits = 1u << BlockBits;

// Copies the bit pattern, not the number, so that doubles can share the 64-bit cells with
// integers; bitsDouble reverses it exactly.
quint64 doubleBits(double d)
{
    quint64 u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

double bitsDouble(quint64 u)
{
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

// Truth values and characters count as integers here, so a stored true is read back as the number
// 1.
bool isIntegerType(int t)
{
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt
        || t == QMetaType::ULongLong || t == QMetaType::Short || t == QMetaType::UShort
        || t == QMetaType::Bool || t == QMetaType::Char;
}

bool isRealType(int t)
{
    return t == QMetaType::Double || t == QMetaType::Float;
}

} // namespace

bool ColumnStoreRowSource::load(QSqlQuery& query, QString* error)
{
    start(query.record());
    const int n = m_record.count();
    while (query.next()) {
        for (int f = 0; f < n; ++f)
            append(m_columns[size_t(f)], query.value(f));
        ++m_count;
    }
    // next() returns false both at the end and on a failure, so only the error tells a complete
    // result from a broken one. After a failure the rows read so far stay in the store.
    if (query.lastError().isValid()) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    finish();
    return true;
}

// The old order and derived fields refer to rows that no longer exist, so they go with the cells.
// setDerived() therefore has to follow this call.
void ColumnStoreRowSource::start(const QSqlRecord& record)
{
    m_record = record;
    m_columns.assign(size_t(m_record.count()), Column());
    m_count = 0;
    m_pool.clear();
    m_order.clear();
    m_derived.reset();
    m_derivedFrom = 0;
    m_derivedSums.clear();
}

void ColumnStoreRowSource::append(const QVariant* values)
{
    for (size_t f = 0; f < m_columns.size(); ++f)
        append(m_columns[f], values[f]);
    ++m_count;
}

// Adds cells without raising m_count. Each column still needs exactly one cell per row, because a
// cell is found by its row's position alone.
void ColumnStoreRowSource::appendPart(int firstField, const QVariant* values, int count)
{
    for (int f = 0; f < count; ++f)
        append(m_columns[size_t(firstField + f)], values[f]);
}

// Skips the QVariant once the column is known to hold reals. Its first value takes the general
// path, which sets the kind.
void ColumnStoreRowSource::appendReal(int field, double value)
{
    Column& c = m_columns[size_t(field)];
    if (c.kind != Kind::Real || !c.wide) {
        append(c, QVariant(value));
        return;
    }
    c.nulls.push_back(false);
    c.wideCells.push_back(doubleBits(value));
    c.sum += value;
}

void ColumnStoreRowSource::appendWhole(int field, qint64 value)
{
    Column& c = m_columns[size_t(field)];
    // A value such as 3000000000 exceeds the 32-bit maximum of 2147483647 and goes to append(),
    // which widens the column; from then on whole numbers keep taking that path.
    if (c.kind != Kind::Integer || c.wide || value < INT32_MIN || value > INT32_MAX) {
        append(c, QVariant(value));
        return;
    }
    c.nulls.push_back(false);
    // A negative number is kept as its 32-bit pattern: -1 is stored as 4294967295, and cell()
    // turns it back through qint32.
    c.narrow.push_back(quint32(qint32(value)));
    c.sum += double(value);
}

void ColumnStoreRowSource::appendDay(int field, const QDate& day)
{
    Column& c = m_columns[size_t(field)];
    if (c.kind != Kind::DateTime || c.wide || !day.isValid()) {
        append(c, QVariant(day));
        return;
    }
    c.nulls.push_back(false);
    // Narrow date cells hold the Julian day number, such as 2451545 for the first day of the year
    // 2000.
    c.narrow.push_back(quint32(day.toJulianDay()));
}

void ColumnStoreRowSource::appendText(int field, const QVariant& value)
{
    Column& c = m_columns[size_t(field)];
    // The string is read where the variant holds it, which saves a copy for each repeated text.
    const QString* text = SqlValue::stringIn(value);
    if (!text || c.kind != Kind::Text) {
        append(c, value);
        return;
    }
    c.nulls.push_back(false);
    push(c, addText(c, *text));
}

// Frees the tables used only for spotting repeats, and spare capacity. addText() makes the tables
// anew if fill() stores a text column later.
void ColumnStoreRowSource::finish()
{
    for (Column& c : m_columns) {
        c.distinctHashes = {};
        c.distinctPlaces = {};
        c.narrow.shrink_to_fit();
        c.wideCells.shrink_to_fit();
        c.variants.shrink_to_fit();
    }
}

// sums[0] belongs to column firstField, sums[1] to the next one, and so on. The store takes
// ownership of the fields.
void ColumnStoreRowSource::setDerived(
    int firstField, std::unique_ptr<const DerivedFields> fields, std::vector<double> sums)
{
    m_derivedFrom = firstField;
    m_derived = std::move(fields);
    m_derivedSums = std::move(sums);
}

// Takes a stored position, not a shown row, so derived fields calculate the same values whatever
// the current sort is.
QVariant ColumnStoreRowSource::stored(quint32 row, int field) const
{
    if (row >= quint32(m_count) || field < 0 || field >= int(m_columns.size()))
        return {};
    return cell(m_columns[size_t(field)], row);
}

// Stores a derived column in stored row order, so its positions match those of the other columns.
// It has to run after the rows are complete, and the filled flag keeps a second call from
// appending the cells again.
void ColumnStoreRowSource::fill(int field)
{
    if (!isDerived(field))
        return;
    Column& c = m_columns[size_t(field)];
    if (c.filled)
        return;
    for (quint32 r = 0; r < quint32(m_count); ++r)
        append(c, m_derived->value(*this, r, field));
    c.narrow.shrink_to_fit();
    c.wideCells.shrink_to_fit();
    c.variants.shrink_to_fit();
    c.filled = true;
}

quint32 ColumnStoreRowSource::addText(Column& c, const QString& s)
{
    quint32 hash = 0;
    size_t slot = 0;
    const size_t mask = DistinctSlots - 1;
    if (c.dedupe) {
        if (c.distinctPlaces.empty()) {
            c.distinctHashes.assign(DistinctSlots, 0);
            c.distinctPlaces.assign(DistinctSlots, 0);
        }
        hash = quint32(qHash(QStringView(s)));
        // Probing stops at a free slot, which is where a new text is entered below. It cannot run
        // forever, since at most 4096 of the 8192 slots are ever used.
        for (slot = hash & mask; c.distinctPlaces[slot] != 0; slot = (slot + 1) & mask) {
            if (c.distinctHashes[slot] != hash)
                continue;
            const quint32 known = c.distinctPlaces[slot] - 1;
            const QStringView t = text(known);
            // Equal hashes do not prove equal texts, so the code units are compared. Texts
            // differing only in case stay separate.
            if (t.size() == s.size() && std::memcmp(t.data(), s.constData(), size_t(s.size()) * 2) == 0)
                return known;
        }
    }
    const size_t need = size_t(s.size()) + 2;
    // A text never spans two blocks. One longer than a block gets a block of its own size, which
    // it fills completely, so start positions always fit into 20 bits.
    if (m_pool.empty() || m_pool.back().size + need > m_pool.back().capacity) {
        PoolBlock b;
        b.capacity = qMax<size_t>(need, BlockUnits);
        b.units = std::make_unique_for_overwrite<char16_t[]>(b.capacity);
        m_pool.push_back(std::move(b));
    }
    PoolBlock& block = m_pool.back();
    const quint32 place = (quint32(m_pool.size() - 1) << BlockBits) | quint32(block.size);
    const quint32 len = quint32(s.size());
    char16_t* at = block.units.get() + block.size;
    // The length precedes the text as two units, low half first: 70000 is stored as 4464 and 1,
    // since 65536 + 4464 = 70000.
    at[0] = char16_t(len & 0xFFFF);
    at[1] = char16_t(len >> 16);
    std::memcpy(at + 2, s.constData(), size_t(len) * 2);
    block.size += need;
    if (c.dedupe) {
        if (c.distinctCount < MaxDistinct) {
            c.distinctHashes[slot] = hash;
            // Places are entered plus one because 0 marks a free slot, while place 0 is the valid
            // position of the first text in the pool.
            c.distinctPlaces[slot] = place + 1;
            ++c.distinctCount;
        } else {
            // The 4097th distinct text ends the search for repeats. Cells already sharing a text
            // stay valid, but later repeats are stored again.
            c.dedupe = false;
            c.distinctHashes = {};
            c.distinctPlaces = {};
        }
    }
    return place;
}

// The view points into the pool and stays valid while blocks are added, since only their owners
// move; start() invalidates it.
QStringView ColumnStoreRowSource::text(quint32 place) const
{
    const char16_t* block = m_pool[place >> BlockBits].units.get();
    const size_t at = place & (BlockUnits - 1);
    const quint32 len = quint32(block[at]) | (quint32(block[at + 1]) << 16);
    return QStringView(block + at + 2, qsizetype(len));
}

void ColumnStoreRowSource::toVariants(Column& c)
{
    std::vector<QVariant> vs;
    vs.reserve(c.nulls.size() + 1);
    // The cells must be read while the old kind still applies, so the kind changes only after this
    // loop.
    for (quint32 i = 0; i < c.nulls.size(); ++i)
        vs.push_back(cell(c, i));
    c.kind = Kind::Variant;
    c.variants = std::move(vs);
    c.narrow = {};
    c.wideCells = {};
}

// Dates become milliseconds by multiplication, integers are extended with their sign: the stored
// pattern 4294967291 becomes -5 again.
void ColumnStoreRowSource::widen(Column& c, bool datesToMs)
{
    if (c.wide)
        return;
    c.wideCells.reserve(c.narrow.capacity());
    for (const quint32 u : c.narrow) {
        if (datesToMs)
            c.wideCells.push_back(quint64(qint64(u) * MsPerDay));
        else
            c.wideCells.push_back(quint64(qint64(qint32(u))));
    }
    c.narrow = {};
    c.wide = true;
}

// A narrow column keeps only the low 32 bits, so callers widen it before passing a larger value.
void ColumnStoreRowSource::push(Column& c, quint64 bits)
{
    if (c.wide)
        c.wideCells.push_back(bits);
    else
        c.narrow.push_back(quint32(bits));
}

// Works in three steps: classify the value, bring the column to a kind that can hold it, then
// store it. The typed append functions fall back to it whenever their shortcut does not apply.
void ColumnStoreRowSource::append(Column& c, const QVariant& v)
{
    const bool null = v.isNull();
    const int t = v.typeId();
    Kind kind = Kind::Variant;
    // A NULL adopts the column's kind and so never causes a conversion.
    if (null)
        kind = c.kind;
    else if (isIntegerType(t))
        kind = Kind::Integer;
    else if (isRealType(t))
        kind = Kind::Real;
    else if (t == QMetaType::QString)
        kind = Kind::Text;
    else if (t == QMetaType::QDateTime || t == QMetaType::QDate)
        kind = Kind::DateTime;

    if (c.kind == Kind::Unknown && !null) {
        // The rows so far were NULLs and took no cells; give them empty ones now.
        c.kind = kind;
        if (kind == Kind::Variant) {
            c.variants.assign(c.nulls.size(), QVariant());
        } else {
            // A double needs all 64 bits, so real columns are wide from the start; the others
            // begin narrow.
            c.wide = kind == Kind::Real;
            if (c.wide)
                c.wideCells.assign(c.nulls.size(), 0);
            else
                c.narrow.assign(c.nulls.size(), 0);
        }
    } else if (!null && kind != c.kind && c.kind != Kind::Variant) {
        // Integers 1 and 2 followed by 2.5 turn into the doubles 1.0 and 2.0. The loop also covers
        // a column that was wide already, where widen() returns at once; the running sum stays
        // valid.
        if (c.kind == Kind::Integer && kind == Kind::Real) {
            widen(c, false);
            for (quint64& u : c.wideCells)
                u = doubleBits(double(qint64(u)));
            c.kind = Kind::Real;
        } else if (!(c.kind == Kind::Real && kind == Kind::Integer)) {
            // Other mixtures, such as a text among numbers, make the column keep plain variants
            // from here on. An integer in a real column needs no change, as it is stored as a
            // double below.
            toVariants(c);
        }
    }

    // Added only after the conversions above, which take the size of nulls as the number of
    // earlier rows.
    c.nulls.push_back(null);
    if (c.kind == Kind::Variant) {
        c.variants.push_back(v);
        return;
    }
    if (c.kind == Kind::Unknown)
        return;
    if (null) {
        // The 0 only keeps later cells at their row positions; readers test the NULL flag before
        // looking at it.
        push(c, 0);
        return;
    }
    switch (c.kind) {
    case Kind::Integer: {
        const qint64 i = v.toLongLong();
        if (!c.wide && (i < INT32_MIN || i > INT32_MAX))
            widen(c, false);
        push(c, quint64(i));
        c.sum += double(i);
        break;
    }
    case Kind::Real: {
        const double d = v.toDouble();
        push(c, doubleBits(d));
        c.sum += d;
        break;
    }
    case Kind::Text:
        if (const QString* held = SqlValue::stringIn(v))
            push(c, addText(c, *held));
        else
            push(c, addText(c, v.toString()));
        break;
    case Kind::DateTime: {
        // A date goes straight to its day: through QDateTime it would consult the time zone.
        qint64 day = 0;
        int ms = 0;
        if (t == QMetaType::QDate) {
            day = v.toDate().toJulianDay();
        } else {
            const QDateTime dt = v.toDateTime();
            day = dt.date().toJulianDay();
            ms = dt.time().msecsSinceStartOfDay();
        }
        // The first time of day other than midnight turns the column from days to milliseconds.
        // Six o'clock is then stored as day * 86400000 + 21600000, and plain dates that follow are
        // stored in milliseconds too.
        if (!c.wide && ms != 0)
            widen(c, true);
        push(c, c.wide ? quint64(day * MsPerDay + ms) : quint64(day));
        break;
    }
    default:
        break;
    }
}

// Returns the column's common type rather than the type that came in: integers as 64-bit numbers,
// and dates without a time as a QDateTime at midnight.
QVariant ColumnStoreRowSource::cell(const Column& c, quint32 phys) const
{
    if (c.kind == Kind::Variant)
        return c.variants[phys];
    if (c.kind == Kind::Unknown || c.nulls[phys])
        return {};
    const quint64 u = c.bits(phys);
    switch (c.kind) {
    case Kind::Integer:
        return QVariant(c.wide ? qint64(u) : qint64(qint32(quint32(u))));
    case Kind::Real:
        return QVariant(bitsDouble(u));
    case Kind::Text:
        return QVariant(text(quint32(u)).toString());
    case Kind::DateTime: {
        const qint64 ms = c.wide ? qint64(u) : qint64(u) * MsPerDay;
        return QVariant(QDateTime(
            QDate::fromJulianDay(ms / MsPerDay), QTime::fromMSecsSinceStartOfDay(int(ms % MsPerDay))));
    }
    default:
        return {};
    }
}

QVariant ColumnStoreRowSource::value(int row, int field)
{
    if (row < 0 || row >= m_count || field < 0 || field >= int(m_columns.size()))
        return {};
    const Column& c = m_columns[size_t(field)];
    // Calculates just the requested cell and stores nothing, so showing some rows does not cost
    // the whole column.
    if (isDerived(field) && !c.filled)
        return m_derived->value(*this, physical(row), field);
    return cell(c, physical(row));
}

int ColumnStoreRowSource::compare(const Column& c, quint32 a, quint32 b) const
{
    if (c.kind == Kind::Variant) {
        const QVariant& x = c.variants[a];
        const QVariant& y = c.variants[b];
        if (x.isNull() || y.isNull())
            return x.isNull() == y.isNull() ? 0 : (x.isNull() ? -1 : 1);
        return SqlValue::text(x).compare(SqlValue::text(y), Qt::CaseInsensitive);
    }
    if (c.kind == Kind::Unknown)
        return 0;
    const bool na = c.nulls[a], nb = c.nulls[b];
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1); // NULL is the smallest value
    const quint64 x = c.bits(a), y = c.bits(b);
    switch (c.kind) {
    case Kind::Integer:
    case Kind::DateTime: {
        // Narrow cells are compared as signed numbers; unsigned, the pattern of -1 would come
        // after all positive values.
        const qint64 i = c.wide ? qint64(x) : qint64(qint32(quint32(x)));
        const qint64 j = c.wide ? qint64(y) : qint64(qint32(quint32(y)));
        return i < j ? -1 : i > j ? 1 : 0;
    }
    case Kind::Real: {
        const double dx = bitsDouble(x), dy = bitsDouble(y);
        return dx < dy ? -1 : dx > dy ? 1 : 0;
    }
    case Kind::Text:
        // Equal places are the same text and need no reading. Different places prove nothing,
        // since repeats may be stored twice once the search for them has ended.
        return x == y ? 0 : text(quint32(x)).compare(text(quint32(y)), Qt::CaseInsensitive);
    default:
        return 0;
    }
}

// Keys naming no column are skipped. If none is left, the order in which the rows were read
// returns.
bool ColumnStoreRowSource::sort(const QList<SortKey>& keys)
{
    QList<SortKey> valid;
    for (const SortKey& k : keys)
        if (k.first >= 0 && k.first < int(m_columns.size()))
            valid << k;
    if (valid.isEmpty()) {
        m_order.clear();
        return true;
    }
    // The comparisons below read stored cells, so derived columns have to be filled first.
    for (const SortKey& k : valid)
        fill(k.first);
    // Starts from stored positions, not from the current order, so an earlier sort has no
    // influence on ties.
    std::vector<quint32> order(static_cast<size_t>(m_count));
    for (quint32 i = 0; i < order.size(); ++i)
        order[i] = i;
    // Texts order by their collation keys, made once per distinct text rather than per comparison.
    std::vector<std::vector<QByteArray>> textKeys(size_t(valid.size()));
    std::vector<std::vector<char>> textNulls(size_t(valid.size()));
    for (qsizetype i = 0; i < valid.size(); ++i) {
        const Column& c = m_columns[size_t(valid[i].first)];
        if (c.kind != Kind::Text && c.kind != Kind::Variant)
            continue;
        std::vector<QByteArray>& keys = textKeys[size_t(i)];
        keys.resize(size_t(m_count));
        std::vector<char>& nulls = textNulls[size_t(i)];
        nulls.assign(size_t(m_count), 0);
        QHash<QString, QByteArray> made;
        for (quint32 r = 0; r < quint32(m_count); ++r) {
            const QVariant v = cell(c, r);
            if (v.isNull()) {
                nulls[r] = 1;
                continue;
            }
            const QString t = SqlValue::text(v);
            auto it = made.constFind(t);
            if (it == made.cend())
                it = made.insert(t, TextCollation::sortKey(t));
            keys[r] = it.value();
        }
    }
    // Stable on the statement's order, so equal keys keep the order the rows were read in.
    std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
        for (qsizetype i = 0; i < valid.size(); ++i) {
            const SortKey& k = valid[i];
            const Column& c = m_columns[size_t(k.first)];
            const std::vector<QByteArray>& keys = textKeys[size_t(i)];
            int r;
            // Only text and variant columns have keys; numbers and dates are compared by their
            // cells.
            if (keys.empty()) {
                r = compare(c, a, b);
            } else {
                const bool na = textNulls[size_t(i)][a], nb = textNulls[size_t(i)][b];
                r = na || nb ? (na == nb ? 0 : (na ? -1 : 1)) : keys[a].compare(keys[b]);
            }
            // The second part of a key means descending. NULLs then come last instead of first,
            // while equal rows still keep their reading order.
            if (r != 0)
                return k.second ? r > 0 : r < 0;
        }
        return false;
    });
    m_order = std::move(order);
    return true;
}

// Totals were added up during appending, so no rows are visited here and NULLs contribute nothing.
// Columns that are not numeric give an empty value.
QVariant ColumnStoreRowSource::sum(int field)
{
    if (field < 0 || field >= int(m_columns.size()))
        return {};
    if (isDerived(field))
        return size_t(field - m_derivedFrom) < m_derivedSums.size()
            ? QVariant(m_derivedSums[size_t(field - m_derivedFrom)])
            : QVariant();
    const Column& c = m_columns[size_t(field)];
    if (c.kind == Kind::Integer || c.kind == Kind::Real)
        return c.sum;
    // A column without values never got a kind, so the declared type of the field decides between
    // a total of 0 and none.
    if (c.kind == Kind::Unknown
        && (isIntegerType(m_record.field(field).metaType().id())
            || isRealType(m_record.field(field).metaType().id())))
        return 0.0; // only NULLs (or no rows) in a numeric column
    return {};
}

// Searches the shown order from the given row to the end, without wrapping round.
int ColumnStoreRowSource::find(int field, const QVariant& value, int from)
{
    if (field < 0 || field >= int(m_columns.size()))
        return -1;
    fill(field);
    const Column& c = m_columns[size_t(field)];
    const bool numeric = c.kind == Kind::Integer || c.kind == Kind::Real;
    bool isNumber = false;
    // A numeric column is compared by number when the wanted value converts to one, so the text
    // "12.0" finds 12. Otherwise texts are compared exactly, and NULL matches only NULL.
    const double wanted = value.toDouble(&isNumber);
    const QString wantedText = SqlValue::text(value);
    for (int row = qMax(0, from); row < m_count; ++row) {
        const quint32 p = physical(row);
        if (numeric && isNumber) {
            if (!c.nulls[p]) {
                const double d = c.kind == Kind::Integer ? cell(c, p).toDouble() : bitsDouble(c.bits(p));
                if (d == wanted)
                    return row;
            }
        } else if (SqlValue::text(cell(c, p)) == wantedText && !(value.isNull() != cell(c, p).isNull())) {
            return row;
        }
    }
    return -1;
}

int ColumnStoreRowSource::findPrefix(int field, const QString& prefix, int from)
{
    if (field < 0 || field >= int(m_columns.size()) || m_count == 0)
        return -1;
    fill(field);
    const Column& c = m_columns[size_t(field)];
    const int start = qBound(0, from, m_count - 1);
    for (int i = 0; i < m_count; ++i) {
        // Wraps round the end: starting at row 3 of 5, the rows tried are 3, 4, 0, 1 and 2.
        const int row = (start + i) % m_count;
        const quint32 p = physical(row);
        if (c.kind == Kind::Text) {
            if (!c.nulls[p] && text(quint32(c.bits(p))).startsWith(prefix, Qt::CaseInsensitive))
                return row;
        } else if (SqlValue::text(cell(c, p)).startsWith(prefix, Qt::CaseInsensitive)) {
            return row;
        }
    }
    return -1;
}

// An identity is the stored position of a row and survives sorting. With the order 2, 0, 1 the
// identity 0 is shown in row 1.
int ColumnStoreRowSource::rowOfIdentity(qint64 identity) const
{
    if (identity < 0 || identity >= m_count)
        return -1;
    if (m_order.empty())
        return int(identity);
    const auto it = std::find(m_order.begin(), m_order.end(), quint32(identity));
    return it == m_order.end() ? -1 : int(it - m_order.begin());
}
