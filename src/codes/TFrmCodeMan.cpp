/*
 * Maintains the code lists of t_code, one tab per list. The dialog switches between two states: a
 * list read from the database in DBGridEh1, and an editable copy in grdEdit backed by
 * CodeListModel. PageControl1Change derives the list key from the tab and reloads; beginEdit
 * copies the shown rows into the model, and save or cancel leads back to the list. setEditing is
 * the one place that switches the state, and the enabled toolbar actions are its record, which the
 * handlers test before they act.
 */
#include "TFrmCodeMan.h"

#include "CodeListModel.h"
#include "DataGrid.h"
#include "DrawnIcon.h"
#include "FormHelpers.h"
#include "GridPrint.h"
#include "HostServices.h"
#include "Product.h"
#include "SqlValue.h"
#include "StandardIcon.h"
#include "TFrmDispFieldXZ.h"
#include "WidgetHostServices.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// One tab. The name is kept as the tab's data and yields the database key, so changing it would
// detach the stored entries from their tab; the caption is for display.
struct Page
{
    const char* name; // the list key is the name without its first character
    const char* caption;
};

// The page of the special symbols is still named after its designer default, so its key
// is "abSheet1"; stored lists depend on that spelling.
constexpr Page kPages[] = {
    {"tusedept", " 部    门 "},
    {"tusestate", " 使用情况 "},
    {"tuser", " 员    工 "},
    {"taddtype", " 增加方式 "},
    {"tunit", " 单    位 "},
    {"tdeltype", " 减少方式 "},
    {"tfiletype", " 文档类型 "},
    {"TabSheet1", " 特殊符号 "},
};

// F_ID gives a fixed order, which lets a row number find its place again after a reload.
const QString kListSql = QStringLiteral("select * from t_code where F_type = :key order by F_ID");

// The shortcut works anywhere in the window, but not while the action is disabled. That keeps
// Delete and Ctrl+A away from the stored list during an edit. An empty key gives an action without
// a shortcut.
QAction* toolAction(QToolBar* bar, const QString& text, QStyle::StandardPixmap icon, const QKeySequence& key)
{
    QAction* a = bar->addAction(StandardIcon(icon), text);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    return a;
}

} // namespace

