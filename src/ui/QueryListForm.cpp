/*
 * Builds the query window and runs its cycle: the filter fields give a query, the query fills the
 * grid, and the grid feeds navigation, printing and export. Lists plug in through virtual hooks
 * called by FormShow, tbQueryClick and the report callbacks. enableResultCommands switches the
 * commands that need a result, off on opening and on at each query. The filter helpers share a row
 * and place cursor and must run before the first showing, because FormShow sets up only the date
 * pairs and picker it finds then. Keys trigger the same actions as the buttons.
 */
#include "QueryListForm.h"

#include "CheckedDateEdit.h"
#include "DataGridLayout.h"
#include "DateRangeText.h"
#include "DeptRestriction.h"
#include "FormHelpers.h"
#include "GridExport.h"
#include "GridPrint.h"
#include "HostServices.h"
#include "OperState.h"
#include "Product.h"
#include "ReportRunner.h"
#include "StandardIcon.h"
#include "TFrmDispFieldXZ.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Calls none of the virtual hooks: during this constructor a call would not reach the overrides of
// the derived list. They wait for FormShow.
QueryListForm::QueryListForm(DataServices& dm, const Settings& settings, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_settings(settings)
{
    resize(900, 600);
    setSizeGripEnabled(true);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(24, 24));
    tbQuery
        = toolAction(QStringLiteral("tbQuery"), QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    // addCommand takes the action just before tbFirst to be this separator, so nothing may be put
    // between the two.
    ToolBar1->addSeparator();
    tbFirst = toolAction(QStringLiteral("tbFirst"), QStringLiteral("首项"), QStyle::SP_MediaSkipBackward);
    tbPrior = toolAction(QStringLiteral("tbPrior"), QStringLiteral("前项"), QStyle::SP_ArrowBack);
    tbNext = toolAction(QStringLiteral("tbNext"), QStringLiteral("后项"), QStyle::SP_ArrowForward);
    tbLast = toolAction(QStringLiteral("tbLast"), QStringLiteral("末项"), QStyle::SP_MediaSkipForward);
    ToolBar1->addSeparator();
    tbPrint = toolAction(QStringLiteral("tbPrint"), QStringLiteral("打印"), QStyle::SP_DialogSaveButton);
    tbSet = toolAction(QStringLiteral("tbSet"), QStringLiteral("设置"), QStyle::SP_FileDialogDetailedView);
    tbExpert = toolAction(QStringLiteral("tbExpert"), QStringLiteral("导出"), QStyle::SP_DriveFDIcon);
    ToolBar1->addSeparator();
    tbExit = toolAction(QStringLiteral("tbExit"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    // Without gridPrintMenu the three pointers stay null, and enableResultCommands tests miPrint
    // to tell the two set-ups apart.
    if (m_settings.gridPrintMenu) {
        pmPrint = new QMenu(this);
        miPrint = pmPrint->addAction(QStringLiteral("打印格式一"));
        miPrint->setObjectName(QStringLiteral("miPrint"));
        miPrint1 = pmPrint->addAction(QStringLiteral("打印格式二"));
        miPrint1->setObjectName(QStringLiteral("miPrint1"));
        tbPrint->setMenu(pmPrint);
        // The face of the button still triggers tbPrint; only its arrow opens the menu.
        if (auto* button = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(tbPrint)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
        connect(miPrint, &QAction::triggered, this, &QueryListForm::miPrintClick);
        connect(miPrint1, &QAction::triggered, this, &QueryListForm::miPrint1Click);
    }

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    m_filterLayout = new QGridLayout(GroupBox1);
    m_filterLayout->setContentsMargins(8, 6, 8, 6);
    m_filterLayout->setHorizontalSpacing(6);
    m_filterLayout->setVerticalSpacing(4);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setMultiSelect(m_settings.multiSelect);
    // Titles sort only what a query has loaded; before the first query they do nothing.
    DBGridEh1->setHeadingSort(DataGrid::HeadingSort::Off);
    N1 = new QAction(QStringLiteral("显示字段列表"), DBGridEh1->view());
    N1->setObjectName(QStringLiteral("N1"));
    N2 = new QAction(QStringLiteral("保存当前设置"), DBGridEh1->view());
    N2->setObjectName(QStringLiteral("N2"));
    // With this policy the view makes its context menu from its own actions, so N1 and N2 must be
    // added to the view itself.
    DBGridEh1->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGridEh1->view()->addAction(N1);
    DBGridEh1->view()->addAction(N2);

    // tbQueryClick writes to panel index 2 and FormShow to index 3, so the list of widths must
    // keep at least four entries.
    StatusBar1 = MakeStatusPanels(this, {120, 120, 120, 50}, 3, &StatusPanels);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(2);
    layout->addWidget(ToolBar1);
    layout->addWidget(GroupBox1);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(StatusBar1);

    // Connected through member pointers, so a derived override of tbPrintClick or tbSetClick is
    // the one that runs.
    connect(tbQuery, &QAction::triggered, this, &QueryListForm::tbQueryClick);
    connect(tbFirst, &QAction::triggered, this, &QueryListForm::tbFirstClick);
    connect(tbPrior, &QAction::triggered, this, &QueryListForm::tbPriorClick);
    connect(tbNext, &QAction::triggered, this, &QueryListForm::tbNextClick);
    connect(tbLast, &QAction::triggered, this, &QueryListForm::tbLastClick);
    connect(tbPrint, &QAction::triggered, this, &QueryListForm::tbPrintClick);
    connect(tbSet, &QAction::triggered, this, &QueryListForm::tbSetClick);
    connect(tbExpert, &QAction::triggered, this, &QueryListForm::tbExpertClick);
    connect(tbExit, &QAction::triggered, this, &QueryListForm::tbExitClick);
    connect(N1, &QAction::triggered, this, &QueryListForm::N1Click);
    connect(N2, &QAction::triggered, this, &QueryListForm::N2Click);

    EnterMovesFocus::install(this);
    // The form sees its keys before the control that has the focus.
    qApp->installEventFilter(this);
}

QueryListForm::~QueryListForm() = default;

QAction* QueryListForm::toolAction(const QString& name, const QString& text, int icon)
{
    QAction* a = ToolBar1->addAction(StandardIcon(QStyle::StandardPixmap(icon)), text);
    a->setObjectName(name);
    return a;
}

QAction* QueryListForm::addCommand(const QString& name, const QString& text, bool needsResult)
{
    auto* a = new QAction(StandardIcon(QStyle::SP_FileIcon), text, ToolBar1);
    a->setObjectName(name);
    // After "查询" and any command added before, ahead of the separator that opens navigation.
    const QList<QAction*> actions = ToolBar1->actions();
    ToolBar1->insertAction(actions.at(actions.indexOf(tbFirst) - 1), a);
    // Only the list entry is made here, not the disabled state. FormShow disables the listed
    // commands, so one added after the first showing would start enabled.
    if (needsResult)
        m_resultCommands << a;
    return a;
}

// Does nothing while the current row is still empty, so repeated calls leave no blank row.
void QueryListForm::newFilterRow()
{
    if (m_filterColumn > 0) {
        ++m_filterRow;
        m_filterColumn = 0;
    }
}

// Each place takes two layout columns, one for the caption and one for the field. A span of 2 at
// place 1 puts the label in column 2 and the field in columns 3 to 5, as 2 * 2 - 1 = 3.
void QueryListForm::addFilter(const QString& caption, QWidget* field, int span)
{
    // A span wider than the row is cut to the row, since no new row could hold it either.
    span = qBound(1, span, m_filterColumns);
    // With three places, a span of 2 at place 2 would end at 4, so it moves to a new row and the
    // third place stays empty.
    if (m_filterColumn + span > m_filterColumns)
        newFilterRow();
    auto* label = new QLabel(caption, GroupBox1);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(field);
    field->setParent(GroupBox1);
    m_filterLayout->addWidget(label, m_filterRow, 2 * m_filterColumn);
    m_filterLayout->addWidget(field, m_filterRow, 2 * m_filterColumn + 1, 1, 2 * span - 1);
    m_filterLayout->setColumnStretch(2 * m_filterColumn + 1, 1);
    m_filterColumn += span;
}

// Both edits sit in one widget, so addFilter can place the pair as a single field with one
// caption. It asks for two places.
QueryListForm::DateRange QueryListForm::addDateRange(
    const QString& caption, const QString& fromName, const QString& toName)
{
    auto* pair = new QWidget(GroupBox1);
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    DateRange range {new CheckedDateEdit(pair), new CheckedDateEdit(pair)};
    range.from->setObjectName(fromName);
    range.to->setObjectName(toName);
    row->addWidget(new QLabel(QStringLiteral("自"), pair));
    row->addWidget(range.from, 1);
    row->addWidget(new QLabel(QStringLiteral("至"), pair));
    row->addWidget(range.to, 1);
    addFilter(caption, pair, 2);
    setTabOrder(range.from, range.to);
    // dateRangeText reads the first entry of m_dateRanges, the same pair these two pointers name.
    if (m_dateRanges.isEmpty()) {
        dtpFromDate = range.from;
        dtpToDate = range.to;
    }
    m_dateRanges << range;
    return range;
}

QComboBox* QueryListForm::addDeptPicker(const QString& caption)
{
    cbbUseDept = new QComboBox(GroupBox1);
    cbbUseDept->setObjectName(QStringLiteral("cbbUseDept"));
    cbbUseDept->setEditable(true);
    cbbUseDept->setInsertPolicy(QComboBox::NoInsert);
    addFilter(caption, cbbUseDept);
    return cbbUseDept;
}

// The date of an unticked end is passed on too, with its flag off, so the receiver must look at
// the flags.
DateRangeFilter QueryListForm::DateRange::filter() const
{
    return {from->isChecked(), from->date(), to->isChecked(), to->date()};
}

void QueryListForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Hiding and showing the same form again keeps its dates and its result. Waiting for the first
    // showing also means the derived constructor has finished its fields and columns.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void QueryListForm::FormShow()
{
    // Read once, so every pair gets the same day even if midnight passes during the loop.
    const QDate today = QDate::currentDate();
    for (const DateRange& r : std::as_const(m_dateRanges)) {
        r.from->setDate(QDate(today.year(), today.month(), 1));
        r.from->setChecked(false);
        r.to->setDate(today);
        r.to->setChecked(false);
    }
    LoadGridLayout(m_dm, DBGridEh1, m_settings.layoutName);
    // The picker is optional: cbbUseDept stays null unless the list called addDeptPicker.
    if (cbbUseDept)
        ApplyDeptPicker(cbbUseDept, DeptRestriction::DeptPicker(m_dm, CurOper()));
    formShowing();
    // Comes after formShowing, so a result command enabled by the hook is still switched off
    // before any query.
    enableResultCommands(false);
    StatusPanels[3]->setText(Product::StatusCaption() + QStringLiteral("  "));
}

void QueryListForm::enableResultCommands(bool enabled)
{
    EnableNavButtons(this, enabled);
    for (QAction* a : std::as_const(m_resultCommands))
        a->setEnabled(enabled);
    // The runner is looked up at each call, so one installed after the form opened counts from the
    // next query.
    const bool reports = ReportRunner::instance() && !m_settings.templateName.isEmpty();
    tbSet->setEnabled(enabled && reports);
    // With the drop-down, miPrint follows reports alone, even before a query; the row count check
    // in miPrintClick covers that case.
    if (miPrint)
        miPrint->setEnabled(reports); // the grid print of the drop-down needs no engine
    else
        tbPrint->setEnabled(enabled && reports);
}

void QueryListForm::tbQueryClick()
{
    enableResultCommands(true);
    DBGridEh1->setHeadingSort(m_settings.headingSort);
    std::unique_ptr<RowSource> computed;
    // True with rows shows them, true with null closes the grid, and false reads rowQuery(). Only
    // computed rows have their footers fitted here.
    if (computeRows(&computed)) {
        if (computed) {
            DBGridEh1->openRows(std::move(computed));
            fitFooterSums();
        } else
            DBGridEh1->close();
    } else {
        DBGridEh1->open(m_dm, rowQuery());
    }
    // Read after all branches, so the count belongs to what the grid holds now and not to the
    // previous result.
    StatusPanels[2]->setText(QStringLiteral("记录数/") + QString::number(DBGridEh1->rowCount()));
}

void QueryListForm::fitFooterSums()
{
    // A sum is the widest figure of its column and is cut short in a column laid out for the
    // rows: the column grows to show it whole (the footer keeps four pixels either side).
    const QFontMetrics metrics = DBGridEh1->fontMetrics();
    for (int i = 0; i < DBGridEh1->columnCount(); ++i) {
        // A copy: the new width takes effect only through setColumn below.
        GridColumn c = DBGridEh1->column(i);
        if (c.footerKind != FooterKind::Sum || !c.visible)
            continue;
        // A sum 90 pixels wide needs 102, so a column of 80 grows to 102 while one of 120 is left
        // alone. Columns are never narrowed.
        const int needed = metrics.horizontalAdvance(DBGridEh1->footerText(i)) + 12;
        if (needed > c.width) {
            c.width = needed;
            DBGridEh1->setColumn(i, c);
        }
    }
}

void QueryListForm::tbFirstClick()
{
    DBGridEh1->setCurrentRow(0);
    // Without this setting, moving through the rows leaves the state of the four buttons alone.
    if (!m_settings.navigationSetsButtons)
        return;
    tbFirst->setEnabled(false);
    tbPrior->setEnabled(false);
    tbNext->setEnabled(true);
    tbLast->setEnabled(true);
}

void QueryListForm::tbPriorClick()
{
    const int row = DBGridEh1->currentRow();
    if (!m_settings.navigationSetsButtons) {
        // From row 0 this gives 0 again and not -1.
        DBGridEh1->setCurrentRow(qMax(0, row - 1));
        return;
    }
    // The buttons go off at the press that finds no row to move to, not on arrival. From row 1,
    // one press moves to row 0 and leaves both enabled; the next disables them.
    if (row <= 0) {
        tbFirst->setEnabled(false);
        tbPrior->setEnabled(false);
    } else {
        DBGridEh1->setCurrentRow(row - 1);
    }
    tbNext->setEnabled(true);
    tbLast->setEnabled(true);
}

void QueryListForm::tbNextClick()
{
    const int row = DBGridEh1->currentRow();
    if (!m_settings.navigationSetsButtons) {
        if (row < DBGridEh1->rowCount() - 1)
            DBGridEh1->setCurrentRow(row + 1);
        return;
    }
    // With five rows the last is row 4: a press at row 3 moves there and leaves both buttons
    // enabled, and a further press disables them.
    if (row >= DBGridEh1->rowCount() - 1) {
        tbNext->setEnabled(false);
        tbLast->setEnabled(false);
    } else {
        DBGridEh1->setCurrentRow(row + 1);
    }
    tbFirst->setEnabled(true);
    tbPrior->setEnabled(true);
}

void QueryListForm::tbLastClick()
{
    DBGridEh1->setCurrentRow(DBGridEh1->rowCount() - 1);
    if (!m_settings.navigationSetsButtons)
        return;
    tbFirst->setEnabled(true);
    tbPrior->setEnabled(true);
    // The jump disables its side at once, where tbNextClick needs one more press at the last row.
    tbNext->setEnabled(false);
    tbLast->setEnabled(false);
}

// Unknown names give an invalid QVariant, so an override can answer its own names and pass the
// rest to this one.
QVariant QueryListForm::reportVariable(const QString& name) const
{
    if (name == QLatin1String("memoDate"))
        return dateRangeText(m_settings.datePrefix);
    if (name == QLatin1String("sCurKHname"))
        return CurOper().CompanyName;
    return {};
}

QString QueryListForm::dateRangeText(const QString& word) const
{
    if (m_dateRanges.isEmpty())
        return QString();
    // Later pairs do not appear in the text. The ticks and dates are read from the fields as they
    // stand now, not as they were when the query ran.
    const DateRangeFilter r = m_dateRanges.first().filter();
    return DateRangeText(r.from, r.fromOn, r.to, r.toOn, word);
}

QString QueryListForm::gridPrintHeader() const
{
    return dateRangeText(QString());
}

void QueryListForm::tbPrintClick()
{
    miPrintClick();
}

void QueryListForm::miPrintClick()
{
    ReportRunner* runner = ReportRunner::instance();
    // An enabled command does not prove there are rows: tbQueryClick enables the commands before
    // it fills the grid, and the query may find nothing.
    if (!runner || m_settings.templateName.isEmpty() || DBGridEh1->rowCount() == 0)
        return;
    // The lambda calls the virtual reportVariable, so names answered by a derived list reach the
    // report as well.
    runner->previewWithTexts(
        m_settings.templateName, DBGridEh1, [this](const QString& n) { return reportVariable(n); },
        reportTexts());
}

void QueryListForm::miPrint1Click()
{
    // Needs no report template, so templateName is not checked. PrintGrid also remembers the fit 0
    // given here for later calls that pass neither 0 nor 1.
    PrintGrid(DBGridEh1, windowTitle(), 0, QStringLiteral("date"), gridPrintHeader());
}

void QueryListForm::tbSetClick()
{
    ReportRunner* runner = ReportRunner::instance();
    // The row count is not checked, unlike in miPrintClick, so the template can be designed over
    // an empty result.
    if (!runner || m_settings.templateName.isEmpty())
        return;
    runner->design(
        m_settings.templateName, DBGridEh1, [this](const QString& n) { return reportVariable(n); });
}

void QueryListForm::tbExpertClick()
{
    ExportGridToExcel(DBGridEh1, m_settings.exportTitle, true);
}

void QueryListForm::tbExitClick()
{
    reject();
}

void QueryListForm::N1Click()
{
    ChooseGridColumns(DBGridEh1);
}

void QueryListForm::N2Click()
{
    // Uses the key that FormShow loads from, which brings the saved layout back when the list is
    // next opened.
    AskSaveGridLayout(m_dm, DBGridEh1, m_settings.layoutName);
}

// Installed on qApp, so it is called for events of other windows too. A null from FormKeyPress
// lets the event go on; true from formKey stops it before the focused control gets it.
bool QueryListForm::eventFilter(QObject* watched, QEvent* event)
{
    QKeyEvent* key = FormKeyPress(this, watched, event, {Qt::Key_Home, Qt::Key_End});
    return key && formKey(key);
}

bool QueryListForm::formKey(QKeyEvent* key)
{
    // Keys of the numeric pad carry a modifier of their own; left in, it would make their PgUp or
    // End fail the tests below.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    // Stands before the modifier check, which would turn Ctrl+Q away. The key is consumed even
    // while tbQuery is disabled.
    if (key->key() == Qt::Key_Q && mods == Qt::ControlModifier) {
        if (tbQuery->isEnabled())
            tbQuery->trigger();
        return true;
    }
    // Combinations such as Shift+End go on to the focused control.
    if (mods != Qt::NoModifier)
        return false;
    QAction* command = nullptr;
    switch (key->key()) {
    case Qt::Key_Escape:
        command = tbExit;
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
        return false;
    }
    // trigger() does nothing on a disabled action, so returning false passes the key on instead of
    // swallowing it without effect.
    if (!command->isEnabled())
        return false;
    command->trigger();
    return true;
}
