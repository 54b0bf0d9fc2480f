#pragma once

#include "DataServices.h"
#include "RowQuery.h"
#include "SqlStatement.h"

#include <QDate>

class Dialect;

// What the work log viewer lists: a date range (each end only when ticked), an operator the
// line's operator name contains, an operation the line's text begins with (both literally).
struct WorkLogFilter
{
    QDate from; // invalid: no lower end
    QDate to; // invalid: no upper end
    QString operatorName;
    QString operation;
    // The largest F_ID among the listed lines (LastKey(), read before the list): clearing removes
    // no line written after the list was read, whatever the clocks of the workstations said when
    // they stamped their lines. Below 0: no bound.
    qint64 lastKey = -1;
};

namespace WorkLogQuery {

// The listed lines, by date and time (lines of the same second in the order written), keyed by
// F_ID so that a list of a million lines holds only their keys.
RowQuery List(const Dialect& dialect, const WorkLogFilter& filter);
// The same lines as one statement (F_ID, F_EmpName, F_OperType, F_OperDate, F_OperTime).
SqlStatement Rows(const Dialect& dialect, const WorkLogFilter& filter);

// The largest F_ID of the lines the filter lists now (0 when none); -1 when it cannot be read.
// Read just before the list, every listed line lies at or below it.
qint64 LastKey(DataServices& dm, const WorkLogFilter& filter);

enum class ClearOutcome { Cleared, ListChanged, Failed };
// Removes exactly the listed lines: one delete with the list's conditions, limited to keys up to
// the filter's lastKey, in one transaction that is undone unless it removed as many lines as were
// listed (another workstation cleared or wrote meanwhile: ListChanged).
ClearOutcome Clear(DataServices& dm, const WorkLogFilter& filter, int listed, QString* error = nullptr);

} // namespace WorkLogQuery
