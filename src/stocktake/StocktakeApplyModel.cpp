/*
 * Serves the pending stocktake results to a table view as a flat list whose first column carries a
 * check box. setRows replaces the list and clears the choice; after that the view's clicks arrive
 * through setData and the bulk commands through setKindChosen and setAllChosen. All three go
 * through choose, which changes a row's flag together with the running counts and value, so these
 * follow the flags without a new pass over the rows.
 */
#include "StocktakeApplyModel.h"

#include "NumberFormat.h"
#include "StocktakeScan.h"

namespace {

// What the count found instead of the books, and the books' value it differs from.
QString bookedOf(const StocktakeApplyRow& r)
{
    // Outcomes 3 and 4 show the booked department and keeper; any other, 0 included, shows the
    // booked address.
    switch (r.outcome) {
    case 3:
        return r.dept;
    case 4:
        return r.user;
    default:
        return r.address;
    }
}

QString countedOf(const StocktakeApplyRow& r)
{
    // Outcome 0 gets a fixed text instead of a counted value; kindOf files the same outcome under
    // Losses.
    switch (r.outcome) {
    case 0:
        return QStringLiteral("未找到");
    case 3:
        return r.countDept;
    case 4:
        return r.countUser;
    default:
        return r.countAddress;
    }
}

} // namespace

StocktakeApplyModel::StocktakeApplyModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void StocktakeApplyModel::setRows(const QList<StocktakeApplyRow>& rows)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(rows.size());
    // Totals and chosen figures must be cleared with the rows, or a second setRows would add to
    // the first. The totals then stay as counted here.
    m_total[Moves] = m_total[Losses] = 0;
    m_chosen[Moves] = m_chosen[Losses] = 0;
    m_chosenValue = 0;
    for (const StocktakeApplyRow& r : rows) {
        m_rows.append({r, false});
        ++m_total[kindOf(r)];
    }
    endResetModel();
}

int StocktakeApplyModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StocktakeApplyModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StocktakeApplyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Entry& e = m_rows[index.row()];
    if (role == Qt::CheckStateRole && index.column() == Result)
        return e.chosen ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole && index.column() == Value)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Result:
        return StocktakeScan::OutcomeCaption(e.row.outcome);
    case Code:
        return e.row.code;
    case Name:
        return e.row.name;
    case Dept:
        return e.row.dept;
    case Booked:
        return bookedOf(e.row);
    case Counted:
        return countedOf(e.row);
    case Value:
        return NumberFormat::format(QStringLiteral(",0.00"), e.row.value);
    }
    return {};
}

bool StocktakeApplyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != Result || role != Qt::CheckStateRole)
        return false;
    // Only Qt::Checked chooses; any other value, partly checked too, clears the row.
    choose(index.row(), value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags StocktakeApplyModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Result)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant StocktakeApplyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Result:
        return QStringLiteral("盘点结果");
    case Code:
        return QStringLiteral("资产编号");
    case Name:
        return QStringLiteral("资产名称");
    case Dept:
        return QStringLiteral("使用部门");
    case Booked:
        return QStringLiteral("账面");
    case Counted:
        return QStringLiteral("盘点所见");
    case Value:
        return QStringLiteral("原值");
    }
    return {};
}

void StocktakeApplyModel::choose(int r, bool chosen)
{
    Entry& e = m_rows[r];
    // A row already in the wanted state must not count twice: choosing a row worth 1200 adds 1 and
    // 1200 once, and clearing it takes both away.
    if (e.chosen == chosen)
        return;
    e.chosen = chosen;
    const int step = chosen ? 1 : -1;
    m_chosen[kindOf(e.row)] += step;
    m_chosenValue += step * e.row.value;
}

void StocktakeApplyModel::setKindChosen(Kind kind, bool chosen)
{
    for (int r = 0; r < m_rows.size(); ++r)
        if (kindOf(m_rows[r].row) == kind)
            choose(r, chosen);
    // One signal covers the whole column after the last change, so a listener reads finished
    // counts. An empty list has no valid corner cells and sends nothing.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, Result), index(int(m_rows.size()) - 1, Result), {Qt::CheckStateRole});
}

void StocktakeApplyModel::setAllChosen(bool chosen)
{
    for (int r = 0; r < m_rows.size(); ++r)
        choose(r, chosen);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, Result), index(int(m_rows.size()) - 1, Result), {Qt::CheckStateRole});
}

QList<int> StocktakeApplyModel::chosenIds(Kind kind) const
{
    QList<int> ids;
    for (const Entry& e : m_rows)
        if (e.chosen && kindOf(e.row) == kind)
            ids << e.row.id;
    return ids;
}
