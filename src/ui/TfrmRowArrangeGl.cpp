/*
 * Lets the user rank a grid's columns and turns the ranking into sort keys. ChooseSortOrder drives
 * it: it loads the grid's columns into a table, places and runs the dialog, and reads the criteria
 * back once it is accepted. While it is open, the table itself holds the state: row order is the
 * priority, the text in column 1 is the direction and the field name hides behind the heading.
 * Double clicks, the drop-down and the move buttons therefore only edit table items, and the grid
 * is not touched here.
 */
#include "TfrmRowArrangeGl.h"

#include "DataGrid.h"
#include "WidgetHostServices.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The position carries the meaning: 0 is unsorted, 1 ascending, 2 descending. load() takes entry
// 0, cycleDirection() steps through the list and criteria() compares with entry 2, so a new order
// here changes all three.
const QStringList& directions()
{
    static const QStringList d = {QString(), QStringLiteral("升序"), QStringLiteral("降序")};
    return d;
}

// The drop-down of a direction cell, while it is edited.
class DirectionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->addItems(directions());
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // indexOf gives -1 for a text outside the list; qMax turns that into entry 0, the empty
        // direction.
        box->setCurrentIndex(qMax(0, int(directions().indexOf(index.data().toString()))));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }
};

} // namespace

TfrmRowArrangeGl::TfrmRowArrangeGl(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("排序对话框"));
    hint = new QLabel(
        QStringLiteral("提示：双击空白处切换排序方式（升降无），单击上下移动键调整优先顺序"), this);
    hint->setWordWrap(true);
    vle1 = new QTableWidget(0, 2, this);
    vle1->setHorizontalHeaderLabels({QStringLiteral("字段"), QStringLiteral("排序方式")});
    vle1->verticalHeader()->setVisible(false);
    vle1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    vle1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vle1->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click cycles, so it opens no editor; a click on the chosen cell waits out the
    // double-click time before it does.
    vle1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    vle1->setItemDelegateForColumn(1, new DirectionDelegate(vle1));
    connect(vle1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { cycleDirection(row); });

    Button1 = new QPushButton(QStringLiteral("上移"), this);
    Button2 = new QPushButton(QStringLiteral("下移"), this);
    Button3 = new QPushButton(QStringLiteral("确定"), this);
    Button4 = new QPushButton(QStringLiteral("取消"), this);
    connect(Button1, &QPushButton::clicked, this, &TfrmRowArrangeGl::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmRowArrangeGl::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {Button1, Button2, Button3, Button4})
        buttons->addWidget(b);
    // Index 2 lies between "下移" and "确定", so the gap separates the moving buttons from the closing
    // ones.
    buttons->insertSpacing(2, 24);
    buttons->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(vle1, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(body, 1);
    setFixedSize(440, 380);
}

void TfrmRowArrangeGl::load(const DataGrid* grid)
{
    const QList<GridColumn> columns = grid->columns();
    // Dropping to zero rows first deletes the old items, so a second load starts without earlier
    // directions.
    vle1->setRowCount(0);
    vle1->setRowCount(int(columns.size()));
    for (int r = 0; r < columns.size(); ++r) {
        // A caption such as "A|B" is listed as "A B". The heading's flags leave out editing, so
        // only the direction cell opens an editor.
        auto* heading
            = new QTableWidgetItem(QString(columns[r].caption).replace(QLatin1Char('|'), QLatin1Char(' ')));
        heading->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The field travels with its row when the rows change places.
        heading->setData(Qt::UserRole, columns[r].field.toLower());
        vle1->setItem(r, 0, heading);
        vle1->setItem(r, 1, new QTableWidgetItem(directions()[0]));
    }
    if (vle1->rowCount() > 0)
        vle1->setCurrentCell(0, 0);
}

QString TfrmRowArrangeGl::direction(int row) const
{
    const QTableWidgetItem* item = vle1->item(row, 1);
    return item ? item->text() : QString();
}

void TfrmRowArrangeGl::cycleDirection(int row)
{
    if (QTableWidgetItem* item = vle1->item(row, 1)) {
        const int now = qMax(0, int(directions().indexOf(item->text())));
        // The remainder wraps the last entry to the first: from "降序", (2 + 1) % 3 = 0, the empty
        // direction.
        item->setText(directions()[(now + 1) % directions().size()]);
    }
}

// Exchanges whole items, so the field stored in the heading and the direction move together.
// takeItem hands ownership over before setItem gives it back; an item still owned by the table
// could not be set in another cell. The selection follows the moved row to b, so repeated clicks
// keep moving the same field.
void TfrmRowArrangeGl::swapRows(int a, int b)
{
    for (int c = 0; c < vle1->columnCount(); ++c) {
        QTableWidgetItem* x = vle1->takeItem(a, c);
        QTableWidgetItem* y = vle1->takeItem(b, c);
        vle1->setItem(a, c, y);
        vle1->setItem(b, c, x);
    }
    vle1->setCurrentCell(b, 0);
}

void TfrmRowArrangeGl::Button1Click()
{
    const int row = vle1->currentRow();
    // Row 0 has nothing above it, and -1 means that no row is current.
    if (row > 0)
        swapRows(row, row - 1);
}

void TfrmRowArrangeGl::Button2Click()
{
    const int row = vle1->currentRow();
    if (row >= 0 && row < vle1->rowCount() - 1)
        swapRows(row, row + 1);
}

QList<GridSortKey> TfrmRowArrangeGl::criteria() const
{
    QList<GridSortKey> out;
    for (int r = 0; r < vle1->rowCount(); ++r) {
        const QString d = direction(r);
        if (d.isEmpty())
            continue;
        // The second value is true for "降序" and false for "升序". With rows A empty, B "降序", C "升序"
        // the result is B true, then C false.
        out.append({vle1->item(r, 0)->data(Qt::UserRole).toString(), d == directions()[2]});
    }
    return out;
}

// An empty result has three causes: no grid, a cancelled dialog, or an accepted one in which no
// row has a direction. Callers can't tell them apart.
QList<GridSortKey> ChooseSortOrder(DataGrid* grid)
{
    if (!grid)
        return {};
    TfrmRowArrangeGl form(grid->window());
    form.load(grid);
    DispFormPos(&form, 1);
    if (form.exec() != QDialog::Accepted)
        return {};
    return form.criteria();
}
