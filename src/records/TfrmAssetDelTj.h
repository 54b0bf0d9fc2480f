#pragma once

#include "QueryListForm.h"

class QAction;
class QLineEdit;
class QToolButton;

// "固定资产清理统计": the disposed assets by disposal date, category, department, code and name,
// printed, exported and, by the operator "admin" alone, deleted for good.
class TfrmAssetDelTj : public QueryListForm
{
    Q_OBJECT
public:
    explicit TfrmAssetDelTj(DataServices& dm, QWidget* parent = nullptr);

    static Settings listSettings();

    void SpeedButton3Click();
    void tbDelClick();

    QLineEdit* edttype;
    QToolButton* SpeedButton3;
    QLineEdit* edtcode;
    QLineEdit* edtName;
    QAction* tbDel;

protected:
    RowQuery rowQuery() const override;
};