TFrmCodeMan::TFrmCodeMan(DataServices& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_edit(new CodeListModel(this))
{
    setWindowTitle(QStringLiteral("选项设置"));
    resize(680, 460);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(24, 24));
    tbNew = toolAction(
        ToolBar1, QStringLiteral("新增"), QStyle::SP_FileIcon, QKeySequence(Qt::CTRL | Qt::Key_A));
    tbEdit = toolAction(ToolBar1, QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView,
        QKeySequence(Qt::CTRL | Qt::Key_E));
    tbEdit->setIcon(DrawnIcon(DrawnIconKind::Edit));
    tbDel = toolAction(ToolBar1, QStringLiteral("删除"), QStyle::SP_TrashIcon, QKeySequence(Qt::Key_Delete));
    ToolBar1->addSeparator();
    tbSave = toolAction(
        ToolBar1, QStringLiteral("保存"), QStyle::SP_DialogSaveButton, QKeySequence(Qt::CTRL | Qt::Key_S));
    tbCancel = toolAction(ToolBar1, QStringLiteral("取消"), QStyle::SP_DialogCancelButton, {});
    ToolBar1->addSeparator();
    tbPrint = toolAction(ToolBar1, QStringLiteral("打印"), QStyle::SP_FileDialogContentsView, {});
    tbRefresh = toolAction(ToolBar1, QStringLiteral("刷新"), QStyle::SP_BrowserReload, {});
    ToolBar1->addSeparator();
    tbExit = toolAction(ToolBar1, QStringLiteral("退出"), QStyle::SP_DialogCloseButton, {});
    // Esc belongs to whichever of "取消" and "退出" is enabled, so one shortcut serves both.
    auto* escape = new QAction(this);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    escape->setShortcutContext(Qt::WindowShortcut);
    addAction(escape);

    PageControl1 = new QTabBar(this);
    PageControl1->setExpanding(false);
    PageControl1->setDrawBase(false);
    PageControl1->setStyleSheet(QStringLiteral(
        "QTabBar::tab { border: 1px solid #8a8a8a; border-radius: 3px; padding: 4px 8px; margin: 2px; "
        "background: #f2f2f2; } QTabBar::tab:selected { background: #cfe0f7; border-color: #3a6fb0; }"
        " QTabBar::tab:disabled { color: #909090; }"));
    for (const Page& p : kPages)
        PageControl1->setTabData(
            PageControl1->addTab(QString::fromUtf8(p.caption)), QString::fromLatin1(p.name));

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setColumns({{QStringLiteral("F_name"), QString::fromUtf8(kPages[0].caption), 360}});
    DBGridEh1->setHeadingSort(DataGrid::HeadingSort::Off);
    auto* chooseFields = new QAction(QStringLiteral("显示字段列表"), DBGridEh1->view());
    // With this policy the view's own actions form its right-click menu, so adding chooseFields is
    // enough.
    DBGridEh1->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGridEh1->view()->addAction(chooseFields);

    grdEdit = new QTableView(this);
    grdEdit->setModel(m_edit);
    // The editable copy looks like the list it stands in for.
    grdEdit->verticalHeader()->hide();
    const QHeaderView* rows = DBGridEh1->view()->verticalHeader();
    grdEdit->verticalHeader()->setDefaultSectionSize(rows->defaultSectionSize());
    grdEdit->setSelectionMode(QAbstractItemView::SingleSelection);
    grdEdit->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
        | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // The filter sees the keys before the table does, which is how Down and Ctrl+Delete get their
    // special meaning in eventFilter.
    grdEdit->installEventFilter(this);

    pnlGrid = new QStackedWidget(this);
    pnlGrid->addWidget(DBGridEh1);
    pnlGrid->addWidget(grdEdit);

    StatusBar1 = MakeStatusPanels(this, {120, 120, 50, 50}, 2, &StatusPanels);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(2);
    layout->addWidget(ToolBar1);
    layout->addWidget(PageControl1);
    layout->addWidget(pnlGrid, 1);
    layout->addWidget(StatusBar1);

    connect(tbNew, &QAction::triggered, this, &TFrmCodeMan::tbNewClick);
    connect(tbEdit, &QAction::triggered, this, &TFrmCodeMan::tbEditClick);
    connect(tbDel, &QAction::triggered, this, &TFrmCodeMan::tbDelClick);
    connect(tbSave, &QAction::triggered, this, &TFrmCodeMan::tbSaveClick);
    connect(tbCancel, &QAction::triggered, this, &TFrmCodeMan::tbCancelClick);
    connect(tbPrint, &QAction::triggered, this, &TFrmCodeMan::tbPrintClick);
    connect(tbRefresh, &QAction::triggered, this, &TFrmCodeMan::tbRefreshClick);
    connect(tbExit, &QAction::triggered, this, &TFrmCodeMan::tbExitClick);
    connect(escape, &QAction::triggered, this, &TFrmCodeMan::escapePressed);
    // An open cell takes Esc for itself; the same key then cancels the pending edit too, once
    // the view has closed the cell.
    connect(
        grdEdit->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
        [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
            // Leaving a cell with Esc gives this hint; Enter and Tab give others, and the edit
            // goes on. If the edit has already ended when the queued call arrives, tbCancelClick
            // finds its action disabled and does nothing.
            if (hint == QAbstractItemDelegate::RevertModelCache)
                tbCancelClick();
        },
        Qt::QueuedConnection);
    // Connected after the tabs were added, because adding the first one changes the current index
    // and would already load a list. The first load is left to FormShow.
    connect(PageControl1, &QTabBar::currentChanged, this, &TFrmCodeMan::PageControl1Change);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, &TFrmCodeMan::tbEditClick);
    connect(chooseFields, &QAction::triggered, this, [this] { ChooseGridColumns(DBGridEh1); });

    EnterMovesFocus::install(this);
    // Brings the actions, the tabs and the visible grid into agreement before the dialog is first
    // shown.
    setEditing(false);
}

bool TFrmCodeMan::isEditing() const
{
    // No separate flag exists: setEditing enables tbSave exactly while an edit is pending.
    return tbSave->isEnabled();
}

