#include "StocktakeApply.h"

#include "ChangeRecord.h"
#include "DbTransaction.h"
#include "OperState.h"
#include "SqlValue.h"
#include "Stocktake.h"

#include <QSqlQuery>

namespace StocktakeApply {

namespace {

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

QString idList(const QList<int>& ids, SqlParams* params, const QString& prefix)
{
    QStringList holders;
    for (int i = 0; i < ids.size(); ++i) {
        holders << QStringLiteral(":%1%2").arg(prefix).arg(i);
        params->insert(prefix + QString::number(i), ids[i]);
    }
    return holders.join(QLatin1Char(','));
}

} // namespace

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
    if (dm.dialect().isPostgres())
        lock += QStringLiteral(" for update");
    if (!dm.run(q, lock, {{QStringLiteral("Id"), req.stocktakeId}}))
        return refusedWith(RecordSaveFailText());
    if (!q.next())
        return refusedWith(Stocktake::GoneText());
    if (SqlValue::toInt(q.value(0)) == StocktakeState::Voided)
        return refusedWith(QStringLiteral("该盘点任务已作废，不能处理其结果！"));
    const QString name = SqlValue::text(q.value(1));
    q.finish();

    SqlParams p {{QStringLiteral("Sid"), req.stocktakeId}};
    QStringList which;
    if (moves) {
        which << (req.allMoves ? QStringLiteral("F_outcome in (2, 3, 4)")
                               : QStringLiteral("(F_outcome in (2, 3, 4) and F_ID in (%1))")
                                     .arg(idList(req.moveIds, &p, QStringLiteral("M"))));
    }
    if (losses) {
        which << (req.allLosses ? QStringLiteral("F_outcome = 0")
                                : QStringLiteral("(F_outcome = 0 and F_ID in (%1))")
                                      .arg(idList(req.lossIds, &p, QStringLiteral("L"))));
    }
    QList<Pending> pending;
    if (!dm.run(q,
            QStringLiteral(
                "select F_ID, F_assetID, F_code, F_outcome, F_countAddress, F_countDept, F_countUser "
                "from t_stocktakeItem where F_stocktakeID = :Sid and isNull(F_applied,0) = 0 and (%1) "
                "order by F_ID")
                .arg(which.join(QStringLiteral(" or "))),
            p))
        return refusedWith(RecordSaveFailText());
    while (q.next())
        pending.append({SqlValue::toInt(q.value(0)), SqlValue::toInt(q.value(1)), SqlValue::text(q.value(2)),
            SqlValue::toInt(q.value(3)), SqlValue::text(q.value(4)), SqlValue::text(q.value(5)),
            SqlValue::text(q.value(6))});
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
        if (!saved.saved())
            return refusedWith(saved.message == RecordSaveFailText()
                    ? saved.message
                    : QStringLiteral("资产 %1：%2 没有处理任何盘点结果。").arg(row.code, saved.message));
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
    if (q.numRowsAffected() != 1)
        return QStringLiteral("台帐中还没有这个编号的资产，或者它已经登记过。");
    q.finish();
    if (!tx.commit())
        return RecordSaveFailText();
    return {};
}

} // namespace StocktakeApply
