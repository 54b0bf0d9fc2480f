#pragma once

#include <QSqlDatabase>
#include <QString>

// The text functions this program adds to each of its SQLite connections: the case folding of
// the searches (Dialect::sqliteFoldFunction(), as FoldText()) and the sort key of the lists'
// order (Dialect::sqliteOrderFunction(), as TextCollation::sortKey()). They live in statements
// only: no table, index or view refers to them, so the file stays an ordinary SQLite database
// that any other client reads and writes.
class SqliteTextFunctions
{
public:
    // Registers both on an open SQLite connection. False with the reason when the driver gives
    // no handle or SQLite refuses.
    static bool install(const QSqlDatabase& db, QString* error);
};
