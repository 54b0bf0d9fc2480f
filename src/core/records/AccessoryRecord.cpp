/*
 * Maps a stored t_setREC row to an AccessoryRecord, and an edited record back to bound columns;
 * SaveAttachedRecord then runs the transaction and chooses between insert and update.
 */
#include "AccessoryRecord.h"

#include "AttachedRecordSave.h"
#include "SqlValue.h"

AccessoryRecord LoadAccessoryRecord(const AssetFieldReader& value)
{
    auto text = [&](const char* field) { return SqlValue::text(value(QLatin1String(field))); };
    auto number = [&](const char* field) { return SqlValue::toDouble(value(QLatin1String(field))); };
    // The braces fill the members by position, so this order has to follow the declaration order
    // in AccessoryRecord.
    return {text("F_code"), text("F_name"), text("F_spec"), text("F_unit"), text("F_address"),
        number("F_price"), number("F_amount"), number("F_totalprice"), text("F_memo1")};
}

double AccessoryTotal(double price, double amount)
{
    return price * amount;
}

RecordSaveResult SaveAccessory(
    DataServices& dm, const AccessoryRecord& r, const RowRef& edited, int assetMainId)
{
    // The total goes in as the record holds it, not recomputed with AccessoryTotal, so a total
    // typed over survives the save.
    const SqlParams columns {
        {QStringLiteral("F_code"), r.code.trimmed()},
        {QStringLiteral("F_name"), r.name.trimmed()},
        {QStringLiteral("F_spec"), r.spec.trimmed()},
        {QStringLiteral("F_unit"), r.unit.trimmed()},
        {QStringLiteral("F_address"), r.address.trimmed()},
        {QStringLiteral("F_price"), r.price},
        {QStringLiteral("F_amount"), r.amount},
        {QStringLiteral("F_totalprice"), r.totalPrice},
        {QStringLiteral("F_memo1"), r.memo},
    };
    return SaveAttachedRecord(
        dm, AssetRegisterService::AttachedKind::Accessory, columns, edited, assetMainId);
}
