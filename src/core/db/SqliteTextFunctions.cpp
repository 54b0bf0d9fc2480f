#include "SqliteTextFunctions.h"

#include "Dialect.h"
#include "TextCollation.h"
#include "TextFold.h"

#include <QHash>
#include <QSqlDriver>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <string_view>
#include <vector>

namespace {

// Whether folding leaves the UTF-8 text as it is; most stored texts (Chinese, digits, lowercase)
// are, and are then handed back without a copy.
bool foldKeeps(const unsigned char* s, int n)
{
    for (int i = 0; i < n;) {
        const unsigned char b = s[i];
        char32_t c;
        int len;
        if (b < 0x80) {
            c = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            len = 3;
        } else {
            c = b & 0x07;
            len = 4;
        }
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k)
            c = (c << 6) | (s[i + k] & 0x3F);
        if (FoldChanges(c))
            return false;
        i += len;
    }
    return true;
}

// The text of a function's argument; false when the result is already set (NULL for NULL, or
// out of memory).
bool textArgument(sqlite3_context* ctx, sqlite3_value* v, const unsigned char** text, int* n)
{
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return false;
    }
    *text = sqlite3_value_text(v);
    *n = sqlite3_value_bytes(v);
    if (!*text) {
        sqlite3_result_error_nomem(ctx);
        return false;
    }
    return true;
}

void fold(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const unsigned char* text = nullptr;
    int n = 0;
    if (!textArgument(ctx, argv[0], &text, &n))
        return;
    if (foldKeeps(text, n)) {
        sqlite3_result_text(ctx, reinterpret_cast<const char*>(text), n, SQLITE_TRANSIENT);
        return;
    }
    const QByteArray out = FoldText(QString::fromUtf8(reinterpret_cast<const char*>(text), n)).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void order(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const unsigned char* text = nullptr;
    int n = 0;
    if (!textArgument(ctx, argv[0], &text, &n))
        return;
    // Lists repeat their texts (departments, states, kinds of asset): a key once made is kept
    // for the next row that holds the same text, up to a bound.
    thread_local QHash<QByteArray, QByteArray> made;
    const QByteArray utf8 = QByteArray::fromRawData(reinterpret_cast<const char*>(text), n);
    auto it = made.constFind(utf8);
    if (it == made.cend()) {
        if (made.size() >= 100000)
            made.clear();
        it = made.insert(QByteArray(utf8.constData(), n), TextCollation::sortKey(QString::fromUtf8(utf8)));
    }
    sqlite3_result_blob(ctx, it->constData(), int(it->size()), SQLITE_TRANSIENT);
}

// The first rows of a list in the lists' order (as SortRanks ranks them), kept while the rows
// pass by: qx_head(n, kinds, key, value...) gives the largest key, a colon and the keys of the n
// first rows, comma-separated in order (an empty text without rows). kinds has a letter per value: 't' a text
// column, in the collation's order; 'v' any other, numbers by value, then texts folded as NOCASE folds them,
// then bytes; upper case for descending. Ties go by the key, ascending.
struct HeadValue
{
    enum Kind : quint8 { Null, Number, Text, Bytes };
    Kind kind = Null;
    double number = 0;
    QByteArray bytes; // the lowercase text of a text column, the folded text or the raw bytes
};

struct HeadRow
{
    std::vector<HeadValue> values;
    qint64 key = 0;
};

struct HeadState
{
    int limit = 0;
    QByteArray kinds;
    std::vector<HeadRow> heap; // the worst row first
    HeadRow next; // the row being read, reused from row to row
    qint64 maxKey = 0;
    bool any = false;
    bool failed = false;

    static bool textColumn(char kind) { return kind == 't' || kind == 'T'; }

    // <0, 0, >0 as a comes before, with or after b.
    int compare(const HeadRow& a, const HeadRow& b) const
    {
        for (qsizetype c = 0; c < kinds.size(); ++c) {
            const HeadValue& x = a.values[size_t(c)];
            const HeadValue& y = b.values[size_t(c)];
            int r = 0;
            if (x.kind != y.kind)
                r = x.kind < y.kind ? -1 : 1;
            else if (x.kind == HeadValue::Number)
                r = x.number < y.number ? -1 : x.number > y.number ? 1 : 0;
            else if (x.kind == HeadValue::Text && textColumn(kinds[c]))
                r = TextCollation::compareLowerUtf8(
                    x.bytes.constData(), int(x.bytes.size()), y.bytes.constData(), int(y.bytes.size()));
            else if (x.kind != HeadValue::Null)
                r = std::string_view(x.bytes.constData(), size_t(x.bytes.size()))
                        .compare(std::string_view(y.bytes.constData(), size_t(y.bytes.size())));
            if (r != 0)
                return kinds[c] >= 'A' && kinds[c] <= 'Z' ? -r : r;
        }
        return a.key < b.key ? -1 : a.key > b.key ? 1 : 0;
    }

    static void setBytes(QByteArray* bytes, const char* data, int n)
    {
        bytes->resize(n); // keeps the buffer of the row before
        if (n > 0)
            std::memcpy(bytes->data(), data, size_t(n));
    }

    static void read(sqlite3_value* v, bool textColumn, HeadValue* out)
    {
        const int type = sqlite3_value_type(v);
        out->kind = HeadValue::Null;
        if (type == SQLITE_NULL)
            return;
        if (type == SQLITE_BLOB && !textColumn) {
            out->kind = HeadValue::Bytes;
            setBytes(&out->bytes, static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
            return;
        }
        if ((type == SQLITE_INTEGER || type == SQLITE_FLOAT) && !textColumn) {
            out->kind = HeadValue::Number;
            out->number = sqlite3_value_double(v);
            return;
        }
        out->kind = HeadValue::Text;
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int n = sqlite3_value_bytes(v);
        setBytes(&out->bytes, text, text ? n : 0);
        bool ascii = true;
        for (char& c : out->bytes) {
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            else if (static_cast<unsigned char>(c) >= 0x80)
                ascii = false;
        }
        // The collation compares the lowercase forms; beyond ASCII, Unicode's.
        if (textColumn && !ascii)
            out->bytes = QString::fromUtf8(text, n).toLower().toUtf8();
    }
};

void headStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto** slot = static_cast<HeadState**>(sqlite3_aggregate_context(ctx, sizeof(HeadState*)));
    if (!slot) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (!*slot) {
        *slot = new HeadState;
        (*slot)->limit = qMax(0, sqlite3_value_int(argv[0]));
        (*slot)->kinds = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])));
        (*slot)->failed = argc != 3 + (*slot)->kinds.size();
        (*slot)->next.values.resize(size_t((*slot)->kinds.size()));
    }
    HeadState& s = **slot;
    if (s.failed || s.limit == 0 || sqlite3_value_type(argv[2]) == SQLITE_NULL)
        return;
    const auto worse = [&s](const HeadRow& a, const HeadRow& b) { return s.compare(a, b) < 0; };
    HeadRow& row = s.next;
    row.key = sqlite3_value_int64(argv[2]);
    s.maxKey = s.any ? qMax(s.maxKey, row.key) : row.key;
    s.any = true;
    for (qsizetype c = 0; c < s.kinds.size(); ++c)
        HeadState::read(argv[3 + c], HeadState::textColumn(s.kinds[c]), &row.values[size_t(c)]);
    if (int(s.heap.size()) < s.limit) {
        s.heap.push_back(row);
        std::push_heap(s.heap.begin(), s.heap.end(), worse);
    } else if (s.compare(row, s.heap.front()) < 0) {
        std::pop_heap(s.heap.begin(), s.heap.end(), worse);
        std::swap(s.heap.back(), row);
        std::push_heap(s.heap.begin(), s.heap.end(), worse);
    }
}

