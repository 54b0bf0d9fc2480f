#pragma once

#include "DataServices.h"
#include "RecordSaveResult.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>

struct OperState;

// Which asset a record is saved for: a condition on t_assets with its parameters.
struct RecordAssetKey
{
    QString where; // "F_ID = :…" or "F_mainID = :…"
    SqlParams params;

    static RecordAssetKey byId(int assetId);
    static RecordAssetKey byMainId(int mainId);
};

// "所选资产已被其他操作员删除，请重新选择资产！"
const QString& RecordAssetGoneText();

// The one check every record save of an asset runs inside its own transaction, before it writes:
// reads the asset by key with q (locking its row until the transaction ends) and refuses the save when there
// is none (goneText, a warning, on field), when it is disposed, or when it lies outside the operator's
// department restriction (each message names the asset's code). The typed code of an asset the operator
// cannot see thus never reaches a write, whatever path the editor took. Passed: done(the asset's F_ID) with
// the asset's row in *asset when given. A database failure answers writeFailed().
RecordSaveResult CheckRecordAsset(DataServices& dm, QSqlQuery& q, const RecordAssetKey& key,
    const OperState& oper, const QString& field, const QString& goneText, QSqlRecord* asset = nullptr);

// The operator whose restriction a save applies: the one given, else the logged-in one.
const OperState& SavingOperator(const OperState* given);
