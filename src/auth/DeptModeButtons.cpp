/*
 * Builds the mode buttons as one exclusive group whose ids follow the order of the texts, so
 * callers handle a mode as a number.
 */
#include "DeptModeButtons.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

QButtonGroup* AddDeptModeButtons(QWidget* box, QGridLayout* grid, int columns, bool enabled)
{
    auto* group = new QButtonGroup(box);
    const QStringList modes = {QStringLiteral("全部显示固定资产"), QStringLiteral("只显示本部门资产"),
        QStringLiteral("显示所列部门资产")};
    for (int i = 0; i < modes.size(); ++i) {
        auto* rb = new QRadioButton(modes[i], box);
        rb->setEnabled(enabled);
        group->addButton(rb, i);
        // Fills row by row: with 2 columns, button 2 goes to row 1, column 0.
        grid->addWidget(rb, i / columns, i % columns);
    }
    group->button(0)->setChecked(true);
    return group;
}
