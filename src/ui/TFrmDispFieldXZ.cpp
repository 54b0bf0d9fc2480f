/*
 * Lets the user tick which columns of a grid are shown. ChooseGridColumns builds the dialog over
 * the grid's window, load turns the columns into ticked entries, and apply writes the ticks back
 * once the dialog is accepted. Entries and columns are matched by screen position, so the grid's
 * column order must stay the same between load and apply.
 */
#include "TFrmDispFieldXZ.h"

#include "DataGrid.h"
#include "WidgetHostServices.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

TFrmDispFieldXZ::TFrmDispFieldXZ(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("字段列表"));
    CheckListBox1 = new QListWidget(this);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(CheckListBox1, 1);
    layout->addLayout(buttons);
    // An explicit size marks the form as resized, so DispFormPos keeps it and grows it only where
    // the contents need more.
    resize(320, 400);
}

void TFrmDispFieldXZ::load(const DataGrid* grid)
{
    CheckListBox1->clear();
    const QList<GridColumn> columns = grid->columns();
    for (const GridColumn& c : columns) {
        // replace works in place, so it runs on a copy of the caption: "A|B" is listed as "A B".
        // Passing the list as parent appends the item and gives the list its ownership.
        auto* item = new QListWidgetItem(
            QString(c.caption).replace(QLatin1Char('|'), QLatin1Char(' ')), CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, c.field);
    }
    // Every caption whole and, screen permitting, every entry without scrolling.
    const QScreen* screen = grid->screen();
    const int maxHeight = screen ? screen->availableGeometry().height() * 2 / 3 : 600;
    const int frame = 2 * CheckListBox1->frameWidth();
    // Twenty entries of 18 pixels with a 1-pixel frame need 20 * 18 + 2 = 362; an empty list comes
    // to the frame alone.
    const int rowsHeight = CheckListBox1->count() * qMax(CheckListBox1->sizeHintForRow(0), 1) + frame;
    CheckListBox1->setMinimumHeight(qMin(rowsHeight, maxHeight));
    CheckListBox1->setMinimumWidth(CheckListBox1->sizeHintForColumn(0) + frame
        + CheckListBox1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
}

void TFrmDispFieldXZ::apply(DataGrid* grid) const
{
    // Entries follow the screen order the grid had when they were listed.
    const QList<GridColumn> columns = grid->columns();
    for (int i = 0; i < CheckListBox1->count() && i < columns.size(); ++i) {
        // Entry i belongs to the column now at screen position i, not to column index i: if column
        // 3 was dragged to the front, entry 0 controls column 3.
        int index = -1;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->screenPosition(c) == i)
                index = c;
        grid->setColumnVisible(index, CheckListBox1->item(i)->checkState() == Qt::Checked);
    }
}

bool ChooseGridColumns(DataGrid* grid)
{
    if (!grid)
        return false;
    TFrmDispFieldXZ form(grid->window());
    form.load(grid);
    // Placed after load, because the minimum sizes that load sets decide how large the form
    // becomes.
    DispFormPos(&form, 1);
    if (form.exec() != QDialog::Accepted)
        return false;
    form.apply(grid);
    return true;
}
