#pragma once

#include <QSqlDatabase>
#include <QString>
#include <cstddef>
#include <functional>

// The rows of a statement over the audit trail read straight from the connection's handle, each
// field as the bytes the engine holds (UTF-8 text, whole numbers in decimal), without a variant
// or a UTF-16 copy per field: the walk of the chain hashes exactly those bytes, and over ten
// million rows the conversions would cost more than the read.
namespace AuditChainRows {

struct Field
{
    const char* data = nullptr; // valid until the next row
    qsizetype size = 0;
    bool null = true;
};

enum class Result { Done, Failed, NoHandle };

// Runs sql (no parameters) and gives each row's fields to row, which returns false to stop.
// NoHandle when the connection is neither this process's SQLite nor libpq; on Failed, error
// holds the engine's text.
Result Read(const QSqlDatabase& db, const QString& sql,
    const std::function<bool(const Field* fields, int count)>& row, QString* error);

} // namespace AuditChainRows
