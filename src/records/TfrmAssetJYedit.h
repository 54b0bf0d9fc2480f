#pragma once

#include "BorrowEditorBase.h"

class QToolButton;

// "资产借用记录": a lending of the borrow list, its asset picked by code and shown read-only
// beside the lending's own fields.
class TfrmAssetJYedit : public BorrowEditorBase
{
    Q_OBJECT
public:
    // records: the borrow list the navigator moves through and the save reopens.
    TfrmAssetJYedit(DataServices& dm, DataGrid* records, QWidget* parent = nullptr);

    BorrowRecord record() const override;

    QLineEdit* edtZCcode;
    QToolButton* SpeedButton2;
    QLineEdit* edtZCname;
    QLineEdit* edtspec;
    QLineEdit* edtGBcode;
    QLineEdit* edtUseState;
    QLineEdit* edtPZmem;
    QLineEdit* edtUser;
    QLineEdit* edtUseDept;

public Q_SLOTS:
    // Picks the asset in the asset picker and shows its columns as they are stored.
    void SpeedButton2Click();

protected:
    void showRecord(const BorrowRecord& record) override;
    void clearFields() override;
    BorrowSaveOptions saveOptions() const override;
    QWidget* firstField() const override;
};
