#pragma once

#include <QSqlDatabase>
#include <QString>

// The functions this program adds to each of its SQLite connections: the case folding of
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
    // The aggregate that keeps the first rows of a list in the lists' order while a statement
    // reads them all: qx_head(n, kinds, key, value...) gives the largest key, a colon and the
    // keys of the n first rows in order, comma-separated (an empty text without rows). kinds holds a letter
    // per value, 't' for a text column (ranked by TextCollation) and 'v' for any other (NULL, numbers, texts
    // folded as NOCASE, bytes), upper case for descending; ties go by the key.
    static QString headFunction() { return QStringLiteral("qx_head"); }
};
