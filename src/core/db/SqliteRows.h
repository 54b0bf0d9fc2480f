#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

// Every row of a statement read straight from a SQLite connection's handle: one value per column
// without the work QSqlQuery does for each (a record, a UTF-16 copy inside SQLite, a variant
// copy), which for a million short rows costs more than the scan itself.
namespace SqliteRows {

enum class Result { Done, Failed, NoHandle };

// Values as QSqlQuery gives them: whole numbers as qlonglong, reals as double, texts as QString,
// blobs as QByteArray, NULL as a null QVariant. row returns false to stop reading (the result
// is then Done). params: name (without the colon) to a value
// already made bindable by the dialect; a name the statement does not use is ignored. NoHandle
// when db is not a SQLite connection of this process's SQLite; on Failed, error holds the
// engine's text and code its extended result code.
Result Read(const QSqlDatabase& db, const QString& sql, const QVariantMap& params,
    const std::function<bool(QVariant* values, int count)>& row, QString* error, int* code);

} // namespace SqliteRows
