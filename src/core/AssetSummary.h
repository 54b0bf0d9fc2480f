#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// The description of one asset card that the record editors show read-only beside their fields.
// value answers a t_assets column by name (the main window passes its grid's current row).
// The result starts with an empty line, then one "  label:value" line per item in a fixed
// order. The build date and the 入帐日期 appear only when their "yyyy-MM-dd" text is strictly
// later than "1901-08-14"; NULL values give empty text, so a NULL quantity shows only its unit.
QStringList AssetSummaryLines(const std::function<QVariant(const QString& field)>& value);
