#pragma once

#include "DataServices.h"

#include <QList>
#include <QString>

// One term of a statement's ordering: a column of the statement's result, by name.
struct RowOrder
{
    QString field;
    bool descending = false;
    // The column's texts are of one fixed width in digits and separators ("yyyy-MM-dd",
    // "hh:mm:ss"), so every collation orders them as the lists' text order does: the engine may
    // order them itself, along an index where there is one. Rows without a value are not
    // ordered alike on every engine.
    bool fixedWidthText = false;
    // The column comes from the optional side of an outer join. Leading the ordering of a long
    // list, its values are counted with the rows on PostgreSQL: with no NULL among them the
    // first rows can be taken along an index of the joined table in the list's order.
    bool fromOuterJoin = false;
};

// A statement to read rows from, with its ordering kept apart from its text so that a reader
// can order, count and window the same rows without taking the statement apart. keyField names
// a unique whole-number key of the rows ("F_ID"); empty when the rows have none.
struct RowQuery
{
    QString sql; // the statement without ORDER BY
    SqlParams params;
    QString keyField;
    QList<RowOrder> orderBy;
    // On SQLite, a window of rows is read by looking each of its keys up first. For a plain
    // select of one table that lists candidate keys in a condition of its own (the quick search's
    // index): SQLite would otherwise take every candidate to find a window's rows among them.
    bool windowsByKeys = false;

    // The ORDER BY terms, fields as written (empty without an ordering).
    QString orderTerms() const;
    // The statement with its ordering, as it is run when its rows are all read.
    QString statement() const;
};
