#include "SqliteTextFunctions.h"

#include "Dialect.h"
#include "TextCollation.h"
#include "TextFold.h"

#include <QHash>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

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
            != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(h));
        return false;
    }
    return true;
}
