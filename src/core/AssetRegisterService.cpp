#include "AssetRegisterService.h"

#include "DataServices.h"
#include "DbTransaction.h"
#include "HostServices.h"
#include "SqlValue.h"

#include <QSqlQuery>

namespace AssetRegisterService {

QString AttachedTable(AttachedKind kind)
{
    switch (kind) {
    case AttachedKind::Accessory:
        return QStringLiteral("t_SetREC");
    case AttachedKind::Picture:
        return QStringLiteral("t_ImageREC");
    case AttachedKind::Document:
        return QStringLiteral("t_FileREC");
    case AttachedKind::Change:
        return QStringLiteral("t_BGrec");
    case AttachedKind::Repair:
        return QStringLiteral("t_AssetXL");
    case AttachedKind::Borrowing:
        return QStringLiteral("t_AssetJY");
    }
    return {};
}

bool DeleteAsset(DataServices& dm, int id)
{
    return dm.DeleteById(QStringLiteral("t_Assets"), id);
}

bool DeleteAttachedRecord(DataServices& dm, AttachedKind kind, const QVariant& id)
{
    return dm.DeleteById(AttachedTable(kind), SqlValue::toInt(id));
}

BatchResult ChangeCategory(DataServices& dm, const QList<QVariant>& ids, const QString& categoryPath)
{
    BatchResult result;
    DbTransaction tx(dm.database());
    if (!tx.ok()) {
        ShowMess(DataServices::failText(), MessError);
        return result;
    }
    QSqlQuery q(dm.database());
    for (const QVariant& id : ids) {
        if (!dm.run(q, QStringLiteral("update t_Assets set F_type = :type where F_ID = :id"),
                {{QStringLiteral("type"), categoryPath}, {QStringLiteral("id"), id}})) {
            ShowMess(DataServices::failText(), MessError);
            return BatchResult {};
        }
        if (q.numRowsAffected() > 0)
            ++result.changed;
        else
            ++result.missing;
    }
    if (!tx.commit()) {
        ShowMess(DataServices::failText(), MessError);
        return BatchResult {};
    }
    result.ok = true;
    return result;
}

bool ClearImportRows(DataServices& dm)
{
    DbTransaction tx(dm.database());
    if (!tx.ok()) {
        ShowMess(DataServices::failText(), MessError);
        return false;
    }
    if (!dm.ExecSql(
            QStringLiteral("delete from t_Assets where isNull(F_code,'') = '' and isNull(F_name,'') = '' ")))
        return false;
    if (!dm.ExecSql(QStringLiteral(
            "update t_Assets set F_mainID = F_ID,F_delFlag = 0 where isNull(F_mainID,0) = 0 ")))
        return false;
    if (!tx.commit()) {
        ShowMess(DataServices::failText(), MessError);
        return false;
    }
    return true;
}

} // namespace AssetRegisterService
