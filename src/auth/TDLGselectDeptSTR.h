#pragma once

#include <QDialog>

class DataServices;
class QListWidget;

// Ticks departments from the department code list into a list text 'A','B'.
class TDLGselectDeptSTR : public QDialog
{
    Q_OBJECT
public:
    explicit TDLGselectDeptSTR(QWidget* parent = nullptr);

    // Fills the list and pre-ticks from the text; false when there is no department.
    bool load(DataServices& dm, const QString& current);
    // The list text of the ticked departments in list order; empty when none is ticked.
    QString resultText() const;

    QListWidget* clbItemList;
};

// Opens the picker on a list text and returns the new text ("取消" or an empty code list keep it).
QString SelectDeptString(DataServices& dm, const QString& current, QWidget* parent = nullptr);

// The pre-ticking rule: with full-width commas made plain and a comma put before and after the
// text, a department is ticked when its name occurs anywhere in it.
bool DeptPreTicked(const QString& current, const QString& name);
