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

// The results list: F_ID, F_assetID (t_assets.F_ID), F_code, F_name, F_spec, F_type, F_useDept, F_Address,
// F_user, F_useState, F_OriginValue, F_outcome, F_result (its caption), F_countAddress, F_countDept,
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

// The discrepancy report (盘点差异表): one row per department with its counts per outcome and the
// value of what was not found (F_useDept, F_expected, F_counted, F_match, F_place, F_dept, F_keeper,
// F_missing, F_value, F_missingValue), the 盘盈 codes as a last row "（盘盈）"; for the department of
// the master row (bound to :F_useDept) its rows that differ from the books (F_code, F_name,
// F_result, F_Address, F_countAddress, F_useDept, F_countDept, F_user, F_countUser, F_OriginValue,
// F_countEmp), by outcome; and for the last row the 盘盈 codes (F_code, F_countAddress,
// F_countDept, F_countUser, F_countEmp, F_countTime, F_memo).
RowQuery ReportTotalsQuery(int stocktakeId);
RowQuery ReportDetailQuery(int stocktakeId);
RowQuery ReportExtraQuery(int stocktakeId);
// The name of the last row of the report's totals.
QString ExtraRowName(); // "（盘盈）"

// Location labels: one row per place of the stocktake's expected list (or of the register when
// stocktakeId is 0), F_Address and F_label, the text a label's code carries (PlaceLabelText).
RowQuery PlaceLabelQuery(int stocktakeId);

// The places of a stocktake's expected list, for the counting window's drop-down.
QStringList PlaceNames(DataServices& dm, int stocktakeId);

} // namespace StocktakeResults
