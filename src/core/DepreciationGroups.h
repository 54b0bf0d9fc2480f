#pragma once

#include "DepreciationRun.h"

#include <QStringList>
#include <memory>

class ColumnStoreRowSource;
class DataServices;
class RowSource;
struct OperState;

// The grouped statistics: a month's depreciation rows summed by one asset attribute.
//
// A grouping is chosen by its position in the list of statistics choices (cfg_stat), not by its
// text, so a renamed caption still groups by the same attribute: 0 category, 1 name, 2 way of
// acquisition, 3 department, 4 state of use, 5 place, 6 keeper. Positions beyond these select
// nothing.
//
// The grouped rows have F_name (the group's value; assets without one form one group with an
// empty label), F_amount, F_OriginValue, F_endValue, F_leijiZJ and F_endZJ (each the group's
// sum, NULL counted as 0) and F_rate, the group's accumulated depreciation as a percentage of its
// original value (0 for a group whose original value sums to 0). Groups are ordered by their value.
class DepreciationGroups
{
public:
    static constexpr int Groupings = 7;

    // The month run's column a position groups by; empty for a position outside 0..6.
    static QString columnOf(int position);
    // The asset columns a month run must copy for every grouping and for the quantity.
    static QStringList extraColumns();
    // The month run the grouped statistics need: every asset the operator's department
    // restriction lets them see, with extraColumns(); disposed ones too with includeDisposed.
    static DepreciationScope scope(const OperState& oper, bool includeDisposed);

    // The captions of the statistics choices in their order, at most Groupings of them. False on
    // a database failure, which has been reported; captions is then empty.
    static bool captions(DataServices& dm, QStringList* captions);

    // Groups the rows of a month run (see DepreciationRun) by the column of position; null for a
    // position that selects no column or rows that lack it.
    static std::unique_ptr<ColumnStoreRowSource> group(RowSource& monthRows, int position);
};
