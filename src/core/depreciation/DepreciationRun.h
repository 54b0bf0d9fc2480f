#pragma once

#include "DataServices.h"
#include "DeptRestriction.h"
#include "SqlStatement.h"

#include <QStringList>
#include <functional>
#include <memory>

class ColumnStoreRowSource;
class RowSource;
struct OperState;

// Which assets a depreciation run computes.
struct DepreciationScope
{
    // Conditions on the asset table (alias t), each beginning with " and ": the operator's
    // department restriction and the form's filters, every typed value a parameter.
    SqlCondition conditions;
    // Asset columns copied into the result besides the standard ones (F_code, F_name, F_type,
    // F_useDept, F_begDate, F_OriginValue, F_endValue, F_method, F_useYears), each a number, a date
    // or a text as the asset table declares it.
    QStringList extraColumns;
    // Disposed assets are depreciated like the others ("包含已报废"). Otherwise a disposed
    // asset counts only in the months before its disposal.
    bool includeDisposed = false;
};

// One run of the depreciation statistics: the assets of a scope read in one pass, each
// computed by the engine, the result held in memory for this run alone (two workstations, or
// two forms, running at once each see their own rows; nothing is written to the database).
//
// The month result has the copied columns followed by F_useMonths (U × 12), F_curMonths (M),
// F_ytMonths (T), F_curYears (Y), F_curZJ (C), F_leijiZJ (A) and F_endZJ (N); the year result
// the copied columns, F_useMonths, F_1 … F_12 and F_NDzj (a method text naming no method
// leaves the twelve months and the total empty). Rows are ordered by the asset code. Assets
// without a depreciating method are not listed; those with a depreciating method but no useful
// life, or without a date put into use, are counted in leftOut() instead of being computed.
//
//     DepreciationRun run;
//     if (run.runMonth(dm, scope, 2021, 3, progress, &error) == DepreciationRun::Outcome::Done)
//         grid->openRows(run.takeRows());
class DepreciationRun
{
public:
    enum class Outcome { Done, Failed, Cancelled };
    // Told the number of assets read so far, at the first and then every few thousand; false
    // cancels the run.
    using Progress = std::function<bool(qint64 rows)>;

    DepreciationRun();
    ~DepreciationRun();

    Outcome runMonth(DataServices& dm, const DepreciationScope& scope, int year, int month,
        const Progress& progress = {}, QString* error = nullptr);
    Outcome runYear(DataServices& dm, const DepreciationScope& scope, int year, const Progress& progress = {},
        QString* error = nullptr);
    // A month run summed by one asset column (see DepreciationGroupSums for the rows); only the
    // engine's inputs, that column and the quantity are read, no row is kept per asset.
    Outcome runGroups(DataServices& dm, const DepreciationScope& scope, const QString& groupColumn, int year,
        int month, const Progress& progress = {}, QString* error = nullptr);

    // The rows of the last run that was Done (null otherwise, and after the first call).
    std::unique_ptr<RowSource> takeRows();
    int leftOut() const { return m_leftOut; }
    // The status note on the left-out assets; empty when there were none.
    QString leftOutNote() const;

    // The statements the runs read, for measuring a bare scan of the same rows and columns.
    // firstUncounted: the first day from which a dated disposal no longer counts.
    static SqlStatement assetStatement(const DepreciationScope& scope, const QDate& firstUncounted);
    static SqlStatement groupStatement(
        const DepreciationScope& scope, const QString& groupColumn, const QDate& firstUncounted);

    // Conditions (each beginning with " and ") on a method column, made from the engine's
    // fragments, every fragment bound under a name beginning with prefix: charged, the assets
    // the statistics list (a method text that does not say "不计提"); depreciating, the assets
    // under one of the three methods.
    static SqlCondition chargedCondition(const QString& column, const QString& prefix);
    static SqlCondition depreciatingCondition(const QString& column, const QString& prefix);

    // The filters of the month and year statistics: the department begins with dept, the
    // category contains type, the code contains code (each only when not empty after
    // trimming, literally), and the operator's restriction.
    static SqlCondition listFilters(const Dialect& dialect, const OperState& oper, const QString& dept,
        const QString& type, const QString& code);

private:
    enum class Kind { Month, Year, Groups };
    Outcome run(DataServices& dm, const DepreciationScope& scope, Kind kind, int year, int month,
        const Progress& progress, QString* error);

    std::unique_ptr<RowSource> m_rows;
    QString m_groupColumn;
    int m_leftOut = 0;
};
