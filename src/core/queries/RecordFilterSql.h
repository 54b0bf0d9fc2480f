#pragma once

#include "DataServices.h"

#include <QStringList>
#include <initializer_list>

class Dialect;

// The pieces the record lists' statement builders put their filters together with.
namespace RecordFilterSql {

// " and (c1 like … or c2 like …)": the text as a literal substring of any of the columns (NULL
// taken as empty), bound as name + "A", name + "B", ….
void AddSubstring(QString* where, SqlParams* params, const Dialect& dialect, const QStringList& columns,
    const QString& name, const QString& text);

// " and (c1 like …)": the column begins with the text, literally.
void AddPrefix(QString* where, SqlParams* params, const Dialect& dialect, const QString& column,
    const QString& name, const QString& text);

// " and (c1 = … or c2 = …)", NULL taken as empty text; a value that is not empty is compared
// with the bare columns so their indexes can answer it.
void AddEquals(
    QString* where, SqlParams* params, const QStringList& columns, const QString& name, const QString& value);

QStringList Columns(std::initializer_list<const char*> names);

} // namespace RecordFilterSql
