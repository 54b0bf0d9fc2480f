#pragma once

#include "ReturnEditorBase.h"

// "资产借用归还档案" of the asset's borrowings page: the return of the page's current lending,
// summarised by the current asset.
class TfrmAssetGHedit1 : public ReturnEditorBase
{
    Q_OBJECT
public:
    // records: the borrowings page's list; assets: the register's asset list, on the asset.
    TfrmAssetGHedit1(DataServices& dm, DataGrid* records, DataGrid* assets, QWidget* parent = nullptr);

protected:
    void showSummary(const BorrowRecord& lending) override;

private:
    DataGrid* m_assets;
};
