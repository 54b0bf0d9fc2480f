/*
 * Decides which commands and top menus an operator sees. Table lists the commands that have a
 * right of their own, and VisibleCommands builds the operator's set from it: first the rights
 * held, then the commands that follow them, then those given to everyone. GroupVisible takes that
 * finished set and answers for one menu. The set is not cached here, so changed grants show only
 * once it is built again.
 */
#include "Rights.h"

#include "CommandCodes.h"
#include "DataServices.h"
#include "OperState.h"

namespace Rights {

const QList<Command>& Table()
{
    static const QList<Command> table = {
        {Cmd::CompanyInfo, "公司信息", 1},
        {Cmd::ChangePassword, "更改密码", 1},
        {Cmd::Operators, "用户权限", 1},
        {Cmd::Options, "选项...", 1},
        {Cmd::Categories, "资产分类", 1},
        {Cmd::CustomSettings, "自定义设置", 1},
        {Cmd::WorkLog, "工作日志", 1},
        {Cmd::AuditTrail, "操作审计", 1},
        {Cmd::AssetNew, "新增", 2},
        {Cmd::AssetEdit, "修改", 2},
        {Cmd::AssetDelete, "删除", 2},
        {Cmd::AssetCopy, "复制", 2},
        {Cmd::AssetChange, "变更", 2},
        {Cmd::AssetRepair, "维修", 2},
        {Cmd::AssetBorrow, "借用", 2},
        {Cmd::AssetDispose, "报废", 2},
        {Cmd::Depreciation, "资产折旧", 2},
        {Cmd::DisposedAssets, "历史资产", 2},
        {Cmd::BatchTypeChangeRight, "批量更改资产类型", 2},
        {Cmd::ShowFieldList, "显示字段列表", 2},
        {Cmd::SaveGridSettings, "保存当前设置", 2},
        {Cmd::Export, "导出", 3},
        {Cmd::ReportDesign, "报表设计", 3},
        {Cmd::ReportLabels, "固定资产标签", 3},
        {Cmd::ReportAssetList, "固定资产档案列表", 3},
        {Cmd::ReportDeptSummary, "固定资产部门统计表", 3},
        {Cmd::ReportAssetCard, "固定资产档案卡", 3},
        {Cmd::ReportCategorySummary, "固定资分类统计表", 3},
        {Cmd::ReportAssetDetail, "固定资产详单", 3},
        {Cmd::Statistics, "统计", 4},
        {Cmd::ChangeQuery, "资产变更查询", 4},
        {Cmd::RepairStatistics, "资产维修统计", 4},
        {Cmd::BorrowQuery, "资产借用查询", 4},
        {Cmd::DetailStatistics, "资产明细查询统计", 4},
        {Cmd::AccessoryStatistics, "资产附属配件统计", 4},
        {Cmd::DocumentStatistics, "资产文档资料统计", 4},
        {Cmd::ImportAssets, "导入资产资料", 5},
        {Cmd::ClearData, "系统数据清理", 5},
        {Cmd::BackupRestore, "数据备份恢复", 5},
        {Cmd::CompactDatabase, "压缩修复数据库", 5},
        {Cmd::ConnectNetwork, "连接网络数据库", 5},
        {Cmd::Stocktake, "资产盘点", 6},
        {Cmd::StocktakeApply, "处理盘点结果", 6},
    };
    return table;
}

// Searches the table only, so a follower such as Cmd::DetailNew has no caption here and gives an
// empty string.
QString Caption(int code)
{
    for (const Command& c : Table())
        if (c.code == code)
            return QString::fromUtf8(c.caption);
    return {};
}

const QMap<int, int>& Followers()
{
    // Each followed code is itself in the table and none is a follower, so a single pass over this
    // map is enough. A new entry that followed another follower would depend on the order of the
    // codes.
    static const QMap<int, int> followers = {
        {Cmd::DetailNew, Cmd::AssetNew},
        {Cmd::DetailEdit, Cmd::AssetEdit},
        {Cmd::DetailDelete, Cmd::AssetDelete},
        {Cmd::DetailRename, Cmd::AssetEdit},
        {Cmd::DetailExport, Cmd::Export},
        {Cmd::DetailFieldList, Cmd::ShowFieldList},
        {Cmd::DetailSaveGridSettings, Cmd::SaveGridSettings},
        {Cmd::BatchTypeChange, Cmd::AssetEdit},
    };
    return followers;
}

bool AlwaysShown(int code)
{
    return code == Cmd::YearlyDepreciation || code == Cmd::DetailSort || code == Cmd::DetailReturn
        || code == Cmd::AssetHistory;
}

bool HasLimit(DataServices& dm, const QString& operName, int code)
{
    // The grant stores the right's name and the caller knows its code, so Limits links the two: a
    // right without a row there is never found. The code is passed as text, and a positive F_ID
    // means that a grant exists.
    return dm.QueryInt(
               QStringLiteral("select OperLimit.F_ID from OperLimit, Limits "
                              "where OperLimit.F_lmtName = Limits.F_name and OperLimit.F_OperName = :Name "
                              "and Limits.F_code = :Code"),
               {{QStringLiteral("Name"), operName}, {QStringLiteral("Code"), QString::number(code)}})
        > 0;
}

QSet<int> VisibleCommands(DataServices& dm, const QString& operName)
{
    QSet<int> visible;
    const bool admin = OperState::IsAdminName(operName);
    // The administrator's name settles the test before HasLimit is called, so no query runs for
    // it. Any other operator costs one query for each table row.
    for (const Command& c : Table())
        if (admin || HasLimit(dm, operName.trimmed(), c.code))
            visible.insert(c.code);
    // Runs after the table loop because it reads the rights collected there. An operator holding
    // only Cmd::AssetEdit gains Cmd::DetailEdit, Cmd::DetailRename and Cmd::BatchTypeChange here.
    for (auto it = Followers().cbegin(); it != Followers().cend(); ++it)
        if (visible.contains(it.value()))
            visible.insert(it.key());
    // Added without any condition, so the set is never empty, even for an operator with no grants.
    for (int code : {Cmd::YearlyDepreciation, Cmd::DetailSort, Cmd::DetailReturn})
        visible.insert(code);
    return visible;
}

bool GroupVisible(const QSet<int>& visible, int group)
{
    // Counts table commands only. Cmd::YearlyDepreciation is in every set but not in the table, so
    // it cannot open a menu by itself: without grants every group is hidden, and with
    // Cmd::Statistics alone only group 4 shows.
    for (const Command& c : Table())
        if (c.group == group && visible.contains(c.code))
            return true;
    return false;
}

} // namespace Rights
