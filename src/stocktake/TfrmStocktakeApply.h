#pragma once

#include <QDialog>

class CodeListCombo;
class DataServices;
class QCheckBox;
class QDateEdit;
class QLabel;

// 处理盘点结果: which of a stocktake's results go into the register as change records (the
// assets found elsewhere take the counted place, department and keeper; those not found the
// chosen state), in one transaction through core.
class TfrmStocktakeApply : public QDialog
{
    Q_OBJECT
public:
    TfrmStocktakeApply(DataServices& dm, int stocktakeId, QWidget* parent = nullptr);

    void okClick();
    bool applied() const { return m_applied; }

    QCheckBox* chkMoves;
    QCheckBox* chkLosses;
    CodeListCombo* cbbState;
    QDateEdit* dtpDate;
    QLabel* lblSummary;

private:
    DataServices& m_dm;
    int m_id;
    bool m_applied = false;
};
