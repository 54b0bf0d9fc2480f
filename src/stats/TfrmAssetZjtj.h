#pragma once

#include "QueryListForm.h"

class QDateEdit;
class QLineEdit;
class QToolButton;

// 固定资产折旧统计: each depreciated asset's charge of a chosen month, its accumulated
// depreciation and net value, with the column totals. Computed for this run alone; it only reads.
class TfrmAssetZjtj : public QueryListForm
{
    Q_OBJECT
public:
    explicit TfrmAssetZjtj(DataServices& dm, QWidget* parent = nullptr);

    static Settings listSettings();

    // The category picker: its path goes into edttype.
    void SpeedButton3Click();

    // "memoDate" is the chosen month as "yyyy年MM月".
    QVariant reportVariable(const QString& name) const override;

    QDateEdit* dtpDate; // the month; its day is the 28th
    QLineEdit* edttype;
    QToolButton* SpeedButton3;
    QLineEdit* edtCode;

protected:
    // The rows are computed (computeRows): there is no statement to open.
    RowQuery rowQuery() const override { return {}; }
    bool computeRows(std::unique_ptr<RowSource>* rows) override;
    void formShowing() override;
};
