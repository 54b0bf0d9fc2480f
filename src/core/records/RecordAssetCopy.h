#pragma once

#include "AssetCard.h"
#include "DataServices.h"
#include "RecordSaveResult.h"
#include "RowVersion.h"

#include <QSqlRecord>
#include <QString>

#include <functional>
#include <optional>

struct OperState;

// The asset columns a borrowing or a repair keeps a copy of, as they were when it was written.
struct RecordAssetCopy
{
    int mainId = -1; // the asset's F_mainID; -1 while none is picked
    QString code; // F_ZCcode
    QString name; // F_ZCname
    QString spec;
    QString gbCode;
    QString useState;
    QString user;
    QString useDept;
    QString config; // F_PZmem, the asset's F_memo1

    bool operator==(const RecordAssetCopy&) const = default;

    // The copy a stored borrowing or repair row holds.
    static RecordAssetCopy ofRecord(const AssetFieldReader& value);
    // The copy of an asset row (t_assets) as it is stored.
    static RecordAssetCopy ofAsset(const AssetFieldReader& value);
    // The record's columns of the copy, texts trimmed.
    SqlParams columns() const;
};

namespace RecordAssetField {
inline const QString Code = QStringLiteral("F_ZCcode");
inline const QString Name = QStringLiteral("F_ZCname");
} // namespace RecordAssetField

// The first asset stored with the code (exactly), as the picker of an editor takes it. False when
// there is none or it could not be read (reported).
bool TakeAssetCopyByCode(DataServices& dm, const QString& code, RecordAssetCopy* copy);

// How a record keeping an asset copy is saved: from a management list (the asset picked by
// code, its link checked) or from the asset's own page (the current asset, by its F_ID).
struct AssetCopySaveOptions
{
    int assetId = 0; // the asset by F_ID; 0: by the copy's link
    // A new record takes the asset's columns as stored at the moment of saving.
    bool snapshotAsset = false;
    // The message for a record whose asset was never picked (naming what it is for).
    QString noAssetText;
    // Whose department restriction the asset must satisfy; nullptr: the logged-in operator.
    const OperState* oper = nullptr;
    // A rule that depends on what is stored for the asset (read inside the write transaction,
    // the asset row locked, so no other workstation's write slips between the rule and the
    // write): a result refuses the save, nothing is written. Given the stored asset row.
    std::function<std::optional<RecordSaveResult>(const QSqlRecord& asset)> checkStored;
};

// Writes a record that keeps a copy of its asset (table: t_AssetJY, t_AssetXL) in one
// transaction: the asset is looked up inside it (its row locked until the commit, so the writes of
// records of one asset run one after the other on every engine), so one deleted meanwhile, disposed
// or outside the operator's departments refuses the save (CheckRecordAsset), and none picked
// refuses it before anything is written (such a record would show in no list). With edited.id
// 0 an insert of the copy and columns; else an update refused when the row no longer holds the version it was
// loaded with. A database failure rolls back: RecordSaveFailText().
RecordSaveResult SaveAssetCopyRecord(DataServices& dm, const QString& table, const RecordAssetCopy& copy,
    const SqlParams& columns, const RowRef& edited, const AssetCopySaveOptions& options);
