/*
 * Loads, judges and writes the lendings in t_AssetJY. SaveBorrowRecord checks what was typed,
 * builds the columns and hands them to SaveAssetCopyRecord, with a callback that compares the
 * quantity asked for with what is left of the stored asset. SaveBorrowReturn runs its own
 * transaction and sets F_flag to 1, which takes the lending out of both QuantityLentOut and
 * IsOverdue. A missing planned return date is stored as a fixed early date and turned back into a
 * null date on loading.
 */
#include "BorrowRecord.h"

#include "DbTransaction.h"
#include "HostServices.h"
#include "NumberFormat.h"
#include "OperState.h"
#include "RecordAssetCheck.h"
#include "SqlValue.h"

#include <QSqlRecord>

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTable = QStringLiteral("t_AssetJY");

} // namespace

// Has to stay earlier than FirstPlannedReturnDate(): SaveBorrowRecord stores this date for a null
// one, and ShownPlannedReturn drops it again because it lies a year below that limit.
QDate NoPlannedReturnDate()
{
    return QDate(1900, 8, 14);
}

QDate FirstPlannedReturnDate()
{
    return QDate(1901, 8, 14);
}

QDate ShownPlannedReturn(const QVariant& stored)
{
    const QDate d = SqlValue::toDate(stored);
    return d.isValid() && d >= FirstPlannedReturnDate() ? d : QDate();
}

BorrowRecord NewBorrowRecord(const QDate& today)
{
    BorrowRecord r;
    r.date = today;
    return r;
}

BorrowRecord LoadBorrowRecord(const AssetFieldReader& value)
{
    auto text = [&](const char* field) { return SqlValue::text(value(QLatin1String(field))); };
    BorrowRecord r;
    r.asset = RecordAssetCopy::ofRecord(value);
    r.borrower = text("F_JYname");
    r.borrowDept = text("F_JYdept");
    r.date = SqlValue::toDate(value(QStringLiteral("F_JYdate")));
    r.plannedReturn = ShownPlannedReturn(value(QStringLiteral("F_NHdate")));
    r.amount = SqlValue::toDouble(value(QStringLiteral("F_amount")));
    r.approver = text("F_empname");
    r.memo = text("F_memo1");
    r.flag = SqlValue::toInt(value(QStringLiteral("F_flag")));
    r.returnDate = SqlValue::toDate(value(QStringLiteral("F_GHdate")));
    r.handler = text("F_empname1");
    r.returnMemo = text("F_memo2");
    return r;
}

bool IsOverdue(const BorrowRecord& record, const QDate& today)
{
    // The due day itself is not overdue: a return planned for the 10th turns overdue on the 11th.
    return record.flag == 0 && record.plannedReturn.isValid() && record.plannedReturn < today;
}

bool IsOverdueRow(const AssetFieldReader& value, const QDate& today)
{
    BorrowRecord r;
    r.flag = SqlValue::toInt(value(QStringLiteral("F_flag")));
    r.plannedReturn = ShownPlannedReturn(value(QStringLiteral("F_NHdate")));
    return IsOverdue(r, today);
}

int ReturnEditorMode(const QVariant& flag)
{
    const int f = SqlValue::toInt(flag);
    return f == 0 || f == 1 ? f : -1;
}

QStringList BorrowReturnSummaryLines(const BorrowRecord& record)
{
    const RecordAssetCopy& a = record.asset;
    return {QString(), QStringLiteral("  资产编号:") + a.code, QStringLiteral("  资产名称:") + a.name,
        QStringLiteral("  规格型号:") + a.spec, QStringLiteral("  使用情况:") + a.useState,
        QStringLiteral("  详细配置:") + a.config, QStringLiteral("  保 管 员:") + a.user,
        QStringLiteral("  使用部门:") + a.useDept};
}

const QString& BorrowApprovedText()
{
    static const QString t = QStringLiteral("此借用已经经过批准，不能修改！");
    return t;
}

const QString& BorrowApprovedDeleteText()
{
    static const QString t = QStringLiteral("此借用已经经过批准，不能删除！");
    return t;
}

