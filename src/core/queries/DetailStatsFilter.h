#pragma once

#include "DeptRestriction.h"

#include <QDate>
#include <QString>
#include <QStringList>

class Dialect;
struct OperState;

// The conditions of the asset detail statistics. A text takes part when it is not empty after
// trimming and is matched literally (quotes, % and _ are plain characters), NULL taken as empty.
struct DetailStatsFilter
{
    // One date range: applied only when on; an end whose box is unticked sets no bound.
    struct Dates
    {
        bool on = false;
        bool fromOn = false;
        QDate from;
        bool toOn = false;
        QDate to;
    };

    QString code; // begins with
    QString name; // contains
    QString spec; // contains
    QString factory; // begins with
    QString gbCode; // contains
    QString memo1; // begins with
    QString useDept; // contains
    QString useState; // begins with
    QString user; // contains
    QString address; // contains
    Dates buildDates; // F_buildDate
    Dates begDates; // F_begDate

    // The conditions on the asset table (alias t) for DepreciationScope::conditions: the
    // operator's department restriction, then one condition per field that takes part. A ticked
    // range covers the whole of its last day; an asset without the date is not in a ticked range.
    SqlCondition build(const Dialect& dialect, const OperState& oper) const;

    // The asset columns the detail statistics show beside the depreciation figures.
    static QStringList extraColumns();
};
