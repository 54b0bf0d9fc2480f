#pragma once

#include <QString>
#include <QVariant>

// The value of t_assets.F_codeKey for a code: its FoldKey, or NULL when the code is empty after
// trimming (any number of assets may go without a code). The column carries a unique index, so
// every writer of an asset's code stores this beside it; two workstations saving one code at the
// same moment then cannot both succeed.
QVariant AssetCodeKey(const QString& code);
