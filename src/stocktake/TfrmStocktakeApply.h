#pragma once

#include <QDialog>

class CodeListCombo;
class DataServices;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
class StocktakeApplyModel;

// 处理盘点结果: which of a stocktake's results go into the register as change records (the
// assets found elsewhere take the counted place, department and keeper; those not found the
// chosen state), row by row or a whole kind at once, in one transaction through core.
class TfrmStocktakeApply : public QDialog
{
    Q_OBJECT
public:
    TfrmStocktakeApply(DataServices& dm, int stocktakeId, QWidget* parent = nullptr);

    void okClick();
    bool applied() const { return m_applied; }

    QLabel* lblSummary;
    // Check or clear every row of their kind; partly checked while only some are chosen.
    QCheckBox* chkMoves;
    QCheckBox* chkLosses;
    QPushButton* btnAll;
    QPushButton* btnNone;
    QTableView* grdRows;
    QLabel* lblChosen; // the count and value of the chosen rows
    CodeListCombo* cbbState;
    QDateEdit* dtpDate;
    StocktakeApplyModel* model;

private:
    void kindClicked(QCheckBox* box, int kind);
    void showChosen();

    DataServices& m_dm;
    int m_id;
    bool m_applied = false;
    bool m_syncing = false;
};
