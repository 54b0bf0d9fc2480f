/*
 * Return editor that ignores the lending handed to it and summarises from the asset list, with
 * empty values when that list is null.
 */
#include "TfrmAssetGHedit1.h"

#include "DataGrid.h"

TfrmAssetGHedit1::TfrmAssetGHedit1(DataServices& dm, DataGrid* records, DataGrid* assets, QWidget* parent)
    : ReturnEditorBase(dm, records, parent)
    , m_assets(assets)
{
    setObjectName(QStringLiteral("TfrmAssetGHedit1"));
}

void TfrmAssetGHedit1::showSummary(const BorrowRecord&)
{
    const DataGrid* assets = m_assets;
    showAssetSummary([assets](const QString& f) { return assets ? assets->value(f) : QVariant(); });
}
