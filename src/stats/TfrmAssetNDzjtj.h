#pragma once

#include "QueryListForm.h"

class QDateEdit;
class QLineEdit;
class QToolButton;

// 固定资产年度折旧统计: each asset's depreciation charge in each month of a chosen year and the
// year's total, computed afresh by every "查询" for the operator's department restriction and the
// filters (department begins with, category and code contain).
class TfrmAssetNDzjtj : public QueryListForm
{
    Q_OBJECT
public:
    explicit TfrmAssetNDzjtj(DataServices& dm, QWidget* parent = nullptr);

    static Settings listSettings();
    // The grid's columns as designed: the months under one "资产折旧" heading.
    static QList<GridColumn> designedColumns();

    // The category picker: its path goes into edttype.
    void SpeedButton3Click();

    // "打印格式一" words the year in the template's "MemoDate".
    QHash<QString, QString> reportTexts() const override;

    QDateEdit* dtpDate; // only its year counts
    QLineEdit* edttype;
    QToolButton* SpeedButton3;
    QLineEdit* edtCode;

protected:
    // The rows are computed (computeRows): there is no statement to open.
    RowQuery rowQuery() const override { return {}; }
    bool computeRows(std::unique_ptr<RowSource>* rows) override;
    void formShowing() override;
};