void TFrmCodeMan::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once; a second FormShow would jump back to the first tab and
    // reload.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmCodeMan::FormShow()
{
    StatusPanels[3]->setText(Product::StatusCaption() + QStringLiteral("  "));
    {
        // Selecting tab 0 signals a change just when another tab was current. With the signal
        // blocked and the handler called below, the list loads once in either case.
        const QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(0);
    }
    PageControl1Change();
    DBGridEh1->view()->setFocus();
}

QString TFrmCodeMan::pageCaption() const
{
    return PageControl1->tabText(PageControl1->currentIndex());
}

void TFrmCodeMan::PageControl1Change()
{
    // Dropping the first character gives the key: "tusedept" becomes "usedept", and "TabSheet1"
    // becomes "abSheet1".
    m_key = PageControl1->tabData(PageControl1->currentIndex()).toString().mid(1);
    GridColumn column = DBGridEh1->column(0);
    // The single column is named after the tab, and the model gets the same caption, so both grids
    // carry one heading.
    column.caption = pageCaption();
    DBGridEh1->setColumn(0, column);
    m_edit->setCaption(column.caption);
    openList();
}

void TFrmCodeMan::openList()
{
    DBGridEh1->open(m_dm, kListSql, {{QStringLiteral("key"), m_key}});
}

void TFrmCodeMan::setEditing(bool editing)
{
    // The two groups of actions are exact opposites, so an edit can be left by saving or
    // cancelling but not refreshed, printed or deleted under.
    for (QAction* a : {tbNew, tbEdit, tbDel, tbPrint, tbRefresh, tbExit})
        a->setEnabled(!editing);
    tbSave->setEnabled(editing);
    tbCancel->setEnabled(editing);
    // The key must not change under pending rows: they are saved under the current one.
    PageControl1->setEnabled(!editing);
    // The two grids have different types, so the cast gives the conditional a common QWidget
    // pointer.
    pnlGrid->setCurrentWidget(editing ? static_cast<QWidget*>(grdEdit) : DBGridEh1);
}

// Starts an edit at the given row; a negative row means a new entry. The rows come from the list
// on display and are not read from the database again.
void TFrmCodeMan::beginEdit(int row)
{
    QList<CodeListModel::Row> rows;
    for (int i = 0; i < DBGridEh1->rowCount(); ++i) {
        const QString name = SqlValue::text(DBGridEh1->value(i, QStringLiteral("F_name")));
        // The name goes in twice, as the current and as the stored text, so that at the start no
        // row differs from the database.
        rows.append({DBGridEh1->value(i, QStringLiteral("F_ID")).toInt(), name, name});
    }
    m_edit->setRows(rows);
    grdEdit->setColumnWidth(CodeListModel::ColName, DBGridEh1->column(0).width);
    // Must follow setRows, which drops pending rows. With five entries the new one gets row 5.
    if (row < 0)
        row = m_edit->appendEmptyRow();
    // The switch comes before the focus and the cell editor, because grdEdit is hidden until then
    // and a hidden view cannot take the focus.
    setEditing(true);
    const QModelIndex index = m_edit->index(row, CodeListModel::ColName);
    grdEdit->setCurrentIndex(index);
    grdEdit->setFocus();
    grdEdit->edit(index);
}

void TFrmCodeMan::tbNewClick()
{
    if (tbNew->isEnabled())
        beginEdit(-1);
}

void TFrmCodeMan::tbEditClick()
{
    // A double click on the list also ends up here, so the state is tested and not left to the
    // toolbar.
    if (!tbEdit->isEnabled())
        return;
    if (DBGridEh1->rowCount() == 0) {
        ShowMess(QStringLiteral("此表为空，没有记录需要修改！"), MessError);
        return;
    }
    // Without a current row the list reports a negative number, and the edit then starts at the
    // first entry.
    beginEdit(qMax(DBGridEh1->currentRow(), 0));
}

void TFrmCodeMan::postPendingEdit()
{
    // Moving the current cell away commits an open cell editor to the model.
    const QModelIndex current = grdEdit->currentIndex();
    grdEdit->setCurrentIndex({});
    grdEdit->setCurrentIndex(current);
}

