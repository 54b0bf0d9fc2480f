/*
 * Ties positions in the list of statistics choices to asset columns, and supplies the scope and
 * captions a grouped run needs.
 */
#include "DepreciationGroups.h"

#include "DataServices.h"

#include <QSqlQuery>

namespace {

// The order matters: entry n belongs to the nth cfg_stat row by F_ID, so moving an entry would
// group under another caption.
const char* const GroupColumns[DepreciationGroups::Groupings]
    = {"F_type", "F_name", "F_addtype", "F_useDept", "F_useState", "F_address", "F_user"};

} // namespace

QString DepreciationGroups::columnOf(int position)
{
    if (position < 0 || position >= Groupings)
        return {};
    return QLatin1String(GroupColumns[position]);
}

DepreciationScope DepreciationGroups::scope(const OperState& oper, bool includeDisposed)
{
    DepreciationScope s;
    // The alias t is the one DepreciationRun's statement gives t_assets, to which this condition
    // is appended.
    s.conditions = DeptRestriction::Condition(oper, QStringLiteral("t.F_useDept"));
    s.includeDisposed = includeDisposed;
    return s;
}

bool DepreciationGroups::captions(DataServices& dm, QStringList* captions)
{
    captions->clear();
    QSqlQuery q(dm.database());
    if (!dm.OpenQuery(QStringLiteral("select F_name from cfg_stat order by F_ID"), q))
        return false;
    // Positions count, so a blank caption keeps its place.
    while (q.next() && captions->size() < Groupings)
        captions->append(q.value(0).toString());
    return true;
}
