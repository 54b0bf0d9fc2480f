#include "RecordAssetCheck.h"

#include "DeptRestriction.h"
#include "HostServices.h"
#include "OperState.h"
#include "SqlValue.h"

RecordAssetKey RecordAssetKey::byId(int assetId)
{
    return {QStringLiteral("F_ID = :RecAsset"), {{QStringLiteral("RecAsset"), assetId}}};
}

RecordAssetKey RecordAssetKey::byMainId(int mainId)
{
    return {QStringLiteral("F_mainID = :RecAsset"), {{QStringLiteral("RecAsset"), mainId}}};
}

const QString& RecordAssetGoneText()
{
    static const QString t = QStringLiteral("所选资产已被其他操作员删除，请重新选择资产！");
    return t;
}

const OperState& SavingOperator(const OperState* given)
{
    return given ? *given : CurOper();
}

RecordSaveResult CheckRecordAsset(DataServices& dm, QSqlQuery& q, const RecordAssetKey& key,
    const OperState& oper, const QString& field, const QString& goneText, QSqlRecord* asset)
{
    // The restriction is the same condition every asset list adds, evaluated on this one row, so
    // a record can be saved for exactly the assets the operator is shown. The row stays locked
    // until the caller's transaction ends: the writes of records of one asset run one after the
    // other, and the asset cannot change between this check and the write.
    const SqlCondition dept = DeptRestriction::Condition(oper);
    SqlParams params = key.params;
    params.insert(dept.params);
    if (!dm.run(q,
            QStringLiteral("select t_assets.*, case when isNull(F_delFlag,0) <> 0 then 1 else 0 end as "
                           "qx_disposed, case when 1 = 1%1 then 1 else 0 end as qx_visible from t_assets "
                           "where %2 order by F_ID%3")
                .arg(dept.sql, key.where, dm.dialect().lockRows()),
            params))
        return RecordSaveResult::writeFailed();
    if (!q.next())
        return RecordSaveResult::refused(field, goneText, MessWarning);
    const QSqlRecord row = q.record();
    q.finish();
    const QString code = SqlValue::text(row.value(QStringLiteral("F_code"))).trimmed();
    if (SqlValue::toInt(row.value(QStringLiteral("qx_disposed"))) != 0)
        return RecordSaveResult::refused(
            field, QStringLiteral("资产“%1”已经报废，不能再为它保存记录！").arg(code), MessWarning);
    if (SqlValue::toInt(row.value(QStringLiteral("qx_visible"))) == 0)
        return RecordSaveResult::refused(field,
            QStringLiteral("资产“%1”不在您可以管理的部门之内，不能为它保存记录！").arg(code), MessWarning);
    if (asset)
        *asset = row;
    return RecordSaveResult::done(SqlValue::toInt(row.value(QStringLiteral("F_ID"))));
}
