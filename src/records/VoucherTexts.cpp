/*
 * Builds three trimmed voucher texts, all taken from the record or all from the grid's current
 * row.
 */
#include "VoucherTexts.h"

#include "DataGrid.h"
#include "SqlValue.h"

QHash<QString, QString> VoucherAssetTexts(
    const QString& code, const QString& name, const QString& spec, const DataGrid* assets)
{
    auto current = [assets](const char* field) {
        return assets && assets->rowCount() > 0
            ? SqlValue::text(assets->value(QLatin1String(field))).trimmed()
            : QString();
    };
    // The code decides for all three: a record with a code but no name prints an empty name, not
    // the grid's.
    const bool own = !code.trimmed().isEmpty();
    return {
        {QStringLiteral("memZCcode"), own ? code.trimmed() : current("F_code")},
        {QStringLiteral("memZCname"), own ? name.trimmed() : current("F_name")},
        {QStringLiteral("memSpec"), own ? spec.trimmed() : current("F_spec")},
    };
}
