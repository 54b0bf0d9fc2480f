#pragma once

#include "DateRangeFilter.h"
#include "RowQuery.h"

class Dialect;

struct OperState;

// The asset fields both attachment statistics narrow by. Each takes part when it is not blank
// after trimming, and is then matched trimmed and literally (quotes, % and _ are plain text).
struct AttachedAssetFilter
{
    QString code; // begins with
    QString name; // contains
    QString category; // the category and those below it
    QString spec, gbCode, useDept; // contain
    QString useState; // begins with
    QString user; // contains
};

// The accessory statistics 固定资产附属配件统计列表.
struct AccessoryStatsFilter
{
    AttachedAssetFilter asset;
    QString code; // begins with
    QString name, spec, address; // contain
};

// The document statistics 固定资产附属文档统计列表.
struct DocumentStatsFilter
{
    AttachedAssetFilter asset;
    DateRangeFilter dates; // F_FileDate
    QString fileType; // begins with
    QString fileName; // contains
    QString empName; // begins with
    QString address, content; // contain (content is F_memo1)
};

// Every accessory (t_setREC) beside its asset's present code, name, category, model (规格型号),
// state, keeper and department, the accessory's own columns as s_code … s_memo1. Accessories of
// disposed assets are left out; one whose asset is gone is listed with empty asset columns
// unless the operator's department restriction applies. Ordered by the asset code, then the
// accessory's F_ID, which keys the rows.
RowQuery AccessoryStatsRows(
    const AccessoryStatsFilter& filter, const OperState& oper, const Dialect& dialect);

// The same for the documents (t_FileREC), their columns as fl_fileDate … fl_memo2; the stored
// file itself is not read.
RowQuery DocumentStatsRows(const DocumentStatsFilter& filter, const OperState& oper, const Dialect& dialect);
