#pragma once

#include "QueryListForm.h"

class CodeListCombo;
class QLineEdit;
class QToolButton;

// 固定资产维修统计列表: the repairs beside their assets' present code, name, category and keeper,
// by sending and repair dates, descriptions and asset, with the total cost. It only reads.
class TfrmAssetWXcxtj : public QueryListForm
{
    Q_OBJECT
public:
    explicit TfrmAssetWXcxtj(DataServices& dm, QWidget* parent = nullptr);

    static Settings listSettings();

    // The category picker: its path goes into edttype.
    void SpeedButton3Click();

    CheckedDateEdit* dtpfromDate1; // 维修日期
    CheckedDateEdit* dtptoDate1;
    QLineEdit* edtMemo1;
    QLineEdit* edtMemo2;
    QLineEdit* edtcode;
    QLineEdit* edtName;
    QLineEdit* edttype;
    QToolButton* SpeedButton3;
    QLineEdit* edtspec;
    QLineEdit* edtFactory;
    QLineEdit* edtGBcode;
    QLineEdit* Memo1;
    CodeListCombo* cbbUseState;
    CodeListCombo* cbbUser;
    QLineEdit* edtAddress;

protected:
    RowQuery rowQuery() const override;
    void formShowing() override;
};