void TFrmCodeMan::tbSaveClick()
{
    if (!tbSave->isEnabled())
        return;
    // Text in a cell that is still open is not in the model yet; without this step the save would
    // miss it.
    postPendingEdit();
    // Read before the reload, so that the selection can return to the same place afterwards.
    const int row = grdEdit->currentIndex().row();
    // A rejected batch keeps the edit open with every typed row, so nothing is lost and the
    // operator can correct it or cancel.
    if (!m_edit->save(m_dm, m_key))
        return;
    setEditing(false);
    openList();
    if (row >= 0)
        DBGridEh1->setCurrentRow(qMin(row, DBGridEh1->rowCount() - 1));
    DBGridEh1->view()->setFocus();
}

// Drops the pending rows without touching the database. The list behind was not changed by the
// edit, so it can be shown again without a reload.
void TFrmCodeMan::tbCancelClick()
{
    if (!tbCancel->isEnabled())
        return;
    setEditing(false);
    m_edit->setRows({});
    DBGridEh1->view()->setFocus();
}

// Deletes the stored entry at once, after a question; the pending batch of an edit plays no part
// here.
void TFrmCodeMan::tbDelClick()
{
    if (!tbDel->isEnabled())
        return;
    if (DBGridEh1->rowCount() == 0) {
        ShowMess(QStringLiteral("此表是空表，不需要删除！"), MessInfo);
        return;
    }
    const QString question = QStringLiteral("真的要删除 \"") + pageCaption() + QLatin1Char('"')
        + SqlValue::text(DBGridEh1->value(QStringLiteral("F_name"))) + QStringLiteral("吗？");
    // Only a clear yes deletes; a box closed without an answer keeps the entry.
    if (ShowMess(question, MessQuestion) != MessYes)
        return;
    const int row = DBGridEh1->currentRow();
    // After a failed delete the list and its selection stay as they were.
    if (!m_dm.DeleteById(QStringLiteral("t_code"), DBGridEh1->value(QStringLiteral("F_ID")).toInt()))
        return;
    openList();
    // The entry that followed the deleted one moves up and becomes current. After deleting the
    // last of five, row 4 is gone and row 3 is selected; an emptied list has nothing to select.
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentRow(qMin(row, DBGridEh1->rowCount() - 1));
}

void TFrmCodeMan::tbRefreshClick()
{
    if (tbRefresh->isEnabled())
        openList();
}

void TFrmCodeMan::tbPrintClick()
{
    if (tbPrint->isEnabled())
        PrintGrid(
            DBGridEh1, DBGridEh1->column(0).caption + QStringLiteral("设置"), 1, QStringLiteral("date"), {});
}

void TFrmCodeMan::tbExitClick()
{
    close();
}

// Reached from the window shortcut and from keyPressEvent, so Esc acts alike by both ways: it
// cancels a pending edit first, and a further press closes the dialog.
void TFrmCodeMan::escapePressed()
{
    if (tbCancel->isEnabled())
        tbCancelClick();
    else
        tbExitClick();
}

void TFrmCodeMan::keyPressEvent(QKeyEvent* event)
{
    // The dialog's own Esc would close the window even with an edit pending.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        escapePressed();
    else
        QDialog::keyPressEvent(event);
}

// Adds two keys to the editable grid. Returning true consumes the key, so the table does not act
// on it as well; all other events go on to the base class.
bool TFrmCodeMan::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != grdEdit || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const int row = grdEdit->currentIndex().row();
    // In a batch of four rows, Down on row 3 appends row 4 and opens it. An empty batch has no
    // current row and fails the test for row, so rows().last() below is not called on an empty
    // list.
    if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && row >= 0
        && row == m_edit->rowCount() - 1) {
        // As in a data grid: moving down from the last entry appends one, unless that entry is
        // itself a new one still empty.
        const CodeListModel::Row& last = m_edit->rows().last();
        // The key is consumed here too, so pressing Down repeatedly does not pile up blank
        // entries.
        if (last.id == 0 && last.name.isEmpty())
            return true;
        const QModelIndex index = m_edit->index(m_edit->appendEmptyRow(), CodeListModel::ColName);
        grdEdit->setCurrentIndex(index);
        grdEdit->edit(index);
        return true;
    }
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier && row >= 0) {
        // Taken out of the pending batch only; "取消" brings it back.
        m_edit->removeRows(row, 1);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Returns when the dialog has been closed. The position is set before exec, which blocks until
// then.
void ShowCodeMan(DataServices& dm, QWidget* parent)
{
    TFrmCodeMan form(dm, parent);
    DispFormPos(&form, 1);
    form.exec();
}