void headFinal(sqlite3_context* ctx)
{
    auto** slot = static_cast<HeadState**>(sqlite3_aggregate_context(ctx, 0));
    HeadState* s = slot ? *slot : nullptr;
    if (s && s->failed) {
        delete s;
        sqlite3_result_error(ctx, "qx_head: one kind letter is needed for each value", -1);
        return;
    }
    QByteArray out;
    if (s && s->any) {
        out = QByteArray::number(s->maxKey) + ':';
        std::sort_heap(s->heap.begin(), s->heap.end(),
            [s](const HeadRow& a, const HeadRow& b) { return s->compare(a, b) < 0; });
        for (size_t i = 0; i < s->heap.size(); ++i) {
            if (i > 0)
                out += ',';
            out += QByteArray::number(s->heap[i].key);
        }
    }
    delete s;
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

} // namespace

bool SqliteTextFunctions::install(const QSqlDatabase& db, QString* error)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    sqlite3* h = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
        ? *static_cast<sqlite3* const*>(handle.constData())
        : nullptr;
    if (!h) {
        if (error)
            *error = QStringLiteral("the SQLite driver gives no connection handle");
        return false;
    }
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    const QByteArray foldName = Dialect::sqliteFoldFunction().toUtf8();
    const QByteArray orderName = Dialect::sqliteOrderFunction().toUtf8();
    if (sqlite3_create_function_v2(
            h, foldName.constData(), 1, flags, nullptr, fold, nullptr, nullptr, nullptr)
            != SQLITE_OK
        || sqlite3_create_function_v2(
               h, orderName.constData(), 1, flags, nullptr, order, nullptr, nullptr, nullptr)
            != SQLITE_OK
        || sqlite3_create_function_v2(h, headFunction().toUtf8().constData(), -1,
               SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, headStep, headFinal, nullptr)
            != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(h));
        return false;
    }
    return true;
}
