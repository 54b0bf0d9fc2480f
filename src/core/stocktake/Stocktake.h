#pragma once

#include "DataServices.h"
#include "DeptRestriction.h"
#include "RowQuery.h"
#include "RowVersion.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct OperState;

// What a stocktake counts: the assets of any of the departments, of any of the categories (with
// everything below them), at any of the locations and with any of the keepers; a list left empty
// does not narrow it. Disposed assets are never in it.
struct StocktakeScope
{
    QStringList depts;
    QStringList categories; // category paths as t_assets.F_type holds them
    QStringList addresses;
    QStringList users;

    bool operator==(const StocktakeScope&) const = default;
};

namespace StocktakeState {
enum : int { Open = 0, Finished = 1, Voided = 2 };
// "进行中", "已完成", "已作废".
QString Caption(int state);
} // namespace StocktakeState

// One stocktake (t_stocktake) as the list and the counting window show it.
struct StocktakeHeader
{
    int id = 0;
    int version = 0;
    QString name;
    QDate date;
    StocktakeScope scope;
    int state = StocktakeState::Open;
    QString maker;
    QDateTime madeAt;
    QString memo;
};

namespace Stocktake {

// The conditions (each beginning with " and ") that keep the assets of a scope, on t_assets'
// own column names (prefix "t." or empty). Every name is a parameter.
SqlCondition ScopeCondition(const Dialect& dialect, const StocktakeScope& scope, const QString& prefix = {});
// A scope list as stored (one name per line) and back; blanks around names and empty names are
// dropped, duplicates kept once.
QString JoinList(const QStringList& names);
QStringList SplitList(const QString& text);

// Whether the operator holds the right to make and count stocktakes (601) or to apply their
// results (602); the administrator holds both. A database error reads as not held.
bool MayCount(DataServices& dm, const OperState& oper);
bool MayApply(DataServices& dm, const OperState& oper);
// "您没有资产盘点的权限！", "您没有处理盘点结果的权限！"
const QString& NoCountRightText();
const QString& NoApplyRightText();

struct CreateResult
{
    int id = 0; // the new stocktake; 0 when refused or failed
    int expected = 0; // the rows of its expected list
    QString message; // why not, for the operator
    bool created() const { return id > 0; }
};

// Makes a stocktake and freezes its expected list in one transaction: one row for every asset in
// scope that the operator may see and that is not disposed, with its code, name, category,
// department, location, keeper, state and value as they are now. Refused without the right,
// without a name, or when nothing lies in scope (then nothing is written).
CreateResult Create(DataServices& dm, const OperState& oper, const QString& name, const QDate& date,
    const StocktakeScope& scope, const QString& memo = {});

// The stocktake with this F_ID; false when there is none (or it could not be read).
bool Load(DataServices& dm, int id, StocktakeHeader* header);

// Whether every row of the stocktake's expected list lies within the operator's department
// restriction, which is what lets him open, count and print it.
bool WithinRestriction(DataServices& dm, const OperState& oper, int id);

// The stocktakes the operator may open (see WithinRestriction), newest first: F_ID, F_name,
// F_date, F_state, F_empName, F_makeTime, F_finishTime, F_rowver, the state's caption as F_stateText,
// and the expected and counted rows as F_expected and F_counted.
RowQuery ListQuery(const OperState& oper);

// Finishes an open stocktake (no more counts; it can still be printed and applied) or voids it,
// guarded by the version seen. Empty on success, else the message for the operator.
QString Finish(DataServices& dm, const OperState& oper, const RowRef& stocktake);
QString Void(DataServices& dm, const OperState& oper, const RowRef& stocktake);
// Deletes a stocktake with its expected list and extra codes, unless any of its results has gone
// into the register (those stay as the change records' source).
QString Delete(DataServices& dm, const OperState& oper, const RowRef& stocktake);

// Texts a counting or applying write answers when the stocktake is no longer open.
const QString& GoneText(); // "该盘点任务已被删除，不能继续！"
const QString& FinishedText(); // "该盘点任务已完成，不能再盘点！"
const QString& VoidedText(); // "该盘点任务已作废，不能再盘点！"

} // namespace Stocktake