RecordSaveResult SaveBorrowRecord(DataServices& dm, const BorrowRecord& record, const RowRef& edited,
    const BorrowSaveOptions& options, std::optional<double>* beyondAvailable)
{
    // Cleared before the first check, so a value found here after the call comes from this save
    // and not from an earlier attempt.
    if (beyondAvailable)
        beyondAvailable->reset();
    if (options.checkNameAndAmount) {
        if (record.asset.name.trimmed().isEmpty())
            return RecordSaveResult::refused(BorrowField::Name, QStringLiteral("当前资产名称不能为空！"));
        // Written as a negated comparison so that NaN is refused along with 0 and negative
        // quantities.
        if (!(record.amount > 0))
            return RecordSaveResult::refused(
                BorrowField::Amount, QStringLiteral("当前借用数量不能为0，请输入要借用的数量！"));
    }
    // The asset page's editor lends 0 if told to, but never a negative quantity.
    if (record.amount < 0)
        return RecordSaveResult::refused(BorrowField::Amount, QStringLiteral("借用数量不能为负数！"));
    if (options.refuseApproved && edited.id > 0 && record.approved())
        return RecordSaveResult::refused({}, BorrowApprovedText(), MessError);
    // Equal dates pass, so an asset may be lent and due back on the same day; with either date
    // missing there is nothing to compare.
    if (record.plannedReturn.isValid() && record.date.isValid() && record.plannedReturn < record.date)
        return RecordSaveResult::refused(BorrowField::PlannedReturn,
            QStringLiteral("拟还日期 %1 早于借入日期 %2，请重新输入！")
                .arg(record.plannedReturn.toString(kDateFormat), record.date.toString(kDateFormat)));
    // The return columns are left out, so editing a lending does not disturb a return already
    // recorded. The approver is written back as the record holds it.
    SqlParams columns {
        {QStringLiteral("F_JYname"), record.borrower.trimmed()},
        {QStringLiteral("F_JYdept"), record.borrowDept.trimmed()},
        {QStringLiteral("F_JYdate"), record.date.toString(kDateFormat)},
        {QStringLiteral("F_NHdate"),
            (record.plannedReturn.isValid() ? record.plannedReturn : NoPlannedReturnDate())
                .toString(kDateFormat)},
        {QStringLiteral("F_amount"), record.amount},
        {QStringLiteral("F_empname"), record.approver.trimmed()},
        {QStringLiteral("F_memo1"), record.memo.trimmed()},
    };
    // Only a new row gets its flags here; an edited one keeps its F_flag, so a returned lending
    // stays returned.
    if (edited.id <= 0) {
        columns.insert(QStringLiteral("F_flag"), 0);
        columns.insert(QStringLiteral("F_OperFlag"), 1);
    }
    AssetCopySaveOptions asset = options.asset;
    if (asset.noAssetText.isEmpty())
        asset.noAssetText = QStringLiteral("请先点击资产编号右边的按钮，选择要借用的资产！");
    // A returned lending, or one of nothing, puts nothing out.
    if (options.checkAvailable && !record.returned() && record.amount > 0) {
        // The callback captures locals and parameters by reference, so it must run before this
        // method returns; it is handed over only in the call at the end. An empty optional lets
        // the save go on, a result stops it. Setting it replaces a checkStored that came in with
        // options.asset.
        asset.checkStored = [&](const QSqlRecord& stored) -> std::optional<RecordSaveResult> {
            const QVariant link = stored.value(QStringLiteral("F_mainID"));
            // An asset row with a null F_mainID is looked up among the lendings by its F_ID
            // instead.
            const int mainId = SqlValue::toInt(link.isNull() ? stored.value(QStringLiteral("F_ID")) : link);
            double lent = 0;
            // Leaving out the edited row keeps its old quantity from counting against itself. With
            // 10 owned, 4 lent elsewhere and this lending raised from 3 to 6, 6 are available and
            // the save passes; counting the old 3 would leave only 3.
            if (!QuantityLentOut(dm, mainId, edited.id, &lent))
                return RecordSaveResult::writeFailed();
            const double available = SqlValue::toDouble(stored.value(QStringLiteral("F_amount"))) - lent;
            if (record.amount <= available)
                return std::nullopt;
            // The consent holds while no less is left than the operator was told. If 5 are asked
            // for and the operator agreed at 2 left, the save passes at 2 or 3 left, but at 1 left
            // it stops again with the new figure.
            if (options.acceptedAvailable && available >= *options.acceptedAvailable)
                return std::nullopt;
            if (beyondAvailable)
                *beyondAvailable = available;
            if (options.lentOutBeyond)
                *options.lentOutBeyond = lent;
            // The empty message together with a filled beyondAvailable tells the caller to ask the
            // operator, not to show an error.
            return RecordSaveResult::refused(BorrowField::Amount, QString());
        };
    }
    return SaveAssetCopyRecord(dm, kTable, record.asset, columns, edited, asset);
}

