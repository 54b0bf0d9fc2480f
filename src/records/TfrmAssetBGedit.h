#pragma once

#include "ChangeEditorBase.h"

#include <functional>

class QToolButton;

// "资产变更记录 - 编辑": a change record of the change list, its asset picked by code, the values
// before the change shown and editable beside the values after it.
class TfrmAssetBGedit : public ChangeEditorBase
{
    Q_OBJECT
public:
    // records: the change list the navigator moves through and the save reopens.
    TfrmAssetBGedit(DataServices& dm, DataGrid* records, QWidget* parent = nullptr);

    // Run after a save that changed the register ("将变更应用到资产台帐中"), to show it.
    void setAssetsChanged(std::function<void()> assetsChanged) { m_assetsChanged = std::move(assetsChanged); }

    ChangeRecord record() const override;

    QLineEdit* edtZCcode;
    QToolButton* SpeedButton2;
    QLineEdit* edtZCname;
    QLineEdit* edtspec;
    QLineEdit* edtGBcode;
    CodeListCombo* cbbUseState;
    CodeListCombo* cbbUser;
    CodeListCombo* cbbUseDept;
    QLineEdit* edtAddress;
    NumberEdit* ceOriginValue;
    NumberEdit* rceAmount;

public Q_SLOTS:
    // Picks the asset in the asset picker and takes its values as the values before the change.
    void SpeedButton2Click();

protected:
    void showRecord(const ChangeRecord& record) override;
    void clearFields() override;
    ChangeSaveOptions saveOptions() const override;
    void recordSaved(const RecordSaveResult& result) override;
    QWidget* firstField() const override;

private:
    std::function<void()> m_assetsChanged;
};
