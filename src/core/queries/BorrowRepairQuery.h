#pragma once

#include "DateRangeFilter.h"
#include "RowQuery.h"

#include <QDate>

class Dialect;

struct OperState;

// The management list 资产借用记录管理.
struct BorrowListFilter
{
    DateRangeFilter dates; // F_JYdate
    // ComboBox1: 0 资产编号 1 资产名称 2 规格型号 3 国标编码 4 借用人 5 批准人 6 备注; -1 none.
    int queryType = -1;
    QString text; // Edit1 (trimmed by the builder)
    int listType = 0; // 0 使用情况 1 保管员 2 使用部门 3 借用部门
    bool listAll = true; // the value list's "全部" row
    QString listValue;
    bool includeReturned = false; // 包含已归还
    // Only the lendings not returned whose planned return date lies before today.
    bool overdueOnly = false;
    QDate today;
};

// "select * from t_AssetJY where (1=1)" for the lendings of the operator's assets that are not
// disposed (a NULL disposal flag does not count as current here), with the dates, the query
// type's literal substring search, the chosen value, and unless returned ones are included
// F_flag = 0; every value bound. Ordered by F_JYdate, then F_ID.
RowQuery BorrowListRows(const BorrowListFilter& filter, const OperState& oper, const Dialect& dialect);

// The management list 资产维修记录管理.
struct RepairListFilter
{
    DateRangeFilter dates; // F_sendDate
    // ComboBox1: 0 资产编号 1 资产名称 2 规格型号 3 国标编码 4 故障描述 5 修理描述 6 备注; -1 none.
    int queryType = -1;
    QString text;
    int listType = 0; // 0 使用情况 1 保管员 2 使用部门 3 申请人 4 批准人
    bool listAll = true;
    QString listValue;
};

// "select * from t_AssetXL where (1=1)" for the repairs of the operator's current assets (a NULL
// disposal flag counts as current), with the dates, search and chosen value. Ordered by
// F_sendDate, then F_ID.
RowQuery RepairListRows(const RepairListFilter& filter, const OperState& oper, const Dialect& dialect);

// The searched column of a query type and the compared column of a value-list type of either
// management list; empty outside their ranges.
QString BorrowListSearchColumn(int queryType);
QString BorrowListValueColumn(int listType);
QString RepairListSearchColumn(int queryType);
QString RepairListValueColumn(int listType);

// The distinct non-empty values of a column among the records (t_AssetJY or t_AssetXL) of assets
// not disposed, in the lists' order: the value list of a management list. column is one of the
// value-list columns above.
QString RecordValueListSql(const QString& table, const QString& column);

// The borrow query 固定资产借用查询统计列表.
struct BorrowQueryFilter
{
    DateRangeFilter dates; // F_JYdate
    DateRangeFilter returnDates; // F_GHdate
    QString code, name, spec, gbCode, useState, user, useDept, address, borrower, borrowDept;
};

// Every lending, returned or not, of the operator's current assets, with a literal substring
// search for each field not blank after trimming. The location is the asset's (t_AssetJY keeps
// none); the borrowing department filters F_JYdept. Ordered by F_ZCcode, then F_ID.
RowQuery BorrowQueryRows(const BorrowQueryFilter& filter, const OperState& oper, const Dialect& dialect);

// The repair query 固定资产维修统计列表.
struct RepairQueryFilter
{
    DateRangeFilter dates; // F_sendDate
    DateRangeFilter repairDates; // F_wxDate
    QString fault, repairText; // matched as typed (not trimmed) when not blank
    QString code, name, category, spec, factory, gbCode, config, useDept, useState, user, address;
};

// The repairs joined to their assets' present columns (a repair whose asset is gone passes with
// empty ones when the operator has no department restriction); the category selects itself and
// what lies below it; code, factory, configuration and state match from their beginning, the
// others anywhere. Ordered by the
// asset code, then the repair's F_ID. Keyed by the repair's F_ID.
RowQuery RepairQueryRows(const RepairQueryFilter& filter, const OperState& oper, const Dialect& dialect);
