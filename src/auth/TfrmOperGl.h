#pragma once

#include <QDialog>

class DataGrid;
class DataServices;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

// The operator list: operators with their description and department restriction; adds, edits
// and deletes operators (the administrator cannot be edited or deleted here).
class TfrmOperGl : public QDialog
{
    Q_OBJECT
public:
    TfrmOperGl(DataServices& dm, QWidget* parent = nullptr);

    DataGrid* DBGridEh1;
    QCheckBox* CheckBox1;
    QPlainTextEdit* memMem;
    QButtonGroup* rgDeptFlag;
    QLineEdit* edtDeptQX;

public Q_SLOTS:
    void FormShow();
    void Button1Click(); // 新增
    void Button2Click(); // 修改
    void Button3Click(); // 删除
    void QryTableAfterScroll();

private:
    void openList(const QString& locateName = {});
    bool currentIsAdmin() const;

    DataServices& m_dm;
};

// Opens the operator list.
void ShowOperatorList(DataServices& dm, QWidget* parent);
