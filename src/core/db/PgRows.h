#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <functional>

// Every row of a statement read straight from a PostgreSQL connection's handle, each value as
// the server writes it as text: the key and the sort columns of a million rows arrive one row at
// a time and are ranked as they come, without a variant, a UTF-16 copy or a record per row, and
// without the server folding them into one array text that has to be taken apart again.
namespace PgRows {

enum class Result { Done, Failed, NoHandle, Busy };

// One value of a row: the server's text of it (UTF-8, not terminated), or null.
struct Value
{
    const char* data = nullptr;
    int size = 0;
    bool null = true;
};

// What went wrong, as the server or the client library said it.
struct Failure
{
    QString text;
    QString sqlState; // empty when no server answered (a connection that failed)
    bool connectionBad = false;
};

// The statement with its named placeholders (":name", outside literals, quoted names and "::"
// casts) numbered as the server wants them ("$1"), one number per name however often it is
// used; names holds them in that order.
QString Numbered(const QString& sql, QStringList* names);

// Runs sql (already in the engine's own words) with params bound by name (values made bindable
// by the dialect; a name the statement does not use is ignored, one it uses and params lacks is
// bound as NULL) and hands every row to row(values, count); row returns false to stop reading
// (still Done). NoHandle when db is not a PostgreSQL connection of this client library; Busy
// when the connection still has a statement under way (nothing was run). On Failed, failure says
// why.
Result Read(const QSqlDatabase& db, const QString& sql, const QVariantMap& params,
    const std::function<bool(const Value* values, int count)>& row, Failure* failure);

} // namespace PgRows