RecordSaveResult SaveBorrowReturn(
    DataServices& dm, const RowRef& row, const QDate& returnDate, const QString& handler, const QString& memo)
{
    if (handler.trimmed().isEmpty())
        return RecordSaveResult::refused(BorrowField::Handler, QStringLiteral("当前经手人名称不能为空！"));
    QSqlDatabase db = dm.database();
    DbTransaction tx(db);
    if (!tx.ok()) {
        dm.transactionFailed(tx.beginError());
        return RecordSaveResult::writeFailed();
    }
    QSqlQuery q(db);
    int id = row.id;
    // The lending and its asset are read inside the transaction that writes the return.
    if (!dm.run(q, QStringLiteral("select F_mainID, F_JYdate from t_AssetJY where F_ID = :Row"),
            {{QStringLiteral("Row"), row.id}}))
        return RecordSaveResult::writeFailed();
    // No row means the lending was deleted after it was loaded.
    if (!q.next())
        return RecordSaveResult::goneMeanwhile();
    const int mainId = SqlValue::toInt(q.value(0));
    const QDate lent = SqlValue::toDate(q.value(1));
    // Both values are copied out first, because the same query object goes on to serve the asset
    // check and the update.
    q.finish();
    // A lending without a valid stored date skips this check; a return on the day of lending is
    // accepted.
    if (lent.isValid() && returnDate < lent)
        return RecordSaveResult::refused(BorrowField::ReturnDate,
            QStringLiteral("归还日期 %1 早于借入日期 %2，请重新输入！")
                .arg(returnDate.toString(kDateFormat), lent.toString(kDateFormat)));
    const RecordSaveResult asset = CheckRecordAsset(
        dm, q, RecordAssetKey::byMainId(mainId), CurOper(), BorrowField::ReturnDate, RecordAssetGoneText());
    if (!asset.saved())
        return asset;
    // The flag goes in the same update as the return details, so a lending is not marked returned
    // without them. Editing an existing return takes this path too and sets 1 again.
    const RecordSaveResult r = RowVersion::SaveResult(
        RowVersion::UpdateColumns(dm, q, kTable, row,
            {{QStringLiteral("F_GHdate"), returnDate.toString(kDateFormat)},
                {QStringLiteral("F_empname1"), handler.trimmed()},
                {QStringLiteral("F_memo2"), memo.trimmed()}, {QStringLiteral("F_flag"), 1}}),
        id);
    if (!r.saved())
        return r;
    if (!tx.commit())
        return RecordSaveResult::writeFailed();
    return r;
}

bool QuantityLentOut(DataServices& dm, int mainId, int except, double* lent)
{
    QSqlQuery q(dm.database());
    // A null F_flag counts as not returned. A sum over no rows still yields one row, holding null,
    // so a failed next() is treated as an error and not as nothing lent; *lent is written only on
    // success.
    if (!dm.OpenQuery(QStringLiteral("select sum(F_amount) from t_AssetJY where F_mainID = :MainId "
                                     "and isNull(F_flag,0) = 0 and F_ID <> :Except"),
            q, {{QStringLiteral("MainId"), mainId}, {QStringLiteral("Except"), except}})
        || !q.next())
        return false;
    *lent = SqlValue::toDouble(q.value(0));
    return true;
}

QString OverLendingQuestion(double owned, double lentOut, double asked, const QString& amountPattern)
{
    const NumberFormat n(amountPattern);
    // The three values go into one arg() call, which replaces the markers in a single pass and so
    // does not search text already inserted.
    return QStringLiteral(
        "该资产共有 %1，未归还的借用已有 %2，本次借用 %3，超过了尚可借用的数量，确定要继续保存吗？")
        .arg(n.format(owned), n.format(lentOut), n.format(asked));
}
