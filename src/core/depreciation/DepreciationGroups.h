#pragma once

#include "DepreciationRun.h"

#include <QStringList>

class DataServices;
struct OperState;

// The grouped statistics: a month's depreciation summed by one asset attribute.
//
// A grouping is chosen by its position in the list of statistics choices (cfg_stat), not by its
// text, so a renamed caption still groups by the same attribute: 0 category, 1 name, 2 way of
// acquisition, 3 department, 4 state of use, 5 place, 6 keeper. Positions beyond these select
// nothing. The grouped rows are those of DepreciationGroupSums.
//
//     DepreciationRun run;
//     run.runGroups(dm, DepreciationGroups::scope(oper, false), DepreciationGroups::columnOf(3), 2021, 3);
class DepreciationGroups
{
public:
    static constexpr int Groupings = 7;

    // The asset column a position groups by; empty for a position outside 0..6.
    static QString columnOf(int position);
    // The assets the grouped statistics cover: every asset the operator's department
    // restriction lets them see; disposed ones too with includeDisposed.
    static DepreciationScope scope(const OperState& oper, bool includeDisposed);

    // The captions of the statistics choices in their order, at most Groupings of them. False on
    // a database failure, which has been reported; captions is then empty.
    static bool captions(DataServices& dm, QStringList* captions);
};
