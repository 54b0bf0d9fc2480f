#pragma once

#include "QueryListForm.h"

class CodeListCombo;
class QLineEdit;
class QToolButton;

// 固定资产附属配件统计列表: the accessories beside their assets' present code, name, category and
// keeper, by asset and accessory fields, with the total quantity and amount. It only reads.
class TfrmAssetPJdetailTJ : public QueryListForm
{
    Q_OBJECT
public:
    explicit TfrmAssetPJdetailTJ(DataServices& dm, QWidget* parent = nullptr);

    static Settings listSettings();

    // The category picker: its path goes into edttype.
    void SpeedButton3Click();

    QLineEdit* edtcode;
    QLineEdit* edtName;
    QLineEdit* edttype;
    QToolButton* SpeedButton3;
    QLineEdit* edtspec;
    QLineEdit* edtGBcode;
    CodeListCombo* cbbUseState;
    CodeListCombo* cbbUser;
    QLineEdit* edtPcode;
    QLineEdit* edtPname;
    QLineEdit* edtPspec;
    QLineEdit* edtPaddress;

protected:
    RowQuery rowQuery() const override;
    void formShowing() override;
};
