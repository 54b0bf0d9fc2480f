#pragma once

#include "StocktakeScan.h"

#include <QList>
#include <QString>
#include <QStringList>

class SheetTable;

// A count file from a handheld terminal or an RFID reader (.csv, .xlsx, .xls, read by the import's
// readers): a code per row and optionally the counting place, time and counter. With a heading
// row (资产编号/编号/编码/code, 盘点地点/地点/存放地点, 盘点时间/时间, 盘点人, 备注) the columns are
// found by their headings; without one the columns are code, place, time, counter in that order.
namespace StocktakeCountFile {

struct Refusal
{
    int row = 0; // in the sheet, from 1
    QString column;
    QString value;
    QString reason;
    // "行\t列\t值\t原因" as the import prints its refusals.
    QString line() const;
};

struct Outcome
{
    bool ok = false;
    QString message; // why nothing was counted, or the batch's summary
    QList<Refusal> refused; // while there is any, nothing is counted
    StocktakeScan::BatchResult batch;
};

// The counts a table holds, checked; refused gets every bad row (an empty or too long code, a code
// holding characters no code holds, as a file of the wrong encoding gives, a time that is no
// date). defaultPlace goes to the rows without a place.
QList<ScanInput> Read(const SheetTable& table, const QString& defaultPlace, QList<Refusal>* refused);

// Reads the file's first sheet and counts it into the stocktake in one transaction, or nothing at
// all when any row is refused or the stocktake is not open.
Outcome Run(DataServices& dm, const OperState& oper, int stocktakeId, const QString& path,
    const QString& defaultPlace = {});

} // namespace StocktakeCountFile
