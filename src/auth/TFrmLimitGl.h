#pragma once

#include "CodeListCombo.h"

#include <QDialog>

class DataServices;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

// The operator editor: account, department restriction and rights of one operator.
class TFrmLimitGl : public QDialog
{
    Q_OBJECT
public:
    // operatorId 0 adds an operator; otherwise the row of OperList with that F_ID is edited.
    TFrmLimitGl(DataServices& dm, int operatorId, QWidget* parent = nullptr);

    // The saved operator's name (to position the list on it).
    QString savedName() const { return m_savedName; }

    CodeListCombo* cbbName;
    QLineEdit* edtPassWord;
    QLineEdit* edtRepPass;
    CodeListCombo* cbbDept;
    QCheckBox* CheckBox1;
    QPlainTextEdit* Mem1;
    QButtonGroup* rgDeptFlag;
    QLineEdit* cbeDeptQX;
    QListWidget* clbOperLimt;

public Q_SLOTS:
    void BitBtn1Click();
    void rgDeptFlagClick();
    void cbeDeptQXButtonClick();

private:
    void loadOperator();
    void setAllRights(bool checked);

    DataServices& m_dm;
    int m_id;
    QString m_savedName;
};

// Opens the editor; returns the saved operator's name, or empty when nothing was saved.
QString ShowLimitEditor(DataServices& dm, int operatorId, QWidget* parent = nullptr);
