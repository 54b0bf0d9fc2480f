/*
 * Decides which commands an operator sees. The table lists the commands that are granted one by
 * one; other codes follow one of these or are shown to everyone. VisibleCommands combines the
 * three sources into one set, and GroupVisible then reads that set to tell whether a group has
 * anything to show.
 */
#include "Rights.h"

#include "DataServices.h"
#include "OperState.h"

namespace Rights {

const QList<Command>& Table()
{
    static const QList<Command> table = {
        {101, "公司信息", 1},         {102, "更改密码", 1},         {103, "用户权限", 1},
        {104, "选项...", 1},          {105, "资产分类", 1},         {106, "自定义设置", 1},
        {107, "工作日志", 1},         {201, "新增", 2},             {202, "修改", 2},
        {203, "删除", 2},             {204, "复制", 2},             {205, "变更", 2},
        {206, "维修", 2},             {207, "借用", 2},             {208, "报废", 2},
        {209, "资产折旧", 2},         {210, "历史资产", 2},         {211, "批量更改资产类型", 2},
        {212, "显示字段列表", 2},     {213, "保存当前设置", 2},     {301, "导出", 3},
        {302, "报表设计", 3},         {303, "固定资产标签", 3},     {304, "固定资产档案列表", 3},
        {305, "固定资产部门统计表", 3}, {306, "固定资产档案卡", 3}, {307, "固定资分类统计表", 3},
        {308, "固定资产详单", 3},     {401, "统计", 4},             {402, "资产变更查询", 4},
        {403, "资产维修统计", 4},     {404, "资产借用查询", 4},     {405, "资产明细查询统计", 4},
        {406, "资产附属配件统计", 4}, {407, "资产文档资料统计", 4}, {501, "导入资产资料", 5},
        {502, "系统数据清理", 5},     {503, "数据备份恢复", 5},     {504, "压缩修复数据库", 5},
        {505, "连接网络数据库", 5},
    };
    return table;
}

// Codes outside the table, such as 901 or 408, give an empty text.
QString Caption(int code)
{
    for (const Command& c : Table())
        if (c.code == code)
            return QString::fromUtf8(c.caption);
    return {};
}

// The key is the dependent command, the value the one whose right it shares: 901 is visible
// exactly when 201 is. Every value is a code of the table, not another follower, so one pass
// resolves them in any order.
const QMap<int, int>& Followers()
{
    static const QMap<int, int> followers = {
        {901, 201}, {902, 202}, {903, 203}, {904, 202}, {906, 301}, {907, 212}, {908, 213}, {BatchTypeChange, 202},
    };
    return followers;
}

bool AlwaysShown(int code)
{
    return code == 408 || code == 905 || code == 909;
}

// The right is stored by name, so the join goes through Limits to reach the code, which is bound
// as text. A positive F_ID means a matching row was found.
bool HasLimit(DataServices& dm, const QString& operName, int code)
{
    return dm.QueryInt(QStringLiteral("select OperLimit.F_ID from OperLimit, Limits "
                                      "where OperLimit.F_lmtName = Limits.F_name and OperLimit.F_OperName = :Name "
                                      "and Limits.F_code = :Code"),
                       {{QStringLiteral("Name"), operName}, {QStringLiteral("Code"), QString::number(code)}})
        > 0;
}

// Administrators get the whole table without a query; for others each command costs one, so keep
// the returned set instead of asking again for each menu item.
QSet<int> VisibleCommands(DataServices& dm, const QString& operName)
{
    QSet<int> visible;
    const bool admin = OperState::IsAdminName(operName);
    for (const Command& c : Table())
        if (admin || HasLimit(dm, operName.trimmed(), c.code))
            visible.insert(c.code);
    for (auto it = Followers().cbegin(); it != Followers().cend(); ++it)
        if (visible.contains(it.value()))
            visible.insert(it.key());
    // These are the codes AlwaysShown accepts; a change to one list needs the same change in the
    // other.
    visible.insert(408);
    visible.insert(905);
    visible.insert(909);
    return visible;
}

// Only table commands count: a set holding just 408 leaves group 4 hidden.
bool GroupVisible(const QSet<int>& visible, int group)
{
    for (const Command& c : Table())
        if (c.group == group && visible.contains(c.code))
            return true;
    return false;
}

} // namespace Rights
