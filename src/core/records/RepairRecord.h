#pragma once

#include "RecordAssetCopy.h"

#include <QDate>

// One repair of an asset (t_AssetXL): the sending and the repair together, texts as typed.
struct RepairRecord
{
    RecordAssetCopy asset;
    QDate sendDate; // F_sendDate
    QString fault; // F_memo1
    QDate repairDate; // F_wxDate
    double cost = 0; // F_wxPrice
    QString repairText; // F_memo2
    QString memo; // F_memo3
    QString applicant; // F_STemp
    QString approver; // F_PZemp as loaded: only the approval command changes it

    bool approved() const { return !approver.trimmed().isEmpty(); }
    bool operator==(const RepairRecord&) const = default;
};

namespace RepairField {
inline const QString RepairDate = QStringLiteral("F_wxDate");
} // namespace RepairField

// A new repair of the day: both dates today, everything else empty.
RepairRecord NewRepairRecord(const QDate& today);
// The record of a stored t_AssetXL row.
RepairRecord LoadRepairRecord(const AssetFieldReader& value);

// "此维修记录经过审批，不能修改！" and "此维修记录已经经过审批，不能删除！"
const QString& RepairApprovedText();
const QString& RepairApprovedDeleteText();

struct RepairSaveOptions
{
    AssetCopySaveOptions asset;
    bool checkName = true; // the list's editor refuses a blank asset name
    bool refuseApproved = true; // refuse to change an approved record, as "修改" does
};

// Validates and writes a repair in one transaction, as SaveAssetCopyRecord does. The asset
// texts and the fault are trimmed; the repair description, remarks and applicant are kept as
// typed. A repair date before the sending date is refused naming both.
RecordSaveResult SaveRepairRecord(
    DataServices& dm, const RepairRecord& record, const RowRef& edited, const RepairSaveOptions& options);
