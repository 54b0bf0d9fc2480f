/*
 * Runs a list window for one kind of record: a grid filled by a query, a filter bar, a value list
 * on the left, and commands to add, edit, approve, delete, print and export. Settings supplies the
 * texts, columns and templates, while virtual methods supply the SQL statement, the value names
 * and the editor. Filter changes pass through requery(), which lets them reach RunQuery() only
 * once the form has been shown and is not being filled by code. After a change to a row,
 * reopenOn() reloads the grid and puts the cursor back. The approve and navigation buttons are
 * recomputed from the grid's current row after each of these steps.
 */
#include "RecordManForm.h"

#include "CheckedDateEdit.h"
#include "DataGrid.h"
#include "DataGridLayout.h"
#include "DateRangeText.h"
#include "FormHelpers.h"
#include "GridExport.h"
#include "HostServices.h"
#include "OperState.h"
#include "Product.h"
#include "ReportRunner.h"
#include "SqlValue.h"
#include "StandardIcon.h"
#include "TFrmDispFieldXZ.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

RecordManForm::RecordManForm(DataServices& dm, const Settings& settings, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_settings(settings)
{
    resize(1000, 640);
    setSizeGripEnabled(true);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(24, 24));
    // The object name is set on each action so that it can be found by name; the toolbar owns the
    // action.
    auto tool = [this](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        QAction* a = ToolBar1->addAction(StandardIcon(icon), text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    tbNew = tool("tbNew", QStringLiteral("新增"), QStyle::SP_FileIcon);
    tbEdit = tool("tbEdit", QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    tbPZ = tool("tbPZ", QStringLiteral("批准"), QStyle::SP_DialogApplyButton);
    tbDel = tool("tbDel", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    ToolBar1->addSeparator();
    tbFirst = tool("tbFirst", QStringLiteral("首项"), QStyle::SP_MediaSkipBackward);
    tbPrior = tool("tbPrior", QStringLiteral("前项"), QStyle::SP_ArrowBack);
    tbNext = tool("tbNext", QStringLiteral("后项"), QStyle::SP_ArrowForward);
    tbLast = tool("tbLast", QStringLiteral("末项"), QStyle::SP_MediaSkipForward);
    ToolBar1->addSeparator();
    tbPrint = tool("tbPrint", QStringLiteral("打印"), QStyle::SP_DialogSaveButton);
    tbset = tool("tbset", QStringLiteral("设置"), QStyle::SP_FileDialogContentsView);
    ToolButton1 = tool("ToolButton1", QStringLiteral("导出"), QStyle::SP_DriveFDIcon);
    ToolBar1->addSeparator();
    tbExit = tool("tbExit", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    // A list without an approver column has no approval, so the command is hidden, not merely
    // disabled.
    tbPZ->setVisible(!m_settings.approverField.isEmpty());

    // 打印 and 设置 each drop down the list's templates; the button itself runs the first.
    auto* printMenu = new QMenu(this);
    auto* setMenu = new QMenu(this);
    // Object names count from 1 while the captured index counts from 0: the first template gets
    // nPrint1 and calls PrintReport(0). Capturing i by value matters, since the loop variable is
    // gone when the action fires.
    for (int i = 0; i < m_settings.reports.size(); ++i) {
        QAction* p = printMenu->addAction(m_settings.reports[i].caption);
        p->setObjectName(QStringLiteral("nPrint%1").arg(i + 1));
        connect(p, &QAction::triggered, this, [this, i] { PrintReport(i); });
        nPrint << p;
        QAction* d = setMenu->addAction(m_settings.reports[i].caption);
        d->setObjectName(QStringLiteral("nSet%1").arg(i + 1));
        connect(d, &QAction::triggered, this, [this, i] { DesignReport(i); });
        nSet << d;
    }
    // With one template or none a drop-down would offer no choice, so the buttons stay plain. They
    // still pass index 0, which PrintReport() and DesignReport() reject when the template list is
    // empty.
    if (m_settings.reports.size() > 1) {
        tbPrint->setMenu(printMenu);
        tbset->setMenu(setMenu);
        for (QAction* a : {tbPrint, tbset})
            if (auto* b = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(a)))
                b->setPopupMode(QToolButton::MenuButtonPopup);
    }

    // The filter bar.
    auto* filterBar = new QWidget(this);
    m_filterBar = new QHBoxLayout(filterBar);
    m_filterBar->setContentsMargins(6, 4, 6, 4);
    m_filterBar->setSpacing(6);
    ComboBox1 = new QComboBox(filterBar);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(m_settings.queryTypes);
    // Starts with nothing chosen, so queryType() answers -1 until the operator picks a column.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setMinimumWidth(110);
    Edit1 = new QLineEdit(filterBar);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setProperty("imeMode", QStringLiteral("chinese"));
    dtpFromDate = new CheckedDateEdit(filterBar);
    dtpFromDate->setObjectName(QStringLiteral("dtpFromDate"));
    dtpToDate = new CheckedDateEdit(filterBar);
    dtpToDate->setObjectName(QStringLiteral("dtpToDate"));
    SpeedButton1 = new QToolButton(filterBar);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("查询"));
    SpeedButton2 = new QToolButton(filterBar);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setIcon(StandardIcon(QStyle::SP_FileDialogListView));
    SpeedButton2->setToolTip(QStringLiteral("显示或隐藏左边的列表"));
    SpeedButton2->setCheckable(true);
    // Checked from the start to match the visible Panel1; the toggled signal, connected further
    // down, then keeps the two in step.
    SpeedButton2->setChecked(true);
    auto label = [filterBar](const QString& text) { return new QLabel(text, filterBar); };
    m_filterBar->addWidget(label(QStringLiteral("查询类型：")));
    m_filterBar->addWidget(ComboBox1);
    m_filterBar->addWidget(label(QStringLiteral("查询内容：")));
    m_filterBar->addWidget(Edit1, 1);
    m_filterBar->addWidget(label(m_settings.dateCaption + QStringLiteral("自")));
    m_filterBar->addWidget(dtpFromDate);
    m_filterBar->addWidget(label(QStringLiteral("至")));
    m_filterBar->addWidget(dtpToDate);
    m_filterBar->addWidget(SpeedButton1);
    m_filterBar->addWidget(SpeedButton2);

    // The left panel: the value list over its type and "刷新列表".
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* left = new QVBoxLayout(Panel1);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(4);
    // Column 0 holds a running number and column 1 the value; listValue() reads column 1, so the
    // columns must not be swapped.
    vleList = new QTableWidget(0, 2, Panel1);
    vleList->setObjectName(QStringLiteral("vleList"));
    vleList->verticalHeader()->hide();
    vleList->horizontalHeader()->setStretchLastSection(true);
    vleList->setColumnWidth(0, 40);
    vleList->setSelectionBehavior(QAbstractItemView::SelectRows);
    vleList->setSelectionMode(QAbstractItemView::SingleSelection);
    vleList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cbbListType = new QComboBox(Panel1);
    cbbListType->setObjectName(QStringLiteral("cbbListType"));
    cbbListType->addItems(m_settings.listTypes);
    Button1 = new QPushButton(QStringLiteral("刷新列表"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    left->addWidget(vleList, 1);
    left->addWidget(cbbListType);
    left->addWidget(Button1);
    Panel1->setMinimumWidth(150);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setMultiSelect(true);
    N1 = new QAction(QStringLiteral("显示字段列表"), DBGridEh1->view());
    N1->setObjectName(QStringLiteral("N1"));
    N2 = new QAction(QStringLiteral("保存当前设置"), DBGridEh1->view());
    N2->setObjectName(QStringLiteral("N2"));
    // With this policy the view builds its context menu from its own actions, which is why N1 and
    // N2 are added to the view and not to the form.
    DBGridEh1->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGridEh1->view()->addAction(N1);
    DBGridEh1->view()->addAction(N2);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(Panel1);
    splitter->addWidget(DBGridEh1);
    // Only the grid has a stretch factor, so extra width goes to it when the window grows.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({170, 830});

    // The panel order is relied on later: index 2 shows the record count and index 3 the product
    // caption.
    StatusBar1 = MakeStatusPanels(this, {120, 120, 120, 50}, 3, &StatusPanels);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(2);
    layout->addWidget(ToolBar1);
    layout->addWidget(filterBar);
    layout->addWidget(splitter, 1);
    layout->addWidget(StatusBar1);

    connect(tbNew, &QAction::triggered, this, &RecordManForm::tbNewClick);
    connect(tbEdit, &QAction::triggered, this, &RecordManForm::tbEditClick);
    connect(tbPZ, &QAction::triggered, this, &RecordManForm::tbPZClick);
    connect(tbDel, &QAction::triggered, this, &RecordManForm::tbDelClick);
    connect(tbFirst, &QAction::triggered, this, &RecordManForm::tbFirstClick);
    connect(tbPrior, &QAction::triggered, this, &RecordManForm::tbPriorClick);
    connect(tbNext, &QAction::triggered, this, &RecordManForm::tbNextClick);
    connect(tbLast, &QAction::triggered, this, &RecordManForm::tbLastClick);
    connect(tbPrint, &QAction::triggered, this, [this] { PrintReport(0); });
    connect(tbset, &QAction::triggered, this, [this] { DesignReport(0); });
    connect(ToolButton1, &QAction::triggered, this, &RecordManForm::ToolButton1Click);
    connect(tbExit, &QAction::triggered, this, &QDialog::reject);
    connect(N1, &QAction::triggered, this, &RecordManForm::N1Click);
    connect(N2, &QAction::triggered, this, &RecordManForm::N2Click);

    // Takes no arguments, so the one lambda can serve signals with different parameters: text,
    // date, check box and cell click.
    auto requery = [this] { this->requery(); };
    connect(Edit1, &QLineEdit::textChanged, this, requery);
    // Another searched column searches the text there, or empties it (which reloads the list).
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        // An empty Edit1 has to be queried directly, because clearing it again would emit no
        // textChanged. In the other case clear() emits that signal, which runs the query once;
        // calling requery() here as well would run it twice.
        if (m_settings.keepSearchText || Edit1->text().isEmpty())
            this->requery();
        else
            Edit1->clear();
    });
    for (CheckedDateEdit* d : {dtpFromDate, dtpToDate}) {
        connect(d->dateEdit(), &QDateEdit::dateChanged, this, requery);
        connect(d->checkBox(), &QAbstractButton::toggled, this, requery);
    }
    connect(SpeedButton1, &QToolButton::clicked, this, &RecordManForm::RunQuery);
    connect(SpeedButton2, &QToolButton::toggled, Panel1, &QWidget::setVisible);
    // Reacts to mouse clicks only. The setCurrentCell() in FillValueList() and moves with the
    // arrow keys change the row without starting a query.
    connect(vleList, &QTableWidget::cellClicked, this, requery);
    connect(cbbListType, &QComboBox::currentIndexChanged, this, [this] {
        // Before the first show nothing is loaded yet; FormShow() fills the list itself.
        if (m_shown && !m_filling)
            FillValueList();
    });
    connect(Button1, &QPushButton::clicked, this, &RecordManForm::FillValueList);
    // Approval belongs to the row, so the caption of tbPZ has to follow the cursor as well as the
    // data.
    connect(DBGridEh1, &DataGrid::currentRowChanged, this, [this] {
        updateApproveButton();
        updateNavigation();
    });
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, &RecordManForm::tbEditClick);

    EnterMovesFocus::install(this);
    // The form sees its keys before the control that has the focus.
    qApp->installEventFilter(this);
}

RecordManForm::~RecordManForm() = default;

void RecordManForm::addFilterControl(QWidget* control)
{
    // The control joins the filter bar just before SpeedButton1, so several controls appear in the
    // order they were added. Its signals are not connected here; the caller has to link them to a
    // query.
    control->setParent(m_filterBar->parentWidget());
    m_filterBar->insertWidget(m_filterBar->indexOf(SpeedButton1), control);
}

void RecordManForm::requery()
{
    // Guards against queries while the constructor or FormShow() sets up the controls, as their
    // signals fire for changes made by code too.
    if (m_shown && !m_filling)
        RunQuery();
}

void RecordManForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The setup runs for the first show only; hiding the form and showing it again keeps the
    // filter and the grid as they were.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void RecordManForm::FormShow()
{
    m_shown = true;
    // Setting two dates and two check boxes could start up to four queries. They are held back
    // here, and FillValueList() then runs a single one.
    m_filling = true;
    const QDate today = QDate::currentDate();
    // The range starts as the current month up to today: opened on 17 May, it runs from 1 May to
    // 17 May.
    dtpFromDate->setDate(QDate(today.year(), today.month(), 1));
    dtpFromDate->setChecked(true);
    dtpToDate->setDate(today);
    dtpToDate->setChecked(true);
    m_filling = false;
    // The layout is loaded before the first query, and layoutLoaded() sits between the two so that
    // a subclass can adjust the columns before any data arrives.
    LoadGridLayout(m_dm, DBGridEh1, m_settings.layoutName);
    layoutLoaded();
    FillValueList();
    StatusPanels[3]->setText(Product::StatusCaption() + QStringLiteral("  "));
}

int RecordManForm::queryType() const
{
    return ComboBox1->currentIndex();
}

QString RecordManForm::queryText() const
{
    return Edit1->text().trimmed();
}

int RecordManForm::listType() const
{
    // An empty type box has index -1, which is raised to 0 so that callers can use the result as
    // an index.
    return qMax(0, cbbListType->currentIndex());
}

bool RecordManForm::listAll() const
{
    // Row 0 is "全部" and the rule rows follow it. With 2 rule rows, rows 0 to 2 count as all and
    // row 3 is the first value. No current row, -1, counts as all too. A caller therefore has to
    // ask listRuleRow() as well to tell a rule from the plain "全部".
    return vleList->currentRow() <= m_settings.ruleRows.size();
}

int RecordManForm::listRuleRow() const
{
    // Subtracting 1 skips "全部". With 2 rule rows, row 2 gives rule 1, while row 0 and row 3 both
    // give -1 for no rule.
    const int row = vleList->currentRow() - 1;
    return row >= 0 && row < m_settings.ruleRows.size() ? row : -1;
}

QString RecordManForm::listValue() const
{
    // Empty for "全部" and the rule rows, and also when the cell has no item.
    const QTableWidgetItem* item = listAll() ? nullptr : vleList->item(vleList->currentRow(), 1);
    return item ? item->text() : QString();
}

DateRangeFilter RecordManForm::dates() const
{
    // Both dates are passed along even when unticked; the flag beside each one tells whether that
    // bound applies.
    return {dtpFromDate->isChecked(), dtpFromDate->date(), dtpToDate->isChecked(), dtpToDate->date()};
}

void RecordManForm::FillValueList()
{
    // While the rows are rebuilt, requery() does nothing; the query wanted here is run explicitly
    // below.
    m_filling = true;
    vleList->setRowCount(0);
    auto addRow = [this](int number, const QString& name) {
        const int row = vleList->rowCount();
        vleList->insertRow(row);
        vleList->setItem(row, 0, new QTableWidgetItem(QString::number(number)));
        vleList->setItem(row, 1, new QTableWidgetItem(name));
    };
    addRow(0, QStringLiteral("全部"));
    for (const QString& rule : m_settings.ruleRows) {
        addRow(0, rule);
        // addRow() writes a number into column 0, which is blanked again because a rule is not one
        // of the numbered values.
        vleList->item(vleList->rowCount() - 1, 0)->setText(QString());
    }
    // The old selection went with the rows. "全部" is made current before RunQuery(), so the query
    // does not start from a selection that no longer exists.
    vleList->setCurrentCell(0, 1);
    m_filling = false;
    RunQuery();
    const int type = cbbListType->currentIndex();
    // A type without a title of its own takes its caption from the box: with 3 types and 2 titles,
    // type 2 shows the combo box text.
    vleList->setHorizontalHeaderLabels({QString(),
        type >= 0 && type < m_settings.listTitles.size() ? m_settings.listTitles[type]
                                                         : cbbListType->currentText()});
    bool ok = true;
    const QStringList names = valueListNames(listType(), &ok);
    // Values are numbered from 1 whatever the number of rule rows, so the number shown is not the
    // table row: with 2 rule rows, value 1 sits in row 3.
    for (int i = 0; i < names.size(); ++i)
        addRow(i + 1, names[i]);
}

void RecordManForm::RunQuery()
{
    // The grid is opened first, because the record count and both button updates read their state
    // from it.
    DBGridEh1->open(m_dm, statement());
    StatusPanels[2]->setText(QStringLiteral("记录数：") + QString::number(DBGridEh1->rowCount()));
    updateNavigation();
    updateApproveButton();
}

void RecordManForm::reopenOn(const QVariant& id)
{
    DBGridEh1->reopen();
    // The record may have been deleted or may no longer match the filter; the cursor then goes to
    // the last row. For an empty list that index is -1.
    if (!DBGridEh1->locate(QStringLiteral("F_ID"), id))
        DBGridEh1->setCurrentRow(DBGridEh1->rowCount() - 1);
    StatusPanels[2]->setText(QStringLiteral("记录数：") + QString::number(DBGridEh1->rowCount()));
    updateNavigation();
    updateApproveButton();
}

bool RecordManForm::currentApproved() const
{
    // The row count is tested first so that no value is read from an empty grid. Any approver text
    // other than blanks means approved.
    return DBGridEh1->rowCount() > 0
        && !SqlValue::text(DBGridEh1->value(m_settings.approverField)).trimmed().isEmpty();
}

void RecordManForm::updateApproveButton()
{
    const bool approved = currentApproved();
    // The button names what a click will do, not the present state: an approved row offers "撤消".
    tbPZ->setText(approved ? QStringLiteral("撤消") : QStringLiteral("批准"));
    tbPZ->setIcon(StandardIcon(approved ? QStyle::SP_DialogCancelButton : QStyle::SP_DialogApplyButton));
}

void RecordManForm::updateNavigation()
{
    // An empty grid or no current row gives row -1, which disables all four. With 3 rows and row 1
    // current, last is 2 and all four are enabled.
    const int row = DBGridEh1->currentRow();
    const int last = DBGridEh1->rowCount() - 1;
    tbFirst->setEnabled(row > 0);
    tbPrior->setEnabled(row > 0);
    tbNext->setEnabled(row >= 0 && row < last);
    tbLast->setEnabled(row >= 0 && row < last);
}

void RecordManForm::tbNewClick()
{
    openEditor(0);
}

void RecordManForm::tbEditClick()
{
    // A double click on the grid ends here as well, so the toolbar, the key and the mouse meet the
    // same refusals.
    if (DBGridEh1->rowCount() == 0) {
        ShowMess(m_settings.emptyEditText, MessError);
        return;
    }
    if (currentApproved()) {
        ShowMess(m_settings.approvedEditText, MessError);
        return;
    }
    // The values 0 here and 1 in tbEditClick() agree with ModeNew and ModeEdit of
    // RecordEditorBase; this one asks for an edit.
    openEditor(1);
}

void RecordManForm::tbPZClick()
{
    if (DBGridEh1->rowCount() == 0)
        return;
    const QVariant id = DBGridEh1->value(QStringLiteral("F_ID"));
    // Carries the version read together with the row, so the service is told which state of the
    // record the operator was looking at.
    const RowRef row = RowRef::fromFields(id, DBGridEh1->value(RowVersion::Column));
    // The same command toggles: an approved row gets an empty approver, which currentApproved()
    // reads as not approved, and any other row gets the current operator's name.
    const QString approver = currentApproved() ? QString() : CurOper().OperName;
    // Written at once and read back: after a refusal the row shows what is stored now.
    AssetRegisterService::SetApprover(m_dm, m_settings.kind, row, m_settings.approverField, approver);
    reopenOn(id);
}

void RecordManForm::tbDelClick()
{
    if (DBGridEh1->rowCount() == 0)
        return;
    // An approved record is refused before the question is asked, so the operator never confirms a
    // deletion that will not happen.
    if (currentApproved()) {
        ShowMess(m_settings.approvedDeleteText, MessWarning);
        return;
    }
    if (ShowMess(deleteQuestion(), MessConfirm) != MessYes)
        return;
    const QVariant id = DBGridEh1->value(QStringLiteral("F_ID"));
    const int row = DBGridEh1->currentRow();
    // The neighbour's id must be read before the deletion, while the row is still in the grid. In
    // a list of 5 the current row 1 gives row 2, and the last row 4 gives row 3.
    const QVariant next
        = DBGridEh1->value(row + 1 < DBGridEh1->rowCount() ? row + 1 : row - 1, QStringLiteral("F_ID"));
    const auto outcome = AssetRegisterService::DeleteAttachedRecord(
        m_dm, m_settings.kind, RowRef::fromFields(id, DBGridEh1->value(RowVersion::Column)));
    // After a failure the grid is left as it is. Any other outcome reloads it: on the neighbour
    // once the record is gone, otherwise on the same record, showing what is stored now.
    if (outcome == AssetRegisterService::DeleteOutcome::Failed)
        return;
    reopenOn(outcome == AssetRegisterService::DeleteOutcome::Deleted ? next : id);
}

void RecordManForm::tbFirstClick()
{
    DBGridEh1->setCurrentRow(0);
    updateNavigation();
}

void RecordManForm::tbPriorClick()
{
    // Stops at the first row, and with no current row, -1, it does not move either.
    if (DBGridEh1->currentRow() > 0)
        DBGridEh1->setCurrentRow(DBGridEh1->currentRow() - 1);
    updateNavigation();
}

void RecordManForm::tbNextClick()
{
    // With 3 rows, row 1 moves to 2 and row 2 stays. In an empty grid -1 is not less than -1, so
    // nothing moves.
    if (DBGridEh1->currentRow() < DBGridEh1->rowCount() - 1)
        DBGridEh1->setCurrentRow(DBGridEh1->currentRow() + 1);
    updateNavigation();
}

void RecordManForm::tbLastClick()
{
    DBGridEh1->setCurrentRow(DBGridEh1->rowCount() - 1);
    updateNavigation();
}

QVariant RecordManForm::reportVariable(const QString& name) const
{
    if (name == QLatin1String("memoDate")) {
        const DateRangeFilter r = dates();
        return DateRangeText(r.from, r.fromOn, r.to, r.toOn, QString());
    }
    if (name == QLatin1String("sCurKHname"))
        return CurOper().CompanyName;
    // An invalid QVariant stands for a name this form does not know.
    return {};
}

void RecordManForm::PrintReport(int index)
{
    ReportRunner* runner = ReportRunner::instance();
    // Printing needs at least one record, whereas DesignReport() leaves that check out so that a
    // template can be edited over an empty list.
    if (!runner || index < 0 || index >= m_settings.reports.size() || DBGridEh1->rowCount() == 0)
        return;
    // The lambda holds a pointer to the form, so the form has to live for as long as the runner
    // may ask for variables.
    runner->preview(m_settings.reports[index].templateName, DBGridEh1,
        [this](const QString& n) { return reportVariable(n); });
}

void RecordManForm::DesignReport(int index)
{
    ReportRunner* runner = ReportRunner::instance();
    if (!runner || index < 0 || index >= m_settings.reports.size())
        return;
    runner->design(m_settings.reports[index].templateName, DBGridEh1,
        [this](const QString& n) { return reportVariable(n); });
}

void RecordManForm::ToolButton1Click()
{
    ExportGridToExcel(DBGridEh1, m_settings.exportTitle, true);
}

void RecordManForm::N1Click()
{
    ChooseGridColumns(DBGridEh1);
}

void RecordManForm::N2Click()
{
    // Saving uses saveLayoutName while FormShow() loads by layoutName; the two settings are
    // independent, so a saved layout comes back on the next opening only if they refer to the same
    // one.
    AskSaveGridLayout(m_dm, DBGridEh1, m_settings.saveLayoutName);
}

bool RecordManForm::eventFilter(QObject* watched, QEvent* event)
{
    QKeyEvent* key = FormKeyPress(this, watched, event, {Qt::Key_Home, Qt::Key_End, Qt::Key_Delete});
    // Returning true keeps the event from the focused control, so that happens only when a command
    // really ran.
    return key && formKey(key);
}

bool RecordManForm::formKey(QKeyEvent* key)
{
    // The keypad flag is masked out so that Home, End and the paging keys on the numeric pad work
    // like the others. Other combinations, such as Shift+Delete, match neither branch and pass
    // through.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    QAction* command = nullptr;
    if (mods == Qt::ControlModifier) {
        if (key->key() == Qt::Key_A)
            command = tbNew;
        else if (key->key() == Qt::Key_E)
            command = tbEdit;
    } else if (mods == Qt::NoModifier) {
        switch (key->key()) {
        case Qt::Key_Escape:
            command = tbExit;
            break;
        case Qt::Key_Delete:
            command = tbDel;
            break;
        case Qt::Key_PageUp:
            command = tbPrior;
            break;
        case Qt::Key_PageDown:
            command = tbNext;
            break;
        case Qt::Key_End:
            command = tbLast;
            break;
        case Qt::Key_Home:
            command = tbFirst;
            break;
        default:
            break;
        }
    }
    // A shortcut obeys the state of its button. On the first row tbPrior is disabled, so PageUp is
    // not consumed and goes on to the control that has the focus.
    if (!command || !command->isEnabled() || !command->isVisible())
        return false;
    command->trigger();
    return true;
}
