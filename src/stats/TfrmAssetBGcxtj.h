#pragma once

#include "QueryListForm.h"

class CodeListCombo;
class QLineEdit;

// 固定资产变更查询统计列表: the change records of current assets by change date, asset and the
// values before or after the change, with the totals of original values and quantities. It only
// reads.
class TfrmAssetBGcxtj : public QueryListForm
{
    Q_OBJECT
public:
    explicit TfrmAssetBGcxtj(DataServices& dm, QWidget* parent = nullptr);

    static Settings listSettings();

    QLineEdit* edtcode;
    QLineEdit* edtName;
    QLineEdit* edtspec;
    QLineEdit* edtGBcode;
    CodeListCombo* cbbUseState;
    CodeListCombo* cbbUser;
    QLineEdit* edtAddress;
    CodeListCombo* cbbSTemp;

protected:
    RowQuery rowQuery() const override;
    void formShowing() override;
};
