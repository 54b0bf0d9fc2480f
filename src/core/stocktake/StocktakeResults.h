#pragma once

#include "DataServices.h"
#include "RowQuery.h"

#include <QList>
#include <QString>

struct OperState;

// What a stocktake's results list shows: every row of its expected list with its outcome, or
// the codes counted beyond it (盘盈).
struct StocktakeResultFilter
{
    enum Outcomes { All = -1, Discrepancies = -2 }; // or an outcome 0..4 (0 盘亏)
    int outcome = All;
    QString dept; // exactly; empty: every department
    QString text; // part of the code or the name; empty: any
};

namespace StocktakeResults {

// The results list: F_ID, F_code, F_name, F_spec, F_type, F_useDept, F_Address, F_user,
// F_useState, F_OriginValue, F_outcome, F_result (its caption), F_countAddress, F_countDept,
// F_countUser, F_countEmp, F_countTime, F_appliedText, F_rowver; in the order of the frozen list.
RowQuery ItemQuery(const Dialect& dialect, int stocktakeId, const StocktakeResultFilter& filter = {});
// The 盘盈 list: F_ID, F_code, F_countAddress, F_countDept, F_countUser, F_countEmp, F_countTime,
// F_memo, F_appliedText, F_rowver.
RowQuery ExtraQuery(int stocktakeId);

// One department's share while counting and in the report.
struct DeptShare
{
    QString dept;
    int expected = 0;
    int counted = 0;
    int byOutcome[5] = {0, 0, 0, 0, 0}; // 0 盘亏 … 4 保管人不符
    double value = 0; // original value of the expected rows
    double missingValue = 0; // of the rows not counted
};

struct Totals
{
    QList<DeptShare> depts; // in department order
    DeptShare all;
    int extras = 0;
    bool ok = false;
};

// The counts per department and outcome, and the number of 盘盈 codes, read in one statement each
// (what the counting window refreshes).
Totals Read(DataServices& dm, int stocktakeId);

} // namespace StocktakeResults
