#pragma once

#include "DateRangeFilter.h"
#include "RowQuery.h"

class Dialect;

struct OperState;

// What the trail's lists filter by: the whole trail's 操作审计 (right 108) and an asset's history.
struct AuditTrailFilter
{
    DateRangeFilter dates; // on the time written
    QString oper, station, table, assetCode, field; // literal substrings; blank adds nothing
    // An asset's history: the rows of the asset with this F_mainID and of its records; 0 for the
    // whole trail.
    int mainId = 0;
};

// The sealed rows of the trail, in the chain's order (F_seq), keyed by F_ID, with the asset's
// current code beside each row (F_assetCode). The asset code matches the asset's code now, any
// code the trail shows it was given, or the whole code of a deleted asset, so a deleted or
// renumbered asset is still found. An asset's history
// is empty unless the asset is within the operator's departments. Every value is bound.
RowQuery AuditTrailRows(const AuditTrailFilter& filter, const OperState& oper, const Dialect& dialect);
