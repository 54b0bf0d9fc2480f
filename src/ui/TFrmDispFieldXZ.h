#pragma once

#include <QDialog>

class DataGrid;
class QListWidget;
class QPushButton;

// The field chooser "字段列表": one ticked entry per shown column of a grid, in screen order,
// hidden columns unticked. The change is not stored; "保存当前设置" stores it.
class TFrmDispFieldXZ : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDispFieldXZ(QWidget* parent = nullptr);

    // Lists the grid's columns.
    void load(const DataGrid* grid);
    // Shows each listed column exactly when its entry is ticked.
    void apply(DataGrid* grid) const;

    QListWidget* CheckListBox1;
    QPushButton* BitBtn1; // "确定"
    QPushButton* BitBtn2; // "取消", also Esc
};

// Shows the chooser for the grid; on "确定" applies it, on "取消" changes nothing. True when applied.
bool ChooseGridColumns(DataGrid* grid);
