#pragma once

#include "AssetRegisterService.h"
#include "RecordSaveResult.h"
#include "RowVersion.h"

// "当前资产已被其他操作员删除，无法保存。"
const QString& AttachedAssetGoneText();

// Writes one record attached to an asset, in a transaction of its own, refused when no asset with
// F_mainID = assetMainId is stored (any more), or it is disposed or outside the logged-in
// operator's departments (CheckRecordAsset). With edited.id 0 it inserts columns (column name to
// value, each bound) with that F_mainID: a record without its asset would show in no list. Otherwise it
// updates the columns of the edited row if that still holds the version it was read with. A
// database failure rolls back and answers RecordSaveFailText().
RecordSaveResult SaveAttachedRecord(DataServices& dm, AssetRegisterService::AttachedKind kind,
    const SqlParams& columns, const RowRef& edited, int assetMainId);
