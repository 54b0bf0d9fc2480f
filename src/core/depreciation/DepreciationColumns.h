#pragma once

#include "GridLayout.h"

#include <QList>

// The designed columns of the month and year depreciation results: the statistics grids show
// them (until an operator stores a layout of his own) and the command line writes their titles
// as the CSV heading, so a script reads the same names a person sees.
class DepreciationColumns
{
public:
    // 类别 … 净值, with "合  计" under the category and sums under the money and the life.
    static QList<GridColumn> month();
    // 类别 … 使用年限, the twelve months under "资产折旧", 年度折旧 and 折旧方法.
    static QList<GridColumn> year();
    // The title a column is known by outside a grid: the lower level of a two-level caption.
    static QString title(const GridColumn& column);
};
