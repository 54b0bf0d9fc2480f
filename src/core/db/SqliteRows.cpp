/*
 * Runs one SQL statement directly on a connection's sqlite3 handle: the statement is prepared, its
 * named parameters are bound, and its rows are converted to variants and passed to a callback
 * until they end or the callback returns false. Failures in preparing, binding or stepping share
 * one way out, which reports the engine's message and code. The values lie in one buffer that each
 * row overwrites, so a callback must copy what it wants to keep.
 */
#include "SqliteRows.h"

#include <QByteArray>
#include <QSqlDriver>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace SqliteRows {

namespace {

sqlite3* handleOf(const QSqlDatabase& db)
{
    // The variant's type depends on the driver, so its name is checked before the contents are
    // read as a sqlite3 pointer.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
        ? *static_cast<sqlite3* const*>(handle.constData())
        : nullptr;
}

int bind(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    // Null comes first, whatever the type; a null QString would otherwise be bound as empty text.
    if (value.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy, which it needs because bytes is gone
        // before the statement is stepped.
        return sqlite3_bind_blob64(
            stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text64(
            stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

QVariant columnValue(sqlite3_stmt* stmt, int c)
{
    switch (sqlite3_column_type(stmt, c)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, c)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, c));
    case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        // The pointer is fetched before the length, so the length is that of the UTF-8 form;
        // passing it keeps text with embedded zero characters whole.
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, c)));
    }
    case SQLITE_BLOB: {
        const char* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, c));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(stmt, c)));
    }
    default:
        return QVariant();
    }
}

} // namespace

Result Read(const QSqlDatabase& db, const QString& sql, const QVariantMap& params,
    const std::function<bool(QVariant* values, int count)>& row, QString* error, int* code)
{
    sqlite3* h = db.isOpen() ? handleOf(db) : nullptr;
    if (!h)
        return Result::NoHandle;
    auto failed = [&](int rc) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(h));
        if (code)
            *code = sqlite3_extended_errcode(h) ? sqlite3_extended_errcode(h) : rc;
        return Result::Failed;
    };
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(h, text.constData(), int(text.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        // A failed prepare leaves stmt null, and finalizing null does nothing, so the message that
        // failed() reads is still the one from the prepare.
        sqlite3_finalize(stmt);
        return failed(rc);
    }
    // The statement is finalized on every way out.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(stmt, sqlite3_finalize);
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        // SQLite counts the colon as part of the parameter's name. Index 0 means that the
        // statement has no such parameter, and the entry is skipped; a parameter without an entry
        // stays unbound and reads as NULL.
        const int index
            = sqlite3_bind_parameter_index(stmt, (QLatin1Char(':') + it.key()).toUtf8().constData());
        if (index > 0 && (rc = bind(stmt, index, it.value())) != SQLITE_OK)
            return failed(rc);
    }
    const int columns = sqlite3_column_count(stmt);
    std::vector<QVariant> values(size_t(qMax(columns, 1)));
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c)
            values[size_t(c)] = columnValue(stmt, c);
        if (!row(values.data(), columns))
            return Result::Done;
    }
    // The loop also ends on an error in mid-read, so Failed can follow rows the callback has
    // already received.
    if (rc != SQLITE_DONE)
        return failed(rc);
    return Result::Done;
}

} // namespace SqliteRows
