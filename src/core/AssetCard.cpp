/*
 * Carries one t_assets row between its stored form and an AssetCard, and saves new or edited
 * cards. Loading turns columns into plain values and keeps the empty-date placeholder behind
 * CardDate; saving goes the other way through one parameter map that feeds both the update and the
 * insert. A save first applies the rules that need no database, then opens a transaction in which
 * the row version, the code and the category are checked, in that order, before the write. Each
 * refusal or failure returns before the commit, so a card is stored whole or not at all.
 */
#include "AssetCard.h"

#include "AssetCodeKey.h"
#include "CategoryTree.h"
#include "DateText.h"
#include "DbError.h"
#include "DbTransaction.h"
#include "HostServices.h"
#include "RecordInsert.h"
#include "RowVersion.h"
#include "SqlValue.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// A stored date that sorts before the display threshold stands for "none".
bool storedDateGiven(const QVariant& stored)
{
    // Text order is date order for "yyyy-MM-dd": "1900-08-14" sorts before the threshold and means
    // none, while "1901-08-14" itself already counts as given.
    return DateText::Text(stored) >= DateText::DisplayThreshold();
}

QString zfColumn(int i)
{
    return QStringLiteral("F_ZF%1").arg(i + 1);
}
QString szColumn(int i)
{
    return QStringLiteral("F_SZ%1").arg(i + 1);
}
QString rqColumn(int i)
{
    return QStringLiteral("F_RQ%1").arg(i + 1);
}

// The columns the card writes, each bound under its own name without the "F_".
SqlParams cardParams(const AssetCard& c, const QString& operName)
{
    // SaveAssetCard makes the column names by putting "F_" before these keys, so each key has to
    // be its column's name without that prefix. A key added here is written by the insert and the
    // update alike.
    SqlParams p;
    p[QStringLiteral("Code")] = c.code.trimmed();
    // Worked out again on each save, so the stored key follows a changed code and becomes NULL
    // when the code is cleared.
    p[QStringLiteral("codeKey")] = AssetCodeKey(c.code);
    p[QStringLiteral("Name")] = c.name.trimmed();
    p[QStringLiteral("GBcode")] = c.gbCode.trimmed();
    p[QStringLiteral("spec")] = c.spec.trimmed();
    p[QStringLiteral("type")] = c.type.trimmed();
    p[QStringLiteral("buildDate")] = c.buildDate.storedText();
    p[QStringLiteral("memo1")] = c.memo1.trimmed();
    p[QStringLiteral("factory")] = c.factory.trimmed();
    p[QStringLiteral("address")] = c.address.trimmed();
    p[QStringLiteral("user")] = c.user.trimmed();
    p[QStringLiteral("useDept")] = c.useDept.trimmed();
    p[QStringLiteral("useState")] = c.useState.trimmed();
    p[QStringLiteral("amount")] = c.amount;
    p[QStringLiteral("price")] = c.price;
    p[QStringLiteral("unit")] = c.unit.trimmed();
    p[QStringLiteral("OriginValue")] = c.originValue;
    p[QStringLiteral("rate")] = c.rate;
    p[QStringLiteral("endValue")] = c.endValue;
    p[QStringLiteral("addType")] = c.addType.trimmed();
    p[QStringLiteral("begDate")] = c.begDate.toString(kDateFormat);
    p[QStringLiteral("method")] = c.method.trimmed();
    p[QStringLiteral("useYears")] = c.useYears;
    // Stored with its outer blanks, unlike memo1; the zf texts below are not trimmed either.
    p[QStringLiteral("memo2")] = c.memo2;
    // Only the flag is written: the disposal date, kind and reason that DisposeAsset stored are
    // not in this map, so unticking the flag leaves them in the row.
    p[QStringLiteral("delFlag")] = c.delFlag;
    // For i = 0 the column is "F_ZF1" and mid(2) leaves the key "ZF1".
    for (int i = 0; i < 6; ++i)
        p[zfColumn(i).mid(2)] = c.zf[i];
    for (int i = 0; i < 3; ++i) {
        p[szColumn(i).mid(2)] = c.sz[i];
        p[rqColumn(i).mid(2)] = c.rq[i].storedText();
    }
    p[QStringLiteral("empName")] = operName;
    return p;
}

AssetSaveResult writeFailure()
{
    return RecordSaveResult::writeFailed();
}

AssetSaveResult duplicateCode()
{
    return RecordSaveResult::refused(AssetCardField::Code, QStringLiteral("资产编号重复，请重新输入！"));
}

