#pragma once

#include "DataClearing.h"

#include <QDialog>
#include <QList>

class DataServices;
class QCheckBox;
class QPushButton;

// "数据清理": empties the tables of the ticked boxes in one transaction, for removing test data
// before real use.
class TFrmDataClear : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDataClear(DataServices& dm, QWidget* parent = nullptr);

    void Button1Click(); // "确定"
    void Button3Click(); // "全选"
    void Button4Click(); // "不选"
    void CheckBox1Click();

    // CheckBox1 … CheckBox10, in the order of the tables.
    QList<QCheckBox*> CheckBoxes;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;

private:
    DataServices& m_dm;
};
