#pragma once

#include "DataServices.h"

#include <QStringList>

struct OperState;

// A piece of a WHERE clause with its named parameters.
struct SqlCondition
{
    QString sql; // begins with " and " when not empty
    SqlParams params;
};

namespace DeptRestriction {

// The department names of a stored list. The picker writes 'A','B'; a list typed by hand may use
// full-width or enumeration commas, semicolons, blanks, other quotes or none: each is read as
// the names a person would mean. Empty names are dropped, duplicates kept once.
QStringList ParseList(const QString& text);

// The condition every asset query adds for the operator: none in mode 0; the asset's department
// (NULL as empty) equal to the own department in mode 1; one of the listed departments in mode
// 2 (none at all when the list is empty). column is "F_useDept" or, in joined queries, the
// aliased "t.F_useDept". Each name is a parameter.
SqlCondition Condition(const OperState& state, const QString& column = QStringLiteral("F_useDept"));

// How a "使用部门" drop-down of a query or statistics form is set up for the operator.
struct Picker
{
    QStringList items; // the list to offer
    QString text; // the text to preset (mode 1: the own department)
    bool enabled = true;
};
// Mode 0: every department; mode 1: no list, the own department, disabled; mode 2: the
// departments of the code list that are among the listed ones.
Picker DeptPicker(DataServices& dm, const OperState& state);

} // namespace DeptRestriction
