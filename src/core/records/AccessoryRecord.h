#pragma once

#include "AssetCard.h"
#include "RecordSaveResult.h"
#include "RowVersion.h"

// One accessory of an asset (t_setREC), texts as typed: saving trims all but the remark.
struct AccessoryRecord
{
    QString code;
    QString name;
    QString spec;
    QString unit;
    QString address; // place of origin
    double price = 0;
    double amount = 0;
    double totalPrice = 0; // price × quantity unless typed over
    QString memo;

    bool operator==(const AccessoryRecord&) const = default;
};

// The record of a stored t_setREC row.
AccessoryRecord LoadAccessoryRecord(const AssetFieldReader& value);

// What "应收金额" becomes when the price or the quantity changes.
double AccessoryTotal(double price, double amount);

// Writes the accessory: a new one for the asset with F_mainID assetMainId, or the edited row if
// it still holds the version read (see SaveAttachedRecord). No field is required.
RecordSaveResult SaveAccessory(
    DataServices& dm, const AccessoryRecord& record, const RowRef& edited, int assetMainId);
