#pragma once

#include "GridLayout.h"

#include <QDialog>

class DataGrid;
class QLabel;
class QPushButton;
class QTableWidget;

// The sort dialog "排序对话框": one row per grid column (hidden ones too) with its heading and its
// direction: empty, "升序" or "降序". A double click on the row, the empty direction cell as much
// as the heading, cycles the direction, as the hint says; a click on the chosen row's direction
// cell (or F2) offers the drop-down. "上移" and "下移" change the priority.
class TfrmRowArrangeGl : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRowArrangeGl(QWidget* parent = nullptr);

    void load(const DataGrid* grid);
    // From the top row down, each row with a direction.
    QList<GridSortKey> criteria() const;
    QString direction(int row) const;

    // Empty → "升序" → "降序" → empty.
    void cycleDirection(int row);
    void Button1Click(); // "上移"
    void Button2Click(); // "下移"

    QLabel* hint;
    QTableWidget* vle1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;

private:
    void swapRows(int a, int b);
};

// Asks for a sort of the grid's rows. The criteria in priority order; empty when cancelled.
QList<GridSortKey> ChooseSortOrder(DataGrid* grid);
