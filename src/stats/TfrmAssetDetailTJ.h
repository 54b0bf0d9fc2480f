#pragma once

#include "DetailStatsFilter.h"
#include "QueryListForm.h"

class CodeListCombo;
class QCheckBox;
class QDateEdit;
class QLineEdit;

// 固定资产明细统计列表: the assets that match many of their fields and two date ranges, each with
// its depreciation figures for a chosen month. Computed for this run alone; it only reads.
class TfrmAssetDetailTJ : public QueryListForm
{
    Q_OBJECT
public:
    explicit TfrmAssetDetailTJ(DataServices& dm, QWidget* parent = nullptr);

    static Settings listSettings();

    // The date ranges' pickers are usable only while their box is ticked.
    void CheckBox1Click();
    void CheckBox2Click();

    // The conditions as the fields stand.
    DetailStatsFilter filter() const;

    // "memoDate" is the build-date period with the word "出厂" while that range is ticked.
    QVariant reportVariable(const QString& name) const override;

    QLineEdit* edtcode;
    QLineEdit* edtName;
    QLineEdit* edtspec;
    QLineEdit* edtFactory;
    QLineEdit* edtGBcode;
    QLineEdit* edtMemo1;
    CodeListCombo* cbbUseState;
    CodeListCombo* cbbUser;
    QLineEdit* edtAddress;
    QDateEdit* dtpDate; // the depreciation month
    QCheckBox* CheckBox1; // 出厂日期
    CheckedDateEdit* dtpfromDate;
    CheckedDateEdit* dtptoDate;
    QCheckBox* CheckBox2; // 入帐日期
    CheckedDateEdit* dtpfromDate1;
    CheckedDateEdit* dtptoDate1;

protected:
    // The rows are computed (computeRows): there is no statement to open.
    RowQuery rowQuery() const override { return {}; }
    bool computeRows(std::unique_ptr<RowSource>* rows) override;
    void formShowing() override;

private:
    // A date range whose "自" is the tick box that switches it on.
    QCheckBox* tickedRange(const DateRange& range, const char* boxName);
};
