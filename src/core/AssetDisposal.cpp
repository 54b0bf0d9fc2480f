/*
 * Marks assets as disposed and builds the query that lists them. The two meet in F_delFlag:
 * disposing sets it on a row that otherwise stays in t_assets, and the list selects the rows where
 * it is set. The mark is written under the row version in its own transaction, while the list only
 * assembles text and parameters and runs nothing.
 */
#include "AssetDisposal.h"

#include "AssetListQuery.h"
#include "CategoryTree.h"
#include "DataServices.h"
#include "DbTransaction.h"
#include "DeptRestriction.h"
#include "Dialect.h"
#include "HostServices.h"
#include "OperState.h"
#include "RecordSaveResult.h"

#include <QSqlQuery>

namespace AssetDisposal {

Outcome DisposeAsset(
    DataServices& dm, const RowRef& asset, const QDate& date, const QString& type, const QString& reason)
{
    DbTransaction tx(dm.database());
    QSqlQuery q(dm.database());
    // A transaction that did not begin is treated as Failed, so one switch handles every ending.
    const RowVersion::Outcome o = tx.ok()
        ? RowVersion::Update(dm, q, QStringLiteral("t_assets"), asset,
            QStringLiteral("F_delDate = :DelDate, F_delType = :DelType, F_delReason = :DelReason, "
                           "F_delFlag = :DelFlag"),
            {{QStringLiteral("DelDate"), date}, {QStringLiteral("DelType"), type.trimmed()},
                {QStringLiteral("DelReason"), reason}, {QStringLiteral("DelFlag"), true}})
        : RowVersion::Outcome::Failed;
    switch (o) {
    case RowVersion::Outcome::Changed:
        ShowMess(RowChangedText(), MessWarning);
        return Outcome::Changed;
    case RowVersion::Outcome::Gone:
        ShowMess(RowGoneText(), MessWarning);
        return Outcome::Gone;
    case RowVersion::Outcome::Failed:
        break;
    case RowVersion::Outcome::Done:
        if (tx.commit())
            return Outcome::Disposed;
        // A failed commit leaves the switch here and is reported like a failed update.
        break;
    }
    dm.reportFailure(RecordSaveFailText());
    return Outcome::Failed;
}

} // namespace AssetDisposal

SqlStatement BuildDisposedAssets(const DisposedAssetFilter& f, const OperState& oper, const Dialect& dialect)
{
    // The reverse of the "not disposed" test in BuildAssetList, so a row with a NULL flag appears
    // there and not here.
    SqlStatement s {QStringLiteral("select * from t_assets where (isNull(F_delFlag,0) <> 0)"), {}};
    // The parts below share one parameter map, so each needs a parameter name of its own.
    f.delDate.addTo(&s.sql, &s.params, QStringLiteral("F_delDate"), QStringLiteral("DelDate"));
    const SqlCondition restriction = DeptRestriction::Condition(oper);
    s.sql += restriction.sql;
    s.params.insert(restriction.params);

    const QString code = f.code.trimmed();
    if (!code.isEmpty())
        AddLikeCondition(&s.sql, &s.params, dialect, QStringLiteral("F_code"), QStringLiteral("DelCode"),
            QLatin1Char('%') + Dialect::escapeLike(code) + QLatin1Char('%'));
    const QString name = f.name.trimmed();
    if (!name.isEmpty())
        AddLikeCondition(&s.sql, &s.params, dialect, QStringLiteral("F_name"), QStringLiteral("DelName"),
            QLatin1Char('%') + Dialect::escapeLike(name) + QLatin1Char('%'));
    // Departments form a flat list: "the department and what lies below it" is the department
    // itself, and a sibling whose name merely begins with the same text is another one.
    const QString dept = f.dept.trimmed();
    // The test for empty matters: AddEqualsCondition given an empty value would select the assets
    // that have no department, instead of setting no condition.
    if (!dept.isEmpty())
        AddEqualsCondition(&s.sql, &s.params, QStringLiteral("F_useDept"), QStringLiteral("DelDept"), dept);
    const QString type = f.type.trimmed();
    if (!type.isEmpty()) {
        const SqlCondition c = CategorySubtreeCondition(
            dialect, QStringLiteral("F_type"), type, QStringLiteral("DelTypePath"));
        s.sql += c.sql;
        s.params.insert(c.params);
    }
    // F_ID settles the order among assets with equal or empty codes, so repeated runs list them
    // alike.
    s.sql += QStringLiteral(" order by ") + dialect.textOrder(QStringLiteral("F_code"))
        + QStringLiteral(", F_ID");
    return s;
}
