/*
 * Lists what falls due within a number of days in three grids: client records, lendings and assets
 * at the end of their useful life. FormShow() reads the flag and the day count from the ini file,
 * loads the grid layouts and calls listRows(); FormClose() writes both settings back.
 * ShowAtStart() runs that load before the window is visible and drops the window when nothing is
 * due. The m_shown flag ties these together: it keeps the load to one run and lets the settings be
 * written only after they were read.
 */
#include "TfrmAwokeGl.h"

#include "DataGrid.h"
#include "DataGridLayout.h"
#include "FormParts.h"
#include "IniFile.h"
#include "OperState.h"
#include "Reminders.h"
#include "ReportRunner.h"
#include "TFrmDispFieldXZ.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const QString kSection = QStringLiteral("set");
const QString kFlag = QStringLiteral("awokeflag");
const QString kDays = QStringLiteral("awokeday");
const QString kClientLayout = QStringLiteral("awokegl1");
const QString kBorrowLayout = QStringLiteral("awokegl2");
const QString kLifeLayout = QStringLiteral("awokegl3");

// Due today (and, for lendings, overdue): red on the button face, as the lists draw alerts.
std::optional<DataGridRowColors> dueColors(const DataGridRow& row)
{
    // A null count must be ruled out first, because toInt() would turn it into 0 and colour the
    // row. Counts of 0 and -3 come out red, while 1 keeps the normal colours.
    const QVariant days = row.value(QStringLiteral("F_num"));
    if (!days.isNull() && days.toInt() <= 0)
        return DataGrid::alertColors();
    return std::nullopt;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// A heading above its grid, one pane of the splitter.
QWidget* pane(QLabel* title, DataGrid* grid, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);
    title->setParent(w);
    grid->setParent(w);
    layout->addWidget(title);
    // The stretch of 1 gives the grid all the spare height, so the heading keeps its own.
    layout->addWidget(grid, 1);
    return w;
}

} // namespace

