#pragma once

#include "AdvancedAssetQuery.h"
#include "CodeListCombo.h"

#include <QDialog>

class CheckedDateEdit;
class DataServices;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// "资产查询对话框": the many-field query whose result replaces the main list. Closing it with
// "查询(&P)" accepts; the statement is then built from filter() for the logged-in operator.
class TDlgAssetCx : public QDialog
{
    Q_OBJECT
public:
    explicit TDlgAssetCx(DataServices& dm, QWidget* parent = nullptr);

    // What the controls hold, as the statement builder takes it.
    AdvancedQueryFilter filter() const;

    void Button1Click(); // 查询
    void Button2Click(); // 关闭
    void SpeedButton3Click(); // the category picker

    QLineEdit* edtcode;
    QLineEdit* edtName;
    QLineEdit* edtspec;
    QLineEdit* edtGBcode;
    QLineEdit* edttype;
    QToolButton* SpeedButton3;
    QLineEdit* edtFactory;
    QLineEdit* edtMemo1;
    CodeListCombo* cbbUseState;
    QComboBox* cbbUseDept;
    CodeListCombo* cbbUser;
    QLineEdit* edtAddress;
    QPlainTextEdit* memo2;
    QLineEdit* edtZF[6]; // edtZF1 … edtZF6
    QLabel* lblZF[6];
    QGroupBox* grpDisposal;
    QButtonGroup* RadioGroup1; // ids 0 全部, 1 正在使用, 2 不再使用

    // The five ranges in the order 出厂日期, 入帐日期, 日期项一, 日期项二, 日期项三: the range's
    // check box (its caption is the range's label) and its two dates.
    QCheckBox* chkRange[AdvancedDateCount];
    CheckedDateEdit* dtpFrom[AdvancedDateCount]; // dtpfromDate, dtpfromDate1 … dtpfromDate4
    CheckedDateEdit* dtpTo[AdvancedDateCount]; // dtptoDate, dtptoDate1 … dtptoDate4

    QPushButton* Button1;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    DataServices& m_dm;
    bool m_shown = false;
};

// Shows the advanced query dialog centred on parent. The statement for the main list (to be
// opened as .where: it carries no ordering) for the logged-in operator; an empty where when the
// dialog was closed without querying.
AssetListStatement BuildAdvancedQuery(DataServices& dm, QWidget* parent);
