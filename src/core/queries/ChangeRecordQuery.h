#pragma once

#include "DateRangeFilter.h"
#include "DeptRestriction.h"
#include "RowQuery.h"
#include "SqlStatement.h"

class Dialect;

struct OperState;

// Records (t_BGrec, t_AssetJY, t_AssetXL...) whose asset, the card whose F_mainID equals column,
// is current and within the operator's departments. A NULL disposal flag counts as not disposed,
// as it does in the register's own list, unless nullIsCurrent is false (the lending list's rule). Written as
// a correlated EXISTS over t_assets renamed so that an unqualified column still names the outer record:
// SQLite then reads the records in their order and looks each asset up by its F_mainID index, where an IN
// list would have it fetch nearly every record by the records' F_mainID index in random order (about 20 times
// slower on a million records).
SqlCondition CurrentAssetRecords(
    const OperState& oper, const QString& column = QStringLiteral("F_mainID"), bool nullIsCurrent = true);

// The management list 资产变更记录管理.
struct ChangeListFilter
{
    DateRangeFilter dates;
    // ComboBox1: 0 资产编号 1 资产名称 2 规格型号 3 国标编码 4 存放地点 5 其他变更信息 6 备注; -1 none.
    int queryType = -1;
    QString text; // Edit1 (trimmed by the builder)
    int listType = 0; // 0 使用情况 1 保管员 2 使用部门 3 申请人 4 批准人
    bool listAll = true; // the value list's "全部" row
    QString listValue;
};

// "select * from t_BGrec where (1=1)" with the current-asset condition, the change dates, the
// query type's substring search (literal, NULL as empty; an empty text adds nothing) and the
// chosen value (either the before or the after column for state, keeper and department), every
// value bound. Ordered by F_BGdate, then F_ID.
SqlStatement BuildChangeList(const ChangeListFilter& filter, const OperState& oper, const Dialect& dialect);

// The change query 固定资产变更查询统计列表.
struct ChangeQueryFilter
{
    DateRangeFilter dates;
    QString code, name, spec, gbCode, useState, user, useDept, address, applicant;
};

// "select * from t_BGrec where (1=1)" with the current-asset condition, the change dates and a
// literal substring search (NULL as empty) for each field not blank after trimming; state,
// keeper, department and location match the value before or after the change. Ordered by
// F_ZCcode, then F_ID.
SqlStatement BuildChangeQuery(const ChangeQueryFilter& filter, const OperState& oper, const Dialect& dialect);

// The rows of BuildChangeList and BuildChangeQuery keyed by F_ID, the ordering kept apart, for a
// grid that holds only the keys of a large list.
RowQuery ChangeListRows(const ChangeListFilter& filter, const OperState& oper, const Dialect& dialect);
RowQuery ChangeQueryRows(const ChangeQueryFilter& filter, const OperState& oper, const Dialect& dialect);

// The searched columns of a management-list query type (0..6; location has two), empty outside.
QStringList ChangeListSearchColumns(int queryType);
// The compared columns of a management-list value-list type (0..4), empty outside.
QStringList ChangeListValueColumns(int listType);
