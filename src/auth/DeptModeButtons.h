#pragma once

class QButtonGroup;
class QGridLayout;
class QWidget;

// The three department restriction modes ("全部显示固定资产", "只显示本部门资产",
// "显示所列部门资产") as radio buttons with ids 0..2, laid into grid in the given number of
// columns; mode 0 is checked.
QButtonGroup* AddDeptModeButtons(QWidget* box, QGridLayout* grid, int columns, bool enabled);
