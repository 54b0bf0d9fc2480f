#pragma once

#include "QueryListForm.h"

class QLineEdit;

// 盘点结果: every expected asset of a stocktake with its outcome (相符, 位置不符, 部门不符,
// 保管人不符, 盘亏), or the 盘盈 list; filtered by outcome, department and code or name, with the
// count and value in the footer and the counts per outcome above the list. "打印" previews the
// discrepancy report, "盘点表" the count sheet with a QR code per row; "处理盘点结果" (its own
// right) carries the chosen results into the register.
class TfrmStocktakeResult : public QueryListForm
{
    Q_OBJECT
public:
    TfrmStocktakeResult(DataServices& dm, int stocktakeId, bool mayApply, QWidget* parent = nullptr);

    static Settings listSettings();

    void tbPrintClick() override;
    void miPrint1Click() override { tbPrintClick(); }
    void tbSetClick() override;
    void sheetClick();
    void applyClick();
    // 盘盈 list: the asset card of a new asset with the scanned code and place; 盘亏: the
    // disposal of the current asset.
    void registerClick();
    void disposeClick();
    bool appliedAny() const { return m_applied; }

    QComboBox* cbbOutcome;
    QComboBox* cbbDept;
    QLineEdit* edtText;
    QLabel* lblCounts;
    QAction* tbSheet;
    QAction* tbApply = nullptr;
    QAction* tbRegister = nullptr;
    QAction* tbDispose = nullptr;

protected:
    RowQuery rowQuery() const override;
    void formShowing() override;

private:
    bool extras() const;
    void setColumnsFor(bool extras);
    void showCounts();
    void runReport(const QString& templateName, bool design);

    int m_id;
    bool m_applied = false;
};
