/*
 * Runs one statement through the database engine's own C interface behind a Qt connection and
 * hands each row to a callback as pointers into the engine's memory. Read tries SQLite, then
 * libpq; when neither handle fits, no statement has run. Each reader refills one array of fields
 * row after row, so a callback must copy what it wants to keep. A callback that stops the walk
 * ends it with Done, just as the last row does.
 */
#include "AuditChainRows.h"

#include <QByteArray>
#include <QSqlDriver>
#include <QVariant>
#include <initializer_list>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace AuditChainRows {

namespace {

// The type name is compared first because the cast takes the variant's bytes for a Handle without
// checking them. A closed connection or an unlisted type gives null.
template <typename Handle> Handle handleOf(const QSqlDatabase& db, std::initializer_list<const char*> types)
{
    const QVariant handle = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid())
        return nullptr;
    for (const char* type : types)
        if (qstrcmp(handle.typeName(), type) == 0)
            return *static_cast<const Handle*>(handle.constData());
    return nullptr;
}

Result readSqlite(
    sqlite3* h, const QByteArray& sql, const std::function<bool(const Field*, int)>& row, QString* error)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &stmt, nullptr);
    // Finalizes the statement on the early return too; after a failed prepare the pointer is null,
    // which sqlite3_finalize accepts.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(stmt, sqlite3_finalize);
    if (rc == SQLITE_OK) {
        const int columns = sqlite3_column_count(stmt);
        std::vector<Field> fields(size_t(qMax(columns, 1)));
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                Field& f = fields[size_t(c)];
                // The type is asked before the text: once column_text has converted a number,
                // SQLite leaves the type undefined.
                f.null = sqlite3_column_type(stmt, c) == SQLITE_NULL;
                // Numbers come as their decimal text, as they are hashed.
                f.data = f.null ? nullptr : reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                // Asked after the text, so it counts the converted bytes: the number 42 gives 2.
                f.size = f.null ? 0 : sqlite3_column_bytes(stmt, c);
            }
            if (!row(fields.data(), columns))
                return Result::Done;
        }
        if (rc == SQLITE_DONE)
            return Result::Done;
    }
    if (error)
        *error = QString::fromUtf8(sqlite3_errmsg(h));
    return Result::Failed;
}

// One row at a time, as the server sends them; a walk stopped early still takes the rest of the
// answer off the connection, which must be free for the next statement, and a cancel would
// abort the transaction the walk may run in.
Result readPostgres(
    PGconn* h, const QByteArray& sql, const std::function<bool(const Field*, int)>& row, QString* error)
{
    if (!PQsendQuery(h, sql.constData()) || !PQsetSingleRowMode(h)) {
        if (error)
            *error = QString::fromUtf8(PQerrorMessage(h));
        // Results must be taken until null, or the connection stays busy for the next statement.
        while (PGresult* r = PQgetResult(h))
            PQclear(r);
        return Result::Failed;
    }
    bool wanted = true;
    QString failure;
    std::vector<Field> fields;
    // Three rows arrive as three PGRES_SINGLE_TUPLE results, then an empty PGRES_TUPLES_OK, then
    // null.
    while (PGresult* r = PQgetResult(h)) {
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_SINGLE_TUPLE && wanted) {
            const int columns = PQnfields(r);
            fields.resize(size_t(qMax(columns, 1)));
            for (int c = 0; c < columns; ++c) {
                Field& f = fields[size_t(c)];
                f.null = PQgetisnull(r, 0, c);
                f.data = f.null ? nullptr : PQgetvalue(r, 0, c);
                f.size = f.null ? 0 : PQgetlength(r, 0, c);
            }
            // The fields point into r, so the callback has to run before PQclear.
            wanted = row(fields.data(), columns);
        } else if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && failure.isEmpty()) {
            failure = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            if (failure.isEmpty())
                failure = QStringLiteral("the trail could not be read");
        }
        PQclear(r);
    }
    // An error can follow rows already handed over, so after Failed those rows are not the whole
    // answer.
    if (failure.isEmpty())
        return Result::Done;
    if (error)
        *error = failure;
    return Result::Failed;
}

} // namespace

Result Read(const QSqlDatabase& db, const QString& sql, const std::function<bool(const Field*, int)>& row,
    QString* error)
{
    if (sqlite3* h = handleOf<sqlite3*>(db, {"sqlite3*"}))
        return readSqlite(h, sql.toUtf8(), row, error);
    // PGconn is libpq's typedef of struct pg_conn, so both names mean the same pointer type.
    if (PGconn* h = handleOf<PGconn*>(db, {"PGconn*", "pg_conn*"}))
        return readPostgres(h, sql.toUtf8(), row, error);
    return Result::NoHandle;
}

} // namespace AuditChainRows
