#pragma once

#include "DataServices.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct OperState;

// One code counted into a stocktake: what was scanned or typed, and where and by whom.
struct ScanInput
{
    QString code;
    QString address; // the counting place (盘点地点); empty: not compared
    QString dept; // the department counted; empty: not compared
    QString user; // the keeper met with the asset; empty: not compared
    QString note; // kept with a code the register does not hold
    QString counter; // who counted; empty: the operator
    QDateTime time; // when; invalid: now
};

// What a scan came to. The outcomes a row of the expected list keeps are the first five
// (Stocktake results read them as F_outcome 1..4; 0 is "not counted").
enum class ScanOutcome {
    Match = 1, // 相符
    WrongPlace = 2, // 位置不符
    WrongDept = 3, // 部门不符
    WrongKeeper = 4, // 保管人不符
    AlreadyCounted, // counted before (by whom, when): nothing written
    NotInStocktake, // in the register, outside the scope (or outside what the operator sees)
    Extra, // not in the register: kept as 盘盈 with place and note
    Refused, // nothing written: an empty or impossible code, a stocktake no longer open, no right
    Failed, // a database failure; nothing written
};

// Where a counted row lies, for its undo: the expected row or the extra code, as written.
struct ScanRef
{
    enum Table { None, Item, Extra };
    Table table = None;
    int id = 0;
    int version = 0;
};

struct ScanResult
{
    ScanOutcome outcome = ScanOutcome::Failed;
    QString message; // what the counting window shows large
    QString code; // as stored (the register's spelling), or as scanned
    QString name;
    QString expectedDept;
    QString expectedAddress;
    QString expectedUser;
    QString countedBy; // AlreadyCounted: who counted first
    QString countedAt; // AlreadyCounted: when ("yyyy-MM-dd hh:mm:ss")
    ScanRef ref; // the row written; None when nothing was

    // The scan was taken (a count of an expected asset or an extra code).
    bool counted() const { return ref.table != ScanRef::None; }
};

namespace StocktakeScan {

// The longest code that can be an asset code (t_assets.F_code).
constexpr int MaxCodeLength = 50;

// The prefix of a location label's text: a scanned text that begins with it names a counting
// place, never an asset.
QString PlacePrefix(); // "QXLOC:"
// The place a location label's text names (trimmed), false when text is no location label.
bool ParsePlaceLabel(const QString& text, QString* place);
// The text a location label carries for a place.
QString PlaceLabelText(const QString& place);

// The outcome's caption ("相符", "位置不符", …; "盘盈" for Extra, "盘亏" for a row not counted).
QString OutcomeCaption(int outcome);

// The one counting operation: looks the code up in the stocktake's expected list (by its folded
// code), decides the outcome against the counting place, department and keeper given, and writes
// the count, all in one transaction. A code counted before is answered with who counted it and
// when, and left as it is; two workstations scanning one code at once write it once and the
// second is told who was first. A code the register does not hold is kept as 盘盈. Refused,
// with nothing written: an empty or too long code, a stocktake deleted, finished or voided
// meanwhile, an operator without the right.
ScanResult Scan(DataServices& dm, const OperState& oper, int stocktakeId, const ScanInput& input);

// Takes back a scan this window made, if its row still holds what the scan wrote (nobody undid
// or applied it since) and the stocktake is still open. Empty on success, else the message.
QString Undo(DataServices& dm, const OperState& oper, int stocktakeId, const ScanRef& ref);

// A list of counts (a pasted list, a count file) written in one transaction: each as Scan
// decides it, or none at all when the stocktake is not open or the database fails. A line that
// is a location label sets the place of the lines after it.
struct BatchResult
{
    bool ok = false;
    QString message; // why nothing was written, or a summary of what was
    QList<ScanResult> results; // one per code, in order (location labels take none)
    int count(ScanOutcome o) const;
};
BatchResult ScanBatch(
    DataServices& dm, const OperState& oper, int stocktakeId, const QList<ScanInput>& inputs);

// The codes of a pasted list: one per line, or several on a line separated by tabs, commas,
// semicolons or blanks (as RFID readers and handheld terminals give them); empty ones dropped.
QStringList SplitPastedCodes(const QString& text);

// The summary line of a batch ("共 12 条：相符 8，位置不符 1，…").
QString BatchSummary(const BatchResult& r);

} // namespace StocktakeScan
