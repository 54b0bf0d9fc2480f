/*
 * Loads, checks and saves repairs of assets, each stored as one t_AssetXL row holding a copy of
 * the asset's columns. Saving first applies the rules that need only the record itself, then maps
 * its members to columns and passes them to SaveAssetCopyRecord, which checks the asset and
 * writes.
 */
#include "RepairRecord.h"

#include "HostServices.h"
#include "SqlValue.h"

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

// The approver stays empty, so approved() is false for a new repair.
RepairRecord NewRepairRecord(const QDate& today)
{
    RepairRecord r;
    r.sendDate = today;
    r.repairDate = today;
    return r;
}

RepairRecord LoadRepairRecord(const AssetFieldReader& value)
{
    auto text = [&](const char* field) { return SqlValue::text(value(QLatin1String(field))); };
    RepairRecord r;
    r.asset = RecordAssetCopy::ofRecord(value);
    r.sendDate = SqlValue::toDate(value(QStringLiteral("F_sendDate")));
    r.fault = text("F_memo1");
    r.repairDate = SqlValue::toDate(value(QStringLiteral("F_wxDate")));
    r.cost = SqlValue::toDouble(value(QStringLiteral("F_wxPrice")));
    r.repairText = text("F_memo2");
    r.memo = text("F_memo3");
    r.applicant = text("F_STemp");
    r.approver = text("F_PZemp");
    return r;
}

const QString& RepairApprovedText()
{
    static const QString t = QStringLiteral("此维修记录经过审批，不能修改！");
    return t;
}

const QString& RepairApprovedDeleteText()
{
    static const QString t = QStringLiteral("此维修记录已经经过审批，不能删除！");
    return t;
}

RecordSaveResult SaveRepairRecord(
    DataServices& dm, const RepairRecord& record, const RowRef& edited, const RepairSaveOptions& options)
{
    // This looks at the name in the record's copy, not at the one stored for the asset.
    if (options.checkName && record.asset.name.trimmed().isEmpty())
        return RecordSaveResult::refused(RecordAssetField::Name, QStringLiteral("当前资产名称不能为空！"));
    // The approver is the one loaded with the record, so this catches approvals known at that
    // time; a later one is left to the version check of the update. The empty field name ties the
    // message to no input.
    if (options.refuseApproved && edited.id > 0 && record.approved())
        return RecordSaveResult::refused({}, RepairApprovedText(), MessError);
    // Both dates must be valid for the comparison to apply, and a repair on the sending day itself
    // passes.
    if (record.repairDate.isValid() && record.sendDate.isValid() && record.repairDate < record.sendDate)
        return RecordSaveResult::refused(RepairField::RepairDate,
            QStringLiteral("维修日期 %1 早于送修日期 %2，请重新输入！")
                .arg(record.repairDate.toString(kDateFormat), record.sendDate.toString(kDateFormat)));
    const SqlParams columns {
        {QStringLiteral("F_sendDate"), record.sendDate.toString(kDateFormat)},
        {QStringLiteral("F_memo1"), record.fault.trimmed()},
        {QStringLiteral("F_wxDate"), record.repairDate.toString(kDateFormat)},
        {QStringLiteral("F_wxPrice"), record.cost},
        {QStringLiteral("F_memo2"), record.repairText},
        {QStringLiteral("F_memo3"), record.memo},
        {QStringLiteral("F_STemp"), record.applicant},
        {QStringLiteral("F_PZemp"), record.approver},
    };
    // The options are constant, so the default message goes into a local copy; a message set by
    // the caller is kept.
    AssetCopySaveOptions asset = options.asset;
    if (asset.noAssetText.isEmpty())
        asset.noAssetText = QStringLiteral("请先点击资产编号右边的按钮，选择要维修的资产！");
    return SaveAssetCopyRecord(dm, QStringLiteral("t_AssetXL"), record.asset, columns, edited, asset);
}
