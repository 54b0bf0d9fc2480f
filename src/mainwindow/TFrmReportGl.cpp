/*
 * Shows the reports in a list and passes the chosen one's index to the preview and design
 * functions received through setActions. Row r of ListBox1 is m_reports[r], so the list must not
 * be sorted or filtered on its own. Whether a template has an edited copy isn't kept here:
 * markEdited asks AppPaths afresh after each design or restore.
 */
#include "TFrmReportGl.h"

#include "AppPaths.h"
#include "HostServices.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFrmReportGl::TFrmReportGl(const QList<ManagedReport>& reports, QWidget* parent)
    : QDialog(parent)
    , m_reports(reports)
{
    setWindowTitle(QStringLiteral("报表管理器"));
    ListBox1 = new QListWidget(this);
    for (const ManagedReport& r : m_reports)
        ListBox1->addItem(r.title);
    // Starts with no row chosen, so the buttons have nothing to act on until the operator picks
    // one.
    ListBox1->setCurrentRow(-1);
    auto* note = new QLabel(QStringLiteral("要设计或预览报表，请先在列表框中选中后再操作"), this);
    note->setWordWrap(true);
    Button3 = new QPushButton(QStringLiteral("设计"), this);
    Button4 = new QPushButton(QStringLiteral("预览"), this);
    Button5 = new QPushButton(QStringLiteral("关闭"), this);
    btnRestore = new QPushButton(QStringLiteral("恢复原样"), this);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the list would
    // press one of them. The same goes for the three below.
    btnRestore->setAutoDefault(false);
    btnRestore->setVisible(AppPaths::current().installed());
    btnRestore->setToolTip(QStringLiteral("删除修改过的模板，恢复使用软件自带的模板"));
    Button3->setAutoDefault(false);
    Button4->setAutoDefault(false);
    Button5->setAutoDefault(false);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    buttons->addWidget(btnRestore);
    buttons->addStretch();
    buttons->addWidget(Button5);
    auto* top = new QHBoxLayout;
    top->addWidget(ListBox1, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(note);

    // m_design is read at the click, so setActions may come after the constructor. The marks are
    // renewed once the design call returns, as it may have left an edited copy.
    connect(Button3, &QPushButton::clicked, this, [this] {
        runChosen(m_design);
        markEdited();
    });
    connect(btnRestore, &QPushButton::clicked, this, &TFrmReportGl::restoreChosen);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when no entry is current; the test before && keeps it from being used as
        // an index.
        btnRestore->setEnabled(row >= 0 && AppPaths::current().reportOverridden(m_reports[row].templateName));
    });
    connect(Button4, &QPushButton::clicked, this, [this] { runChosen(m_preview); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { runChosen(m_preview); });
    connect(Button5, &QPushButton::clicked, this, &QDialog::reject);
    // Wide enough for the names and the note on one line; the window opens centred on the main
    // window, as a dialog does.
    resize(420, 260);
    markEdited();
}

void TFrmReportGl::markEdited()
{
    const AppPaths& paths = AppPaths::current();
    for (int r = 0; r < ListBox1->count(); ++r) {
        const ManagedReport& report = m_reports[r];
        const bool edited = paths.reportOverridden(report.templateName);
        QListWidgetItem* item = ListBox1->item(r);
        // Built from the stored title, not from the item's present text, so repeated calls don't
        // add the mark twice and a restored report loses it.
        item->setText(report.title + (edited ? QStringLiteral("（已修改）") : QString()));
        item->setToolTip(edited ? QStringLiteral("使用修改过的模板：%1\n软件自带的模板：%2（只读）")
                                      .arg(QDir::toNativeSeparators(paths.userReportFolder()),
                                          QDir::toNativeSeparators(paths.shippedReportFolder()))
                                : QString());
    }
    const int row = ListBox1->currentRow();
    // Needed besides the currentRowChanged handler, which doesn't run when the row stays the same
    // and only its template has changed.
    btnRestore->setEnabled(row >= 0 && paths.reportOverridden(m_reports[row].templateName));
}

void TFrmReportGl::restoreChosen()
{
    const int row = ListBox1->currentRow();
    if (row < 0)
        return;
    const ManagedReport& report = m_reports[row];
    if (ShowMess(QStringLiteral("要删除修改过的“%1”模板，恢复使用软件自带的模板吗？").arg(report.title),
            MessQuestion)
        != MessYes)
        return;
    QString why;
    // On failure the reason is shown, and the marks below are renewed in either case, so the list
    // shows what is really there.
    if (!AppPaths::current().removeEditedReport(report.templateName, &why))
        ShowMess(why, MessWarning);
    markEdited();
}

void TFrmReportGl::setActions(std::function<void(int)> preview, std::function<void(int)> design)
{
    m_preview = std::move(preview);
    m_design = std::move(design);
}

void TFrmReportGl::runChosen(const std::function<void(int)>& action) const
{
    const QListWidgetItem* item = ListBox1->currentItem();
    // Being current isn't enough: a list that receives the focus can make its first row current
    // without selecting it. An action not yet set is skipped too.
    if (!item || !item->isSelected() || !action)
        return;
    action(ListBox1->row(item));
}
