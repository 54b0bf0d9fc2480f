#pragma once

#include "RepairEditorBase.h"

class QToolButton;

// "资产维修记录 - 新增/修改" of the repair list: a repair whose asset is picked by code; the asset's
// columns are shown, code and name editable.
class TfrmAssetWXedit : public RepairEditorBase
{
    Q_OBJECT
public:
    // records: the repair list the navigator moves through and the save reopens.
    TfrmAssetWXedit(DataServices& dm, DataGrid* records, QWidget* parent = nullptr);

    RepairRecord record() const override;

    QLineEdit* edtZCcode;
    QToolButton* SpeedButton2;
    QLineEdit* edtZCname;
    QLineEdit* edtspec;
    QLineEdit* edtGBcode;
    QLineEdit* edtPZmem;
    QLineEdit* edtUseState;
    QLineEdit* edtUser;
    QLineEdit* edtUseDept;

public Q_SLOTS:
    // Picks the asset in the asset picker and takes its columns.
    void SpeedButton2Click();

protected:
    void showRecord(const RepairRecord& record) override;
    RepairSaveOptions saveOptions() const override;
    QWidget* firstField() const override;
};
