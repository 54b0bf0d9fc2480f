#pragma once

#include "DataServices.h"

#include <QDate>
#include <QList>
#include <QString>

struct OperState;

// Which results of a stocktake go into the register (处理盘点结果).
struct StocktakeApplyRequest
{
    int stocktakeId = 0;
    // The rows found elsewhere (位置不符, 部门不符, 保管人不符): all of them, or those listed.
    bool allMoves = true;
    QList<int> moveIds; // t_stocktakeItem.F_ID, when not allMoves
    // The rows not found (盘亏) whose asset takes lossState: all of them, or those listed; none
    // while lossState is empty.
    QString lossState;
    bool allLosses = false;
    QList<int> lossIds;
    QDate date; // of the change records
};

struct StocktakeApplyResult
{
    bool ok = false;
    QString message; // why nothing was applied, or what was
    int moved = 0; // change records carrying a counted place, department or keeper
    int lost = 0; // change records setting the chosen state of an asset not found
};

// A result still to be applied, as the apply dialog lists it.
struct StocktakeApplyRow
{
    int id = 0; // t_stocktakeItem.F_ID
    int outcome = 0; // 0 盘亏, 2 位置不符, 3 部门不符, 4 保管人不符
    QString code;
    QString name;
    QString address; // as booked
    QString dept;
    QString user;
    QString countAddress; // as counted
    QString countDept;
    QString countUser;
    double value = 0; // original value
};

namespace StocktakeApply {

// The rows of a stocktake not found or found elsewhere whose result is not yet applied, in the
// frozen list's order; ok false (and no rows) when the database fails.
QList<StocktakeApplyRow> PendingRows(DataServices& dm, int stocktakeId, bool* ok = nullptr);

// The change record's reason for a stocktake's result: "盘点：<name>（盘点任务 <id>）".
QString Reason(const QString& stocktakeName, int stocktakeId);

// Writes one change record per chosen result and carries it into the register, all in one
// transaction: a moved asset takes the counted place, department and keeper (those counted),
// an asset not found takes the chosen state; each record names the stocktake in its reason and
// holds the asset's values of the moment as its before-values. A row applied once is never
// applied again (the row is marked in the same transaction). Refused, with nothing written,
// without the right, for a stocktake deleted or voided, or when an asset went meanwhile.
StocktakeApplyResult Apply(DataServices& dm, const OperState& oper, const StocktakeApplyRequest& request);

// A code counted beyond the expected list (盘盈) registered as an asset: the extra row is marked
// as applied, once, if the register now holds an asset with its code. Empty on success, else the
// message for the operator.
QString MarkExtraRegistered(DataServices& dm, const OperState& oper, int stocktakeId, int extraId);

} // namespace StocktakeApply