// Steps that refuse the card before anything is written.
AssetSaveResult check(const AssetCard& card)
{
    // The first broken rule ends the check, so a card with a blank name and zero years is refused
    // for its name alone.
    if (card.name.trimmed().isEmpty())
        return RecordSaveResult::refused(AssetCardField::Name, QStringLiteral("当前资产名称不能为空！"));
    if (card.useYears == 0)
        return RecordSaveResult::refused(AssetCardField::UseYears,
            QStringLiteral("当前折旧年限不能为零，") + QLatin1Char('\n') + QStringLiteral("请补充完整！"));
    // A result with an empty message is what SaveAssetCard takes as passed.
    return {};
}

// Whether another asset holds the code, inside the save's transaction. The unique index on the
// key decides in the end; this lookup gives the same answer first on the usual path and covers
// rows an older writer stored without a key. A failed lookup counts as "not found": the index
// still refuses a repeated code.
bool codeTaken(DataServices& dm, const AssetCard& card, int editId)
{
    const QVariant key = AssetCodeKey(card.code);
    // Without a code there is nothing to repeat, and several assets may have none.
    if (key.isNull())
        return false;
    QString sql = QStringLiteral("select F_ID from t_assets where (F_codeKey = :Key "
                                 "or (F_codeKey is null and F_Code = :Code))");
    SqlParams params {{QStringLiteral("Key"), key}, {QStringLiteral("Code"), card.code.trimmed()}};
    // The edited asset is left out, or saving it with its code unchanged would find its own row
    // and be refused. A new card has id 0 and is compared with every asset.
    if (editId > 0) {
        sql += QStringLiteral(" and F_ID <> :ID");
        params[QStringLiteral("ID")] = editId;
    }
    return dm.QueryInt(sql + QStringLiteral(" order by F_ID"), params) > 0;
}

// A write the database refused: a repeated code (another workstation saved it first) is the
// duplicate-code refusal, anything else a write failure.
AssetSaveResult refusedWrite(const QSqlError& error)
{
    return IsUniqueViolation(error) ? duplicateCode() : writeFailure();
}

} // namespace

CardDate CardDate::none(const QDate& today)
{
    return CardDate {today, false};
}

CardDate CardDate::fromStored(const QVariant& stored, const QDate& today)
{
    const QDate d = SqlValue::toDate(stored);
    // The text test alone is not enough: a value may sort after the threshold and still not
    // convert to a date.
    if (!storedDateGiven(stored) || !d.isValid())
        return none(today);
    return CardDate {d, true};
}

QString CardDate::storedText() const
{
    // The date of a CardDate not given is only for show. Loaded from "1900-08-14" it shows today,
    // yet it is written back as "1900-08-14".
    return given && date.isValid() ? date.toString(kDateFormat) : DateText::EmptyDate().toString(kDateFormat);
}

AssetCard NewAssetCard(const QDate& today, const QString& useDept)
{
    AssetCard c;
    c.useDept = useDept;
    c.buildDate = CardDate::none(today);
    c.begDate = today;
    // A default CardDate holds a null date, so each one is set to show today.
    for (CardDate& d : c.rq)
        d = CardDate::none(today);
    return c;
}

AssetCard LoadAssetCard(const AssetFieldReader& value, const QDate& today)
{
    auto text = [&value](const char* field) { return SqlValue::text(value(QLatin1String(field))); };
    auto number = [&value](const QString& field) { return SqlValue::toDouble(value(field)); };
    AssetCard c;
    c.code = text("F_Code");
    c.name = text("F_Name");
    c.gbCode = text("F_GBcode");
    c.spec = text("F_spec");
    c.type = text("F_type");
    c.buildDate = CardDate::fromStored(value(QStringLiteral("F_buildDate")), today);
    c.memo1 = text("F_memo1");
    c.factory = text("F_factory");
    c.address = text("F_address");
    c.user = text("F_user");
    c.useDept = text("F_useDept");
    c.useState = text("F_useState");
    c.amount = number(QStringLiteral("F_amount"));
    c.price = number(QStringLiteral("F_price"));
    c.unit = text("F_unit");
    c.originValue = number(QStringLiteral("F_OriginValue"));
    c.rate = SqlValue::toInt(value(QStringLiteral("F_rate")));
    c.endValue = number(QStringLiteral("F_endValue"));
    c.addType = text("F_addType");
    const QVariant beg = value(QStringLiteral("F_begDate"));
    const QDate begDate = SqlValue::toDate(beg);
    // begDate has no "given" flag, so a missing date becomes today for good: the next save writes
    // today, where a CardDate would write the placeholder again.
    c.begDate = storedDateGiven(beg) && begDate.isValid() ? begDate : today;
    c.method = text("F_method");
    c.useYears = SqlValue::toInt(value(QStringLiteral("F_useYears")));
    c.memo2 = text("F_memo2");
    c.delFlag = SqlValue::toBool(value(QStringLiteral("F_delFlag")));
    for (int i = 0; i < 6; ++i)
        c.zf[i] = SqlValue::text(value(zfColumn(i)));
    for (int i = 0; i < 3; ++i) {
        c.sz[i] = number(szColumn(i));
        c.rq[i] = CardDate::fromStored(value(rqColumn(i)), today);
    }
    return c;
}

