/*
 * Lists the asset reports by title and hands the index of the chosen one to a callback supplied
 * from outside. The dialog does no report work itself: setActions stores the two callbacks, and
 * the buttons and a double click all go through runChosen, which checks the selection before it
 * calls one.
 */
#include "TFrmReportGl.h"

#include "AssetReports.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFrmReportGl::TFrmReportGl(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("报表管理器"));
    ListBox1 = new QListWidget(this);
    // Titles are added in enum order from 0, so a list row is also the report's number. runChosen
    // relies on this; sorting or filtering the list would pick the wrong report.
    for (int r = 0; r < AssetReports::ReportCount; ++r)
        ListBox1->addItem(AssetReports::title(AssetReports::Report(r)));
    ListBox1->setCurrentRow(-1);
    auto* note = new QLabel(QStringLiteral("要设计或预览报表，请先在列表框中选中后再操作"), this);
    note->setWordWrap(true);
    Button3 = new QPushButton(QStringLiteral("设计"), this);
    Button4 = new QPushButton(QStringLiteral("预览"), this);
    Button5 = new QPushButton(QStringLiteral("关闭"), this);
    // Push buttons in a dialog are auto-default, so Enter would otherwise press one of them.
    Button3->setAutoDefault(false);
    Button4->setAutoDefault(false);
    Button5->setAutoDefault(false);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    buttons->addStretch();
    buttons->addWidget(Button5);
    auto* top = new QHBoxLayout;
    top->addWidget(ListBox1, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(note);

    // The callback members are read at click time, so setActions may be called after construction.
    connect(Button3, &QPushButton::clicked, this, [this] { runChosen(m_design); });
    connect(Button4, &QPushButton::clicked, this, [this] { runChosen(m_preview); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { runChosen(m_preview); });
    connect(Button5, &QPushButton::clicked, this, &QDialog::reject);
    // Wide enough for the names and the note on one line; the window opens centred on the main
    // window, as a dialog does.
    resize(420, 260);
}

void TFrmReportGl::setActions(std::function<void(int)> preview, std::function<void(int)> design)
{
    m_preview = std::move(preview);
    m_design = std::move(design);
}

void TFrmReportGl::runChosen(const std::function<void(int)>& action) const
{
    const QListWidgetItem* item = ListBox1->currentItem();
    // An entry can be current without being selected, so both are checked. A callback that was not
    // set is an empty function, and calling it would throw.
    if (!item || !item->isSelected() || !action)
        return;
    action(ListBox1->row(item));
}
