#pragma once

#include "RecordAssetCopy.h"

#include <QDate>

#include <optional>

// One lending of an asset (t_AssetJY) and its return, texts as typed: saving trims them.
struct BorrowRecord
{
    RecordAssetCopy asset;
    QString borrower; // F_JYname
    QString borrowDept; // F_JYdept
    QDate date; // F_JYdate
    QDate plannedReturn; // F_NHdate; null: none given
    double amount = 0;
    QString approver; // F_empname as loaded: only the approval command changes it
    QString memo; // F_memo1
    int flag = 0; // 0 lent, 1 returned
    QDate returnDate; // F_GHdate
    QString handler; // F_empname1
    QString returnMemo; // F_memo2

    bool approved() const { return !approver.trimmed().isEmpty(); }
    bool returned() const { return flag == 1; }
    bool operator==(const BorrowRecord&) const = default;
};

namespace BorrowField {
inline const QString Name = RecordAssetField::Name;
inline const QString Amount = QStringLiteral("F_amount");
inline const QString Handler = QStringLiteral("F_empname1");
inline const QString PlannedReturn = QStringLiteral("F_NHdate");
inline const QString ReturnDate = QStringLiteral("F_GHdate");
} // namespace BorrowField

// The stored value of "no planned return date" (1900, not 1901), and the first date that counts
// as one: anything earlier, or none, is shown as an empty cell and loads as no date.
QDate NoPlannedReturnDate();
QDate FirstPlannedReturnDate();
// The planned return date as shown: null when stored earlier than FirstPlannedReturnDate().
QDate ShownPlannedReturn(const QVariant& stored);

// A new lending of the day: no asset, planned return date none, quantity 0.
BorrowRecord NewBorrowRecord(const QDate& today);
// The record of a stored t_AssetJY row.
BorrowRecord LoadBorrowRecord(const AssetFieldReader& value);
// Lent, not returned, and its planned return date has passed.
bool IsOverdue(const BorrowRecord& record, const QDate& today);
// IsOverdue of a stored row, reading only F_flag and F_NHdate (the lists colour rows by it).
bool IsOverdueRow(const AssetFieldReader& value, const QDate& today);

// The return editor's mode for a lending's F_flag: 0 records the return of a lent one, 1 edits
// the return of a returned one, -1 (any other flag) opens nothing.
int ReturnEditorMode(const QVariant& flag);

// The return editors' summary of the lending: an empty line, then code, name, model (规格型号),
// state, configuration, keeper and department of the asset copy.
QStringList BorrowReturnSummaryLines(const BorrowRecord& record);

// "此借用已经经过批准，不能修改！" and "此借用已经经过批准，不能删除！"
const QString& BorrowApprovedText();
const QString& BorrowApprovedDeleteText();

struct BorrowSaveOptions
{
    AssetCopySaveOptions asset;
    // The list's editor refuses a blank asset name and a quantity not above 0; the asset page's
    // editor checks neither.
    bool checkNameAndAmount = true;
    // Refuse to change an approved record, as the list's "修改" does.
    bool refuseApproved = true;
    // Stop before lending more of the asset than is left (its F_amount less the lendings not
    // returned, this one left out), unless the operator agreed to go on when no more than
    // acceptedAvailable was left: the save then answers beyondAvailable with what is left now.
    // The figures are read inside the write transaction, so two workstations lending the last
    // piece at once cannot both pass.
    bool checkAvailable = false;
    std::optional<double> acceptedAvailable;
    // With checkAvailable, when given: what the asset's lendings not returned hold (this one left
    // out) when the lending goes beyond what is left, for the question to say it.
    double* lentOutBeyond = nullptr;
};

// Validates and writes a lending in one transaction, as SaveAssetCopyRecord does; a new row is
// lent (F_flag 0, F_OperFlag 1). The return columns are written only by SaveBorrowReturn. A
// planned return before the lending is refused naming both dates. With checkAvailable, a lending beyond what
// is left writes nothing and comes back refused without a message, *beyondAvailable set to what is left.
RecordSaveResult SaveBorrowRecord(DataServices& dm, const BorrowRecord& record, const RowRef& edited,
    const BorrowSaveOptions& options, std::optional<double>* beyondAvailable = nullptr);

// Records (or rewrites) the return of a lending: the date, the handler and the remarks trimmed,
// F_flag 1, if the row still holds the version it was loaded with. A blank handler is refused
// ("当前经手人名称不能为空！"), and so is a return dated before the lending (naming both dates) or
// one of an asset the logged-in operator may not save records for (CheckRecordAsset). Approval
// does not matter.
RecordSaveResult SaveBorrowReturn(DataServices& dm, const RowRef& row, const QDate& returnDate,
    const QString& handler, const QString& memo);

// How many of the asset (by F_mainID) are out: the quantities of its lendings not returned, the
// row except left out (0: none). False on a database failure (reported).
bool QuantityLentOut(DataServices& dm, int mainId, int except, double* lent);

// The question before a lending that puts out more than the asset has left: how many the asset
// has, how many its lendings not returned hold and how many this one asks for, each in the
// quantity pattern; never a negative "left" (lendings may already hold more than the asset has).
QString OverLendingQuestion(double owned, double lentOut, double asked, const QString& amountPattern);