AssetCard LoadAssetCard(const QSqlRecord& record, const QDate& today)
{
    return LoadAssetCard([&record](const QString& field) { return record.value(field); }, today);
}

double AssetOriginalValue(double price, double amount)
{
    return price * amount;
}

double AssetResidualValue(double originValue, double ratePercent)
{
    // An original value of 10000 at a rate of 5 gives 500; nothing is rounded.
    return originValue * ratePercent / 100;
}

const QString& AssetSaveFailText()
{
    return RecordSaveFailText();
}

AssetSaveResult SaveAssetCard(DataServices& dm, const AssetCard& card, const RowRef& edited,
    const QString& operName, const QDate& today)
{
    AssetSaveResult r = check(card);
    if (!r.message.isEmpty())
        return r;

    SqlParams params = cardParams(card, operName);
    QSqlDatabase db = dm.database();
    // The code, the category and the row version are checked inside the transaction that
    // writes, so another workstation cannot change them between the check and the write.
    DbTransaction tx(db);
    if (!tx.ok()) {
        dm.transactionFailed(tx.beginError());
        return writeFailure();
    }
    QSqlQuery q(db);
    QString storedType;
    if (edited.id > 0) {
        // A card loaded before another save sees that first, before any check of what it holds.
        if (!dm.run(q, QStringLiteral("select F_rowver, F_type from t_assets where F_ID = :ID"),
                {{QStringLiteral("ID"), edited.id}}))
            return writeFailure();
        if (!q.next())
            return RecordSaveResult::goneMeanwhile();
        // The version read here gives an early, exact answer; RowVersion::Update below is handed
        // the same RowRef and has its own Changed and Gone outcomes.
        if (SqlValue::toInt(q.value(0)) != edited.version)
            return RecordSaveResult::changedMeanwhile();
        storedType = SqlValue::text(q.value(1));
        // Releases the select before q is used again for the write.
        q.finish();
    }
    if (codeTaken(dm, card, edited.id))
        return duplicateCode();
    // The trimmed path from the map, so the text checked is the very text written.
    const QString type = params.value(QStringLiteral("type")).toString();
    switch (CategoryTree(dm).CheckStoredPath(type)) {
    case CategoryTree::PathCheck::Stored:
        break;
    case CategoryTree::PathCheck::Failed:
        return writeFailure();
    case CategoryTree::PathCheck::Missing:
        // An asset may keep the category it already has, though no node carries it any more
        // (a category deleted earlier leaves its assets' paths as they were).
        if (edited.id <= 0 || storedType != type)
            return RecordSaveResult::refused(
                AssetCardField::Type, CategoryTree::missingPathText().arg(type), MessWarning);
        break;
    }
    int id = 0;
    if (edited.id > 0) {
        QStringList sets;
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            sets << QStringLiteral("F_%1 = :%1").arg(it.key());
        // Each key yields one assignment, such as "F_Name = :Name", and the same map supplies its
        // value.
        const RowVersion::Outcome o = RowVersion::Update(
            dm, q, QStringLiteral("t_assets"), edited, sets.join(QStringLiteral(", ")), params);
        // The error has to be read before dm runs another statement, since it tells a repeated
        // code from other failures.
        if (o == RowVersion::Outcome::Failed)
            return refusedWrite(dm.lastDbError());
        const RecordSaveResult r = RowVersion::SaveResult(o, edited.id);
        if (!r.saved())
            return r;
        id = edited.id;
    } else {
        // Added for a new card only; an update leaves F_editDate alone.
        params[QStringLiteral("editDate")] = today.toString(kDateFormat);
        SqlParams columns;
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            columns.insert(QStringLiteral("F_") + it.key(), it.value());
        id = InsertRecord(dm, q, QStringLiteral("t_assets"), columns);
        if (id <= 0)
            return refusedWrite(dm.lastDbError());
        // F_mainID repeats the row's own F_ID, which is known only after the insert, hence a
        // second statement in the same transaction.
        if (!dm.run(q, QStringLiteral("update t_assets set F_mainID = :MainID where F_ID = :ID"),
                {{QStringLiteral("MainID"), id}, {QStringLiteral("ID"), id}})
            || q.numRowsAffected() != 1)
            return writeFailure();
    }
    q.finish();
    // A commit can fail too; its error comes from tx, not dm, and gets the same sorting into
    // repeated code or write failure.
    if (!tx.commit())
        return refusedWrite(tx.commitError());
    return RecordSaveResult::done(id);
}
