#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Rows delivered with a new database (db/seed/<Table>.tsv, compiled into the program).
// Format: a header line of column names, then one row per line, fields separated by tabs;
// \N is NULL and \t, \n, \\ are escapes; lines beginning with # are comments.
struct SeedTable
{
    QStringList columns;
    QList<QVariantList> rows;
    int columnIndex(const QString& name) const; // case-insensitive, -1 when absent
};

namespace SeedData {

// Parses seed text; false with the line in error on a malformed row.
bool parse(const QString& text, SeedTable* out, QString* error = nullptr);
// The seed rows of a table compiled into the program; empty when there are none.
SeedTable load(const QString& table);

} // namespace SeedData
