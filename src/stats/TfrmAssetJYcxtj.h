#pragma once

#include "QueryListForm.h"

class CodeListCombo;
class QLineEdit;

// 固定资产借用查询统计列表: every lending of current assets, lent or returned, by lending and
// return dates, asset and borrower, with the total quantity. It only reads.
class TfrmAssetJYcxtj : public QueryListForm
{
    Q_OBJECT
public:
    explicit TfrmAssetJYcxtj(DataServices& dm, QWidget* parent = nullptr);

    static Settings listSettings();

    CheckedDateEdit* dtpfromDate1; // 归还日期
    CheckedDateEdit* dtptoDate1;
    QLineEdit* edtcode;
    QLineEdit* edtName;
    QLineEdit* edtspec;
    QLineEdit* edtGBcode;
    CodeListCombo* cbbUseState;
    CodeListCombo* cbbUser;
    QLineEdit* edtAddress;
    QLineEdit* edtJYname;
    CodeListCombo* cbbJYdept;

protected:
    RowQuery rowQuery() const override;
    void formShowing() override;
};
