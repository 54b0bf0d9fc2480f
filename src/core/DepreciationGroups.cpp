#include "DepreciationGroups.h"

#include "ColumnStoreRowSource.h"
#include "DataServices.h"
#include "SqlValue.h"
#include "TextCollation.h"

#include <QHash>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The order must match cfg_stat sorted by F_ID, because captions() and columnOf() share nothing
// but the position.
const char* const GroupColumns[DepreciationGroups::Groupings]
    = {"F_type", "F_name", "F_addtype", "F_useDept", "F_useState", "F_address", "F_user"};

// The summed columns of a group, in the order of the result after F_name.
const char* const SummedColumns[] = {"F_amount", "F_OriginValue", "F_endValue", "F_leijiZJ", "F_endZJ"};
constexpr int Summed = int(std::size(SummedColumns));
enum SummedIndex { OriginValue = 1, Accumulated = 3 };

struct Group
{
    QString label;
    double sums[Summed] = {};
};

// A sum that a row with an absurd value made infinite or undefined shows as 0 rather than as
// "inf" or "nan" in a grid cell.
double shown(double v)
{
    return std::isfinite(v) ? v : 0;
}

} // namespace

QString DepreciationGroups::columnOf(int position)
{
    if (position < 0 || position >= Groupings)
        return {};
    return QLatin1String(GroupColumns[position]);
}

QStringList DepreciationGroups::extraColumns()
{
    return {QStringLiteral("F_addtype"), QStringLiteral("F_address"), QStringLiteral("F_useState"),
        QStringLiteral("F_user"), QStringLiteral("F_amount")};
}

DepreciationScope DepreciationGroups::scope(const OperState& oper, bool includeDisposed)
{
    DepreciationScope s;
    s.conditions = DeptRestriction::Condition(oper, QStringLiteral("t.F_useDept"));
    s.extraColumns = extraColumns();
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

std::unique_ptr<ColumnStoreRowSource> DepreciationGroups::group(RowSource& monthRows, int position)
{
    const int key = monthRows.fieldIndex(columnOf(position));
    if (key < 0)
        return nullptr;
    int summed[Summed];
    for (int i = 0; i < Summed; ++i) {
        summed[i] = monthRows.fieldIndex(QLatin1String(SummedColumns[i]));
        if (summed[i] < 0)
            return nullptr;
    }

    // Values that differ only in case are one group, as the database compares texts; the group
    // shows the first spelling met. NULL and the empty text are the one group without a label.
    std::vector<Group> groups;
    QHash<QString, size_t> byKey;
    for (int r = 0; r < monthRows.count(); ++r) {
        const QString label = monthRows.value(r, key).toString();
        const QString folded = label.toCaseFolded();
        auto it = byKey.constFind(folded);
        size_t g;
        if (it == byKey.constEnd()) {
            g = groups.size();
            byKey.insert(folded, g);
            groups.push_back({label, {}});
        } else {
            g = it.value();
        }
        for (int i = 0; i < Summed; ++i)
            groups[g].sums[i] += SqlValue::toDouble(monthRows.value(r, summed[i]));
    }
    std::stable_sort(groups.begin(), groups.end(),
        [](const Group& a, const Group& b) { return TextCollation::compare(a.label, b.label) < 0; });

    QSqlRecord record;
    record.append(QSqlField(QStringLiteral("F_name"), QMetaType(QMetaType::QString)));
    for (const char* c : SummedColumns)
        record.append(QSqlField(QLatin1String(c), QMetaType(QMetaType::Double)));
    record.append(QSqlField(QStringLiteral("F_rate"), QMetaType(QMetaType::Double)));
    auto out = std::make_unique<ColumnStoreRowSource>();
    out->start(record);
    QVariant values[Summed + 2];
    for (const Group& g : groups) {
        values[0] = g.label;
        for (int i = 0; i < Summed; ++i)
            values[i + 1] = shown(g.sums[i]);
        const double original = g.sums[OriginValue];
        values[Summed + 1] = original == 0 ? 0.0 : shown(g.sums[Accumulated] / original * 100);
        out->append(values);
    }
    out->finish();
    return out;
}
