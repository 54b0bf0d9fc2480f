/*
 * Tells what became of a record that dropped out of a reloaded list: one query by F_ID yields a
 * state, and the state picks the operator's message.
 */
#include "StoredRecord.h"

#include "DataServices.h"
#include "SqlValue.h"

#include <QSqlQuery>

StoredRecordState FindStoredRecord(DataServices& dm, const QString& table, int id)
{
    const bool asset = table.compare(QLatin1String("t_assets"), Qt::CaseInsensitive) == 0;
    QSqlQuery q(dm.database());
    q.setForwardOnly(true);
    // The table name becomes statement text because a name cannot be bound, while the id is bound.
    // The constant 0 stands in for the flag, so a row found in another table reads as Present.
    const QString sql = asset ? QStringLiteral("select F_delFlag from t_assets where F_ID = :RowId")
                              : QStringLiteral("select 0 from %1 where F_ID = :RowId").arg(table);
    if (!dm.run(q, sql, {{QStringLiteral("RowId"), id}}))
        return StoredRecordState::Unknown;
    // Reached only after the query ran, so a failed look-up is not mistaken for a deletion.
    if (!q.next())
        return StoredRecordState::Deleted;
    return SqlValue::toBool(q.value(0)) ? StoredRecordState::Disposed : StoredRecordState::Present;
}

QString RecordLeftListText(StoredRecordState state)
{
    const QString kept = QStringLiteral("本次输入仍保留在窗口中，未载入其他记录。");
    switch (state) {
    case StoredRecordState::Deleted:
        return QStringLiteral("该记录已被其他操作员删除，无法重新载入。") + kept;
    case StoredRecordState::Disposed:
        return QStringLiteral("该资产已被其他操作员报废，不在当前列表中，无法重新载入。") + kept;
    case StoredRecordState::Present:
    case StoredRecordState::Unknown:
        break;
    }
    return QStringLiteral("该记录已被其他操作员修改，不再属于当前列表，无法重新载入。") + kept;
}
