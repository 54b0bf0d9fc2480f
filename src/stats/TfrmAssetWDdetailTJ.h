#pragma once

#include "QueryListForm.h"

class CodeListCombo;
class QLineEdit;
class QToolButton;

// 固定资产附属文档统计列表: the documents beside their assets' present code, name, category and
// keeper, by document date, asset and document fields. It only reads.
class TfrmAssetWDdetailTJ : public QueryListForm
{
    Q_OBJECT
public:
    explicit TfrmAssetWDdetailTJ(DataServices& dm, QWidget* parent = nullptr);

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
    CodeListCombo* cbbFileType;
    QLineEdit* edtFileName;
    CodeListCombo* cbbEmpName;
    QLineEdit* edtAddress;
    QLineEdit* edtMemo1;

protected:
    RowQuery rowQuery() const override;
    void formShowing() override;
};