// Qt::Window makes this a separate window although it has a parent. The services and the ini file
// are held by reference and the ini file is written on closing, so both must outlive the window.
TfrmAwokeGl::TfrmAwokeGl(DataServices& dm, IniFile& config, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_dm(dm)
    , m_config(config)
{
    setObjectName(QStringLiteral("frmAwokeGl"));
    setWindowTitle(QStringLiteral("业务提醒"));
    resize(900, 620);

    Label1 = heading(QStringLiteral("业务提醒"), this);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({ListColumn("F_name", "用户名称", 140), ListColumn("F_linkman", "联系人", 70),
        ListColumn("F_phone", "联系电话", 100), ListColumn("F_address", "联系地址", 160),
        ListColumn("F_dqcode", "机身编号", 100), ListColumn("F_dqtype", "机型", 90),
        ListColumn("F_dqNum", "台数", 50, "0.##", 2),
        ListColumn("F_buyDate", "购买日期", 80, "yyyy-MM-dd", 1),
        ListColumn("F_begDate", "初装日期", 80, "yyyy-MM-dd", 1),
        ListColumn("F_endDate", "装毕日期", 80, "yyyy-MM-dd", 1), ListColumn("F_empname", "业务员", 70),
        ListColumn("F_FWname", "维护工程师", 80), ListColumn("F_suppler", "销售网点", 110),
        ListColumn("F_num", "天数", 50, "", 2)});

    Label2 = heading(QStringLiteral("借用到期提醒"), this);
    DBGridEh2 = new DataGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setColumns({ListColumn("F_ZCcode", "资产编号", 100), ListColumn("F_ZCname", "资产名称", 140),
        ListColumn("F_spec", "规格型号", 100), ListColumn("F_JYname", "借用人", 80),
        ListColumn("F_JYdept", "借用部门", 100), ListColumn("F_JYdate", "借用日期", 80, "yyyy-MM-dd", 1),
        ListColumn("F_NHdate", "拟还日期", 80, "yyyy-MM-dd", 1),
        ListColumn("F_amount", "数量", 60, "0.##", 2), ListColumn("F_num", "剩余天数", 70, "", 2)});

    Label3 = heading(QStringLiteral("资产使用年限到期提醒"), this);
    DBGridEh3 = new DataGrid(this);
    DBGridEh3->setObjectName(QStringLiteral("DBGridEh3"));
    DBGridEh3->setColumns({ListColumn("F_code", "资产编号", 100), ListColumn("F_name", "资产名称", 140),
        ListColumn("F_spec", "规格型号", 100), ListColumn("F_useDept", "使用部门", 100),
        ListColumn("F_user", "保管人员", 80), ListColumn("F_begDate", "启用日期", 80, "yyyy-MM-dd", 1),
        ListColumn("F_UseYears", "预计使用年限", 90, "", 2), ListColumn("F_Method", "折旧方法", 110),
        ListColumn("F_lifeEnd", "到期日期", 80, "yyyy-MM-dd", 1),
        ListColumn("F_num", "剩余天数", 70, "", 2)});

    // One colour hook serves all three grids because each has its day count under the same field
    // name, F_num. A query that renamed it would lose its colouring.
    for (DataGrid* grid : {DBGridEh1, DBGridEh2, DBGridEh3}) {
        grid->setHeadingSort(DataGrid::HeadingSort::Sort);
        grid->setRowColorHook(dueColors);
    }
    addGridMenu(DBGridEh1, kClientLayout);
    addGridMenu(DBGridEh2, kBorrowLayout);
    addGridMenu(DBGridEh3, kLifeLayout);
    // The client grid is left out: its rows are client records, with no asset to open.
    for (DataGrid* grid : {DBGridEh2, DBGridEh3}) {
        // The grid pointer is captured by value, since the loop variable is gone by the time a row
        // is opened.
        connect(grid, &DataGrid::rowDoubleClicked, this, [this, grid](int row) { openAsset(grid, row); });
        connect(grid, &DataGrid::enterPressed, this, [this, grid](int row) { openAsset(grid, row); });
    }

    auto* splitter = new QSplitter(Qt::Vertical, this);
    // Keeps a pane from being dragged down to nothing, which would hide a whole list.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(pane(Label1, DBGridEh1, splitter));
    splitter->addWidget(pane(Label2, DBGridEh2, splitter));
    splitter->addWidget(pane(Label3, DBGridEh3, splitter));

    CheckBox1 = new QCheckBox(QStringLiteral("每次启动弹出提醒窗口"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    rseDate = new QSpinBox(this);
    rseDate->setObjectName(QStringLiteral("rseDate"));
    // The range also bounds the stored day count: an ini value of 5000 becomes 3650 in FormShow()
    // and is written back as 3650 on closing.
    rseDate->setRange(0, 3650);
    auto* days = new QLabel(QStringLiteral("天"), this);
    Button1 = new QPushButton(QStringLiteral("刷新(&R)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("打印(&P)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("关闭(&C)"), this);
    Button3->setObjectName(QStringLiteral("Button3"));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(CheckBox1);
    bottom->addStretch(1);
    bottom->addWidget(rseDate);
    bottom->addWidget(days);
    bottom->addSpacing(12);
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    bottom->addWidget(Button3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, &TfrmAwokeGl::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmAwokeGl::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmAwokeGl::Button3Click);
}

// The form deletes itself when closed, so a caller that keeps the returned pointer must not use it
// after that.
TfrmAwokeGl* TfrmAwokeGl::ShowAtStart(DataServices& dm, IniFile& config, QWidget* parent)
{
    if (!config.readBool(kSection, kFlag, false))
        return nullptr;
    auto* form = new TfrmAwokeGl(dm, config, parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    // Above the main window as a window that belongs to it (the window manager keeps it over its
    // parent), not above everything: a message box or a modal form of the program must come over
    // it, or the exit question would open behind it and the program would look frozen.
    // Listed before it is shown, so that a window with nothing due never flashes up.
    form->m_shown = true;
    // Called directly because no show event has come yet. With m_shown already set, the later
    // show() does not load the lists a second time.
    form->FormShow();
    if (form->nothingDue()) {
        // Deletion on close is deferred to the event loop, so the form is still valid while this
        // call finishes. FormClose() runs here too and writes back the settings just read.
        form->close();
        return nullptr;
    }
    form->show();
    form->raise();
    return form;
}

void TfrmAwokeGl::stepBehind()
{
    // The flags change on the window as it stands: setting them on the widget would hide it and
    // the window manager would place it anew.
    const Qt::WindowFlags flags = windowFlags() & ~Qt::WindowStaysOnTopHint;
    // This changes just the widget's own record of its flags; the native window gets them through
    // setFlags() below, if it has been created.
    overrideWindowFlags(flags);
    if (QWindow* window = windowHandle()) {
        window->setFlags(flags);
        // A window manager keeps a window above the one it belongs to: it belongs to none now.
        window->setTransientParent(nullptr);
    }
    // Comes last, because a window manager would keep the window above its parent for as long as
    // it belonged to it.
    lower();
}

// The actions are children of the view and go away with it, and the view builds its context menu
// from them. The key is copied into the lambda, so the caller's string need not last.
void TfrmAwokeGl::addGridMenu(DataGrid* grid, const QString& key)
{
    auto* choose = new QAction(QStringLiteral("显示字段列表"), grid->view());
    auto* save = new QAction(QStringLiteral("保存当前设置"), grid->view());
    grid->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->view()->addAction(choose);
    grid->view()->addAction(save);
    connect(choose, &QAction::triggered, this, [grid] { ChooseGridColumns(grid); });
    connect(save, &QAction::triggered, this, [this, grid, key] { AskSaveGridLayout(m_dm, grid, key); });
}

void TfrmAwokeGl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the window is hidden and shown. Without the flag each would
    // reload the settings and discard a changed day count or tick.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// A missing flag reads as off and a missing day count as 0. The spinner must be set before
// listRows(), which takes its number of days from there and not from the ini file.
void TfrmAwokeGl::FormShow()
{
    CheckBox1->setChecked(m_config.readBool(kSection, kFlag, false));
    rseDate->setValue(m_config.readInt(kSection, kDays, 0));
    // The stored layouts before the rows, so the columns are set when the rows arrive.
    LoadGridLayout(m_dm, DBGridEh1, kClientLayout);
    LoadGridLayout(m_dm, DBGridEh2, kBorrowLayout);
    LoadGridLayout(m_dm, DBGridEh3, kLifeLayout);
    listRows();
}

void TfrmAwokeGl::listRows()
{
    const int days = rseDate->value();
    // Taken once, so the three lists count from the same day even if midnight passes between the
    // queries.
    const QDate today = QDate::currentDate();
    const SqlStatement clients = Reminders::ClientRows(days, today, m_dm.dialect());
    const SqlStatement lendings = Reminders::BorrowRows(days, today, CurOper(), m_dm.dialect());
    const SqlStatement assets = Reminders::LifeEndRows(days, today, CurOper(), m_dm.dialect());
    // A lost connection is reported once: the lists after a failed one stay empty too.
    const bool ok = DBGridEh1->open(m_dm, clients.sql, clients.params)
        && DBGridEh2->open(m_dm, lendings.sql, lendings.params)
        && DBGridEh3->open(m_dm, assets.sql, assets.params);
    // Clears the three grids together: if the lendings fail after the clients were listed, the
    // client list is emptied as well, and no rows of an earlier refresh remain beside the failed
    // one.
    if (!ok) {
        for (DataGrid* grid : {DBGridEh1, DBGridEh2, DBGridEh3})
            grid->close();
    }
}

bool TfrmAwokeGl::nothingDue() const
{
    return DBGridEh1->rowCount() == 0 && DBGridEh2->rowCount() == 0 && DBGridEh3->rowCount() == 0;
}

void TfrmAwokeGl::Button1Click()
{
    listRows();
}

// Prints the client list alone; lendings and assets are not part of this report. Without a report
// runner or without client rows it does nothing. The lambda answers one variable, the company
// name, and returns an invalid QVariant for other names.
void TfrmAwokeGl::Button2Click()
{
    ReportRunner* runner = ReportRunner::instance();
    if (!runner || DBGridEh1->rowCount() == 0)
        return;
    runner->preview(QStringLiteral("frAwokeFx"), DBGridEh1, [](const QString& name) -> QVariant {
        if (name == QLatin1String("sCurKHname"))
            return CurOper().CompanyName;
        return {};
    });
}

void TfrmAwokeGl::Button3Click()
{
    close();
}

void TfrmAwokeGl::closeEvent(QCloseEvent* event)
{
    // The settings are saved before the base class handles the event, while the check box and the
    // spinner still exist.
    FormClose();
    QWidget::closeEvent(event);
}

void TfrmAwokeGl::FormClose()
{
    // A window never shown has not read the settings it would write back.
    if (!m_shown)
        return;
    // The day count is saved as the spinner stands, even if the lists were never refreshed with
    // it, and applies at the next load.
    m_config.writeBool(kSection, kFlag, CheckBox1->isChecked());
    m_config.writeInt(kSection, kDays, rseDate->value());
}

// F_mainID is read from the row by name although it is not among the grid's columns, so both
// queries must deliver it. A row without an id emits nothing.
void TfrmAwokeGl::openAsset(DataGrid* grid, int row)
{
    const QVariant id = grid->value(row, QStringLiteral("F_mainID"));
    if (!id.isNull())
        Q_EMIT assetChosen(id);
}
