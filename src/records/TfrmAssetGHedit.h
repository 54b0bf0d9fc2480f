#pragma once

#include "ReturnEditorBase.h"

// "资产借用归还档案" of the borrow list: the return of the list's current lending, summarised by
// the asset columns the lending keeps.
class TfrmAssetGHedit : public ReturnEditorBase
{
    Q_OBJECT
public:
    TfrmAssetGHedit(DataServices& dm, DataGrid* records, QWidget* parent = nullptr);

protected:
    void showSummary(const BorrowRecord& lending) override;
};
