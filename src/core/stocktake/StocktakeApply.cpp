/*
 * Carries the discrepancies of a stocktake into the asset register as change records. PendingRows
 * lists what is still open; Apply takes the operator's choice, picks the matching rows afresh
 * inside its own transaction, saves a change record per row and marks the row with F_applied. That
 * mark, tested in the same update that sets it, is what keeps a row from being applied twice.
 * MarkExtraRegistered sets the same mark on a code counted beyond the expected list, once the
 * register holds an asset with its key.
 */
#include "StocktakeApply.h"

#include "ChangeRecord.h"
#include "DbTransaction.h"
#include "OperState.h"
#include "SqlValue.h"
#include "Stocktake.h"

#include <QSet>
#include <QSqlQuery>

namespace StocktakeApply {

namespace {

// Copied out of the query before the first write, because Apply runs its saves and updates through
// the same QSqlQuery.
struct Pending
{
    int id = 0;
    int assetId = 0;
    QString code;
    int outcome = 0;
    QString address;
    QString dept;
    QString user;
};

StocktakeApplyResult refusedWith(const QString& message)
{
    StocktakeApplyResult r;
    r.message = message;
    return r;
}

} // namespace

QList<StocktakeApplyRow> PendingRows(DataServices& dm, int stocktakeId, bool* ok)
{
    QList<StocktakeApplyRow> rows;
    QString error;
    const bool read = dm.readRows(
        QStringLiteral(
            "select F_ID, F_outcome, F_code, F_name, F_Address, F_useDept, F_user, F_countAddress, "
            "F_countDept, F_countUser, isNull(F_OriginValue,0) from t_stocktakeItem "
            "where F_stocktakeID = :Sid and F_outcome in (0, 2, 3, 4) and "
            "isNull(F_applied,0) = 0 order by F_ID"),
        {{QStringLiteral("Sid"), stocktakeId}},
        [&rows](QVariant* v, int) {
            // Filled by position, so the select list and the fields of StocktakeApplyRow must keep
            // the same order.
            rows.append({SqlValue::toInt(v[0]), SqlValue::toInt(v[1]), SqlValue::text(v[2]),
                SqlValue::text(v[3]), SqlValue::text(v[4]), SqlValue::text(v[5]), SqlValue::text(v[6]),
                SqlValue::text(v[7]), SqlValue::text(v[8]), SqlValue::text(v[9]), SqlValue::toDouble(v[10])});
        },
        &error);
    // A read that breaks off may already have appended rows; a part of the list must not pass for
    // all of it.
    if (!read)
        rows.clear();
    if (ok)
        *ok = read;
    return rows;
}

QString Reason(const QString& stocktakeName, int stocktakeId)
{
    return QStringLiteral("盘点：%1（盘点任务 %2）").arg(stocktakeName).arg(stocktakeId);
}

StocktakeApplyResult Apply(DataServices& dm, const OperState& oper, const StocktakeApplyRequest& req)
{
    if (!Stocktake::MayApply(dm, oper))
        return refusedWith(Stocktake::NoApplyRightText());
    if (!Stocktake::WithinRestriction(dm, oper, req.stocktakeId))
        return refusedWith(QStringLiteral("该盘点任务含有您无权查看的部门的资产，不能处理！"));
    // A blank state switches the losses off even with allLosses set: there would be nothing to
    // write into the register.
    const bool losses = !req.lossState.trimmed().isEmpty() && (req.allLosses || !req.lossIds.isEmpty());
    const bool moves = req.allMoves || !req.moveIds.isEmpty();
    if (!losses && !moves)
        return refusedWith(QStringLiteral("请选择要处理的盘点结果！"));

    DbTransaction tx(dm.database());
    if (!tx.ok())
        return refusedWith(RecordSaveFailText());
    QSqlQuery q(dm.database());
    // Held for the whole apply: a second apply of the same stocktake waits, then finds every row
    // marked as applied.
    QString lock = QStringLiteral("select F_state, F_name from t_stocktake where F_ID = :Id");
    // SQLite has no such clause, so it is added for PostgreSQL alone.
    if (dm.dialect().isPostgres())
        lock += QStringLiteral(" for update");
    if (!dm.run(q, lock, {{QStringLiteral("Id"), req.stocktakeId}}))
        return refusedWith(RecordSaveFailText());
    if (!q.next())
        return refusedWith(Stocktake::GoneText());
    // Voided is the one state refused here; results can be applied before the stocktake is
    // finished as well as after.
    if (SqlValue::toInt(q.value(0)) == StocktakeState::Voided)
        return refusedWith(QStringLiteral("该盘点任务已作废，不能处理其结果！"));
    const QString name = SqlValue::text(q.value(1));
    q.finish();

    // The chosen rows are taken from the rows still pending, whatever their number (a list of
    // bound identities would meet the engines' limit on parameters); a row counted, undone or
    // applied since the dialog read it is left out by its state now.
    QStringList which;
    // At least one condition is present, as the request was refused above otherwise. With both,
    // the filter reads (F_outcome in (2, 3, 4) or F_outcome = 0); the brackets keep the "or" from
    // loosening the stocktake and applied conditions.
    if (moves)
        which << QStringLiteral("F_outcome in (2, 3, 4)");
    if (losses)
        which << QStringLiteral("F_outcome = 0");
    const QSet<int> chosenMoves(req.moveIds.cbegin(), req.moveIds.cend());
    const QSet<int> chosenLosses(req.lossIds.cbegin(), req.lossIds.cend());
    QList<Pending> pending;
    if (!dm.run(q,
            QStringLiteral(
                "select F_ID, F_assetID, F_code, F_outcome, F_countAddress, F_countDept, F_countUser "
                "from t_stocktakeItem where F_stocktakeID = :Sid and isNull(F_applied,0) = 0 and (%1) "
                "order by F_ID")
                .arg(which.join(QStringLiteral(" or "))),
            {{QStringLiteral("Sid"), req.stocktakeId}}))
        return refusedWith(RecordSaveFailText());
    while (q.next()) {
        const int id = SqlValue::toInt(q.value(0));
        const int outcome = SqlValue::toInt(q.value(3));
        // The outcome decides which half of the request counts: with allMoves set, allLosses off
        // and lossIds holding 7, a row 9 is left out if its outcome is 0 and taken if it is 3.
        const bool chosen = outcome == 0 ? req.allLosses || chosenLosses.contains(id)
                                         : req.allMoves || chosenMoves.contains(id);
        if (chosen)
            pending.append({id, SqlValue::toInt(q.value(1)), SqlValue::text(q.value(2)), outcome,
                SqlValue::text(q.value(4)), SqlValue::text(q.value(5)), SqlValue::text(q.value(6))});
    }
    q.finish();
    if (pending.isEmpty())
        return refusedWith(QStringLiteral("没有需要处理的盘点结果（已处理过的不再处理）。"));

    StocktakeApplyResult result;
    const QString reason = Reason(name, req.stocktakeId);
    for (const Pending& row : pending) {
        ChangeRecord change = NewChangeRecord(req.date.isValid() ? req.date : QDate::currentDate());
        change.reason = reason;
        change.applicant = oper.OperName.trimmed();
        if (row.outcome == 0) {
            change.after.useState = req.lossState.trimmed();
            change.memo = QStringLiteral("盘亏");
        } else {
            // All three counted values go along whatever the outcome, since a count records just
            // the first difference found: a row marked 位置不符 may differ in department too.
            change.after.address = row.address;
            change.after.useDept = row.dept;
            change.after.user = row.user;
            change.memo = QStringLiteral("盘点结果：")
                + QString(row.outcome == 2 ? QStringLiteral("位置不符")
                        : row.outcome == 3 ? QStringLiteral("部门不符")
                                           : QStringLiteral("保管人不符"));
        }
        ChangeSaveOptions options;
        options.assetId = row.assetId;
        options.snapshotAsset = true;
        options.checkName = false;
        options.refuseApproved = false;
        options.applyToRegister = true;
        const RecordSaveResult saved = SaveChangeRecordIn(dm, q, change, {}, options);
        // The first failing row ends the whole apply. The return comes before the commit, so the
        // records saved for earlier rows are not kept either.
        if (!saved.saved())
            return refusedWith(saved.message == RecordSaveFailText()
                    ? saved.message
                    : QStringLiteral("资产 %1：%2 没有处理任何盘点结果。").arg(row.code, saved.message));
        // The raised F_rowver also outdates the version a scan handed out for this row, so
        // StocktakeScan::Undo cannot take back a count that has been applied since.
        if (!dm.run(q,
                QStringLiteral("update t_stocktakeItem set F_applied = 1, F_rowver = F_rowver + 1 "
                               "where F_ID = :Id and isNull(F_applied,0) = 0"),
                {{QStringLiteral("Id"), row.id}})
            || q.numRowsAffected() != 1)
            return refusedWith(RecordSaveFailText());
        q.finish();
        (row.outcome == 0 ? result.lost : result.moved)++;
    }
    if (!tx.commit())
        return refusedWith(RecordSaveFailText());
    // Set after the commit, so a caller never sees success for changes that were not stored.
    result.ok = true;
    result.message = QStringLiteral("已处理 %1 项盘点结果：位置、部门或保管人变更 %2 项，盘亏 %3 项。")
                         .arg(result.moved + result.lost)
                         .arg(result.moved)
                         .arg(result.lost);
    return result;
}

QString MarkExtraRegistered(DataServices& dm, const OperState& oper, int stocktakeId, int extraId)
{
    if (!Stocktake::MayApply(dm, oper))
        return Stocktake::NoApplyRightText();
    DbTransaction tx(dm.database());
    if (!tx.ok())
        return RecordSaveFailText();
    QSqlQuery q(dm.database());
    if (!dm.run(q,
            QStringLiteral(
                "update t_stocktakeExtra set F_applied = 1, F_rowver = F_rowver + 1 where F_ID = :Id "
                "and F_stocktakeID = :Sid and isNull(F_applied,0) = 0 and exists (select 1 from "
                "t_assets a where a.F_codeKey = t_stocktakeExtra.F_codeKey)"),
            {{QStringLiteral("Id"), extraId}, {QStringLiteral("Sid"), stocktakeId}}))
        return RecordSaveFailText();
    // No row changed stands for several cases alike: the extra row is gone or belongs to another
    // stocktake, it was marked before, or its F_codeKey has no match in t_assets.
    if (q.numRowsAffected() != 1)
        return QStringLiteral("台帐中还没有这个编号的资产，或者它已经登记过。");
    q.finish();
    if (!tx.commit())
        return RecordSaveFailText();
    return {};
}

} // namespace StocktakeApply
