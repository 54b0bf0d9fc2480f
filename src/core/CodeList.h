#pragma once

#include "DataServices.h"
#include "SqlStatement.h"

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
