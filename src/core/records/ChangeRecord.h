#pragma once

#include "AssetCard.h"
#include "DataServices.h"
#include "RecordSaveResult.h"
#include "RowVersion.h"

#include <QDate>
#include <QString>

struct OperState;

// What a change record keeps of an asset, once as it was and once as it became.
struct ChangeValues
{
    QString useState;
    QString user;
    QString useDept;
    QString address;
    double originValue = 0;
    double amount = 0;

    bool operator==(const ChangeValues&) const = default;
};

// One change of an asset (t_BGrec), texts as typed: saving trims them.
struct ChangeRecord
{
    int mainId = -1; // the asset's F_mainID; -1 while no asset is picked
    QString code;
    QString name;
    QString spec;
    QString gbCode;
    QDate date;
    QString reason; // F_BGmem
    ChangeValues before;
    ChangeValues after; // blank texts and values of 0 leave the asset's own as they are
    QString otherChanges; // F_QTmem
    QString applicant; // F_STemp
    QString approver; // F_PZemp as loaded: only the approval command changes it
    QString memo; // F_Memo1

    bool approved() const { return !approver.trimmed().isEmpty(); }
    bool operator==(const ChangeRecord&) const = default;
};

namespace ChangeRecordField {
inline const QString Code = QStringLiteral("F_ZCcode");
inline const QString Name = QStringLiteral("F_ZCname");
} // namespace ChangeRecordField

// A new record of the day: no asset, everything else empty.
ChangeRecord NewChangeRecord(const QDate& today);
// The record of a stored t_BGrec row.
ChangeRecord LoadChangeRecord(const AssetFieldReader& value);
// Takes an asset row's link, code, name, model (规格型号) and present values as the record's
// asset and before-values (the national-standard code stays as it is).
void TakeAssetValues(ChangeRecord* record, const AssetFieldReader& asset);

// Takes the first asset stored with the code (exactly) as the record's asset, as
// TakeAssetValues does. False when there is none or it could not be read (reported).
bool TakeAssetByCode(DataServices& dm, const QString& code, ChangeRecord* record);

// The assignments that carry a change's after-values into the asset: the state, keeper,
// department and location when not blank after trimming, the original value and quantity when
// above 0; empty when nothing qualifies. The unit price and residual value are never touched.
struct ChangeApplication
{
    QStringList sets; // "F_useState = :BGuseState", …
    SqlParams params;
};
ChangeApplication ChangeToApply(const ChangeValues& after);

// How a record is saved: from the change list (the asset picked by code, its link checked) or
// from the asset's own changes page (the asset is the current one, its identity given).
struct ChangeSaveOptions
{
    // The asset the record belongs to by F_ID (the changes page); 0: by the record's link.
    int assetId = 0;
    // A new record takes the asset's identity and values as stored at the moment of saving
    // (the changes page, which shows no before-values).
    bool snapshotAsset = false;
    // Refuse a blank asset name ("当前资产名称不能为空！").
    bool checkName = true;
    // Refuse to change an approved record, as the list's "修改" does.
    bool refuseApproved = true;
    // Carry the after-values into the asset in the same transaction.
    bool applyToRegister = false;
    // Whose department restriction the asset must satisfy; nullptr: the logged-in operator.
    const OperState* oper = nullptr;
};

// "此变更已经经过批准，不能修改！"
const QString& ChangeApprovedText();

// Validates and writes a change record in one transaction: with edited.id 0 an insert, else an
// update of every column refused when the row no longer holds the version it was loaded with.
// A record must belong to a stored asset: none picked, or one deleted meanwhile, is refused
// (such a record would show in no list), and so is one disposed or outside the operator's
// departments (CheckRecordAsset). With applyToRegister the asset takes the after-values
// in the same transaction (its row version advances); an asset gone meanwhile refuses the whole
// save. A database failure rolls everything back: RecordSaveFailText(), no field.
RecordSaveResult SaveChangeRecord(
    DataServices& dm, const ChangeRecord& record, const RowRef& edited, const ChangeSaveOptions& options);
// SaveChangeRecord without its own transaction and without the checks of what was typed, for a
// service that writes many records and its own rows in one transaction (a stocktake's results).
// Belongs inside the caller's transaction, which the caller rolls back on any refusal.
RecordSaveResult SaveChangeRecordIn(DataServices& dm, QSqlQuery& query, const ChangeRecord& record,
    const RowRef& edited, const ChangeSaveOptions& options);
