#pragma once

#include <QHash>
#include <QString>

class DataGrid;

// The texts every voucher of the register's record pages starts with: the asset it is about. A
// record keeps its own copy of the asset's code, name and model (规格型号) once saved; a record still
// being entered has none yet, and the voucher then names the register's current asset.
QHash<QString, QString> VoucherAssetTexts(
    const QString& code, const QString& name, const QString& spec, const DataGrid* assets);
