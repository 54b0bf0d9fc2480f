#pragma once

#include "DataServices.h"
#include "SqlStatement.h"

#include <QList>
#include <QPair>
#include <QStringList>

// The names of a code list: the entries of t_code under one key (F_type: "usedept", "user",
// "usestate", "unit", "addtype", ...) that every drop-down of that kind offers.

// The statement reading them, the key bound as :CodeKey. Forms that add a condition append it
// (" and ...") with parameters of their own names.
SqlStatement CodeListNamesStatement(const QString& key);

// The distinct non-blank names of the key (told apart by FoldKey()), in the order the database
// returns them. A failure
// is reported by the data services (see ComboItems); ok tells it apart from an empty list.
QStringList CodeListNames(DataServices& dm, const QString& key, bool* ok = nullptr);

// One batch of edits to a code list: rows deleted and renamed by F_ID, new names in list order.
struct CodeListEdits
{
    QList<int> deleted;
    QList<QPair<int, QString>> renamed;
    QStringList added;
};

// The text a code-list entry is stored as: without outer blanks, so that "电脑 " never stands
// beside "电脑" as a second entry.
QString CodeListEntryText(const QString& typed);

// Writes the batch under the key in one transaction, every name as CodeListEntryText(). On a
// failure the message has been shown and nothing of the batch is stored.
bool SaveCodeListEdits(DataServices& dm, const QString& key, const CodeListEdits& edits);
