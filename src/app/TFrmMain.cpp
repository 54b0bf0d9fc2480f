/*
 * Builds the main window and routes each command through one QAction and one handler, both kept by
 * code number. Construction makes the actions first and then places the same objects in menus,
 * toolbars and pop-ups, so hiding or enabling a command shows everywhere at once. A triggered
 * action looks up its handler at that moment, and setCommand() can supply or replace it at any
 * time. A login goes through ApplyLogin() to SetLimits(), which shows or hides commands by right.
 * Keys arrive through a filter on the application and end in runCommand(), which refuses what is
 * hidden or disabled.
 */
#include "TFrmMain.h"

#include "CategoryTreeView.h"
#include "DataGrid.h"
#include "HostServices.h"
#include "OperState.h"
#include "Product.h"
#include "Rights.h"
#include "TdmData.h"
#include "TFrmCodeMan.h"
#include "TFrmTreeCodeMan.h"
#include "TfrmAboutInfo.h"
#include "TfrmModPass.h"
#include "TfrmOperGl.h"
#include "TfrmOperLogin.h"
#include "WidgetHostServices.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Detail commands and the captions of the commands without a right of their own.
const QMap<int, QString>& extraCaptions()
{
    // A code that is also in Rights::Table() would get a second action in buildActions(), and
    // m_actions would keep only the later one.
    static const QMap<int, QString> captions = {
        {901, QStringLiteral("新增")},
        {902, QStringLiteral("修改")},
        {903, QStringLiteral("删除")},
        {904, QStringLiteral("更名")},
        {905, QStringLiteral("排序")},
        {906, QStringLiteral("导出")},
        {907, QStringLiteral("显示字段列表")},
        {908, QStringLiteral("保存当前设置")},
        {909, QStringLiteral("归还")},
        {408, QStringLiteral("固定资产年折旧表")},
        {Rights::BatchTypeChange, QStringLiteral("批量更改当前资产类型")},
        {TFrmMain::CmdReLogin, QStringLiteral("重新登录")},
        {TFrmMain::CmdToolbarReLogin, QStringLiteral("重新登录")},
        {TFrmMain::CmdExit, QStringLiteral("退出系统")},
        {TFrmMain::CmdClose, QStringLiteral("关闭")},
        {TFrmMain::CmdRefresh, QStringLiteral("刷新")},
        {TFrmMain::CmdSort, QStringLiteral("排序")},
        {TFrmMain::CmdClearImportRows, QStringLiteral("清空导入空行")},
        {TFrmMain::CmdViewToolbar, QStringLiteral("工具栏")},
        {TFrmMain::CmdViewNavigation, QStringLiteral("导航树")},
        {TFrmMain::CmdViewStatusBar, QStringLiteral("状态栏")},
        {TFrmMain::CmdCalculator, QStringLiteral("计算器")},
        {TFrmMain::CmdNotepad, QStringLiteral("笔记本")},
        {TFrmMain::CmdHelpFile, QStringLiteral("帮助文件")},
        {TFrmMain::CmdReadme, QStringLiteral("自述文件")},
        {TFrmMain::CmdWhatsNew, QStringLiteral("最新功能")},
        {TFrmMain::CmdAbout, QStringLiteral("关于我们")},
        {TFrmMain::CmdHomepage, QStringLiteral("浏览作者的网站")},
    };
    return captions;
}

// The desktop's calculator and text editor: the first one installed.
QString findProgram(const QStringList& candidates)
{
    // The order of the list is the order of preference. findExecutable() searches the PATH and
    // gives a full path, or an empty string when the name is not found there.
    for (const QString& c : candidates) {
        const QString path = QStandardPaths::findExecutable(c);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// With both kcalc and xcalc installed, for example, the command starts kcalc, because it stands
// earlier.
QStringList calculators()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("mate-calc"),
            QStringLiteral("galculator"), QStringLiteral("qalculate-gtk"), QStringLiteral("speedcrunch"),
            QStringLiteral("xcalc")};
}

QStringList textEditors()
{
    return {QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"), QStringLiteral("kate"),
            QStringLiteral("kwrite"), QStringLiteral("mousepad"), QStringLiteral("pluma"), QStringLiteral("xed"),
            QStringLiteral("featherpad"), QStringLiteral("leafpad"), QStringLiteral("geany")};
}

} // namespace

// The order of the build calls matters: buildActions() fills m_actions, from which the menus, the
// toolbar and the centre take their entries, and the handlers installed last work on the widgets
// made before them.
TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TFrmMain"));
    setWindowTitle(Product::ProductName() + Product::ProductVersion());
    setMinimumSize(900, 600);
    buildActions();
    buildMenus();
    buildToolBar();
    buildCentre();
    buildStatusBar();
    installBuiltInCommands();

    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &TFrmMain::Timer1Timer);
    m_clock->start();
    // The first tick comes a second later, so the clock is written once by hand. This needs
    // buildStatusBar() to have run, since setStatusPanel() ignores a panel that does not exist.
    Timer1Timer();

    // A filter on the application, not on this widget, lets the window see keys that are addressed
    // to its controls. It is installed after the building, so eventFilter() does not meet a
    // half-made window.
    qApp->installEventFilter(this);
    DispFormPos(this, 0);
}

// Leaves the event path first, before the base class destructors take down the child widgets.
TFrmMain::~TFrmMain()
{
    qApp->removeEventFilter(this);
}

// Makes a disabled action and files it under its code. The handler is found by code at each
// trigger and not captured here, so a later setCommand() needs no new connection. Codes below 1000
// give object names like Action201, the others names like Command1001.
QAction* TFrmMain::makeAction(int code, const QString& caption)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(code < 1000 ? QStringLiteral("Action%1").arg(code) : QStringLiteral("Command%1").arg(code));
    a->setIconText(caption);
    a->setEnabled(false);
    connect(a, &QAction::triggered, this, [this, code] {
        const auto it = m_handlers.constFind(code);
        // Calling an empty std::function would throw, so an empty handler is passed over like a
        // missing one.
        if (it != m_handlers.cend() && *it)
            (*it)();
    });
    m_actions.insert(code, a);
    return a;
}

void TFrmMain::buildActions()
{
    // Each code used with m_actions[...] further down must come from one of these two tables. For
    // a missing code operator[] would insert a null pointer, and the call on it would crash.
    for (const Rights::Command& c : Rights::Table())
        makeAction(c.code, QString::fromUtf8(c.caption));
    for (auto it = extraCaptions().cbegin(); it != extraCaptions().cend(); ++it)
        makeAction(it.key(), it.value());
    // Keys shown in the menus; the window itself handles them (it sees keys before its controls).
    const QList<QPair<int, QKeySequence>> keys = {{201, QKeySequence(QStringLiteral("Ctrl+A"))},
                                                  {202, QKeySequence(QStringLiteral("Ctrl+E"))},
                                                  {203, QKeySequence(QStringLiteral("Ctrl+S"))}};
    for (const auto& k : keys) {
        m_actions[k.first]->setShortcut(k.second);
        // With this context Qt fires the shortcut only while a widget holding the action has the
        // focus. With the default window context it would compete with eventFilter() for the same
        // key.
        m_actions[k.first]->setShortcutContext(Qt::WidgetShortcut);
    }
    for (int code : {int(CmdViewToolbar), int(CmdViewNavigation), int(CmdViewStatusBar)}) {
        m_actions[code]->setCheckable(true);
        // Checked agrees with the bars and the pane being visible at the start. A trigger flips
        // the mark before the handler runs, so the handlers read the new state from isChecked().
        m_actions[code]->setChecked(true);
    }
    QStyle* st = style();
    const QList<QPair<int, QStyle::StandardPixmap>> icons = {
        {CmdToolbarReLogin, QStyle::SP_DialogResetButton}, {CmdRefresh, QStyle::SP_BrowserReload},
        {205, QStyle::SP_FileDialogDetailedView},          {206, QStyle::SP_DriveHDIcon},
        {207, QStyle::SP_ArrowRight},                      {208, QStyle::SP_TrashIcon},
        {201, QStyle::SP_FileIcon},                        {204, QStyle::SP_DialogSaveButton},
        {202, QStyle::SP_FileDialogContentsView},          {203, QStyle::SP_DialogDiscardButton},
        {CmdSort, QStyle::SP_TitleBarShadeButton},         {CmdClose, QStyle::SP_DialogCloseButton},
        {901, QStyle::SP_FileIcon},                        {902, QStyle::SP_FileDialogContentsView},
        {909, QStyle::SP_ArrowLeft},                       {903, QStyle::SP_DialogDiscardButton},
        {904, QStyle::SP_FileLinkIcon},                    {905, QStyle::SP_TitleBarShadeButton},
        {906, QStyle::SP_DialogSaveButton},
    };
    for (const auto& i : icons)
        m_actions[i.first]->setIcon(st->standardIcon(i.second));
}

// Fills the menu bar and the two pop-up menus from lists of codes, in which 0 stands for a
// separator. Only the first five menus go into m_groupMenus, so SetLimits() leaves 视图, 工具 and 帮助
// in the menu bar whatever the rights are.
void TFrmMain::buildMenus()
{
    // The parameter type turns Command values and plain numbers alike into int, so one list can
    // mix them.
    auto add = [this](QMenu* m, std::initializer_list<int> codes) {
        for (int c : codes) {
            if (c == 0)
                m->addSeparator();
            else
                m->addAction(m_actions.value(c));
        }
    };
    QMenuBar* bar = menuBar();
    const QStringList groups = {QStringLiteral("文件"), QStringLiteral("编辑"), QStringLiteral("输出"),
                                QStringLiteral("统计"), QStringLiteral("数据")};
    // The position in m_groupMenus carries meaning: index g is both the menu number and, as g + 1,
    // the group SetLimits() asks about. 统计 at index 3 is named mi400 and is group 4, so a menu put
    // in between would shift the ones after it.
    for (int g = 0; g < groups.size(); ++g) {
        QMenu* m = bar->addMenu(groups[g]);
        m->setObjectName(QStringLiteral("mi%1").arg((g + 1) * 100));
        m_groupMenus << m;
    }
    add(m_groupMenus[0], {101, 102, 103, 0, 104, 105, 106, 0, 107, CmdReLogin, CmdExit});
    add(m_groupMenus[1], {201, 204, 202, 203, 0, 205, 206, 207, 208, 0, 209, 210, 212, 213});
    add(m_groupMenus[2], {301, 302, 0, 303, 304, 305, 306, 307, 308});
    add(m_groupMenus[3], {401, 0, 402, 403, 404, 405, 407, 406, 408});
    add(m_groupMenus[4], {501, CmdClearImportRows, 502, 503, 0, 504, 505});
    QMenu* view = bar->addMenu(QStringLiteral("视图"));
    view->setObjectName(QStringLiteral("mi600"));
    add(view, {CmdViewToolbar, CmdViewNavigation, CmdViewStatusBar});
    QMenu* tools = bar->addMenu(QStringLiteral("工具"));
    tools->setObjectName(QStringLiteral("mi700"));
    add(tools, {CmdCalculator, CmdNotepad});
    QMenu* help = bar->addMenu(QStringLiteral("帮助"));
    help->setObjectName(QStringLiteral("mi800"));
    add(help, {CmdHelpFile, 0, CmdReadme, CmdWhatsNew, 0, CmdAbout, CmdHomepage});

    pmAsset = new QMenu(this);
    pmAsset->setObjectName(QStringLiteral("pmAsset"));
    add(pmAsset, {201, 207, 202, 203, 0, 204, 205, 206, 0, 307, 212, 213, Rights::BatchTypeChange});
    pmDetail = new QMenu(this);
    pmDetail->setObjectName(QStringLiteral("pmDetail"));
    add(pmDetail, {901, 902, 909, 903, 904, 905, 906, 0, 907, 908});
}

void TFrmMain::buildToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("工具栏"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(28, 28));
    // The casts give the braced list a single element type. A range loop over a list mixing
    // Command values and int would not compile.
    for (int c : {int(CmdToolbarReLogin), int(CmdRefresh), 0, 205, 206, 207, 208, 0, 201, 204, 202, 203, 0,
                  int(CmdSort), int(CmdClose)}) {
        if (c == 0)
            ToolBar1->addSeparator();
        else
            ToolBar1->addAction(m_actions.value(c));
    }
}

// Lays out the search bar on top and below it a splitter, with the navigation pane on the left and
// the asset grid over the detail area on the right. The widgets get their places and fixed texts
// here, and no data. They belong to their Qt parents, so the member pointers must not be deleted.
void TFrmMain::buildCentre()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);

    // Search bar.
    pnlSearch = new QWidget(central);
    auto* search = new QHBoxLayout(pnlSearch);
    search->setContentsMargins(2, 0, 2, 0);
    SpeedButton1 = new QToolButton(pnlSearch);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setDefaultAction(m_actions.value(CmdViewNavigation));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    CheckBox1 = new QCheckBox(QStringLiteral("包含已报废"), pnlSearch);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    auto* searchLabel = new QLabel(QStringLiteral("搜索(&V)"), pnlSearch);
    ComboBox1 = new QComboBox(pnlSearch);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("--未选择--"), QStringLiteral("资产编号"), QStringLiteral("资产名称"),
                         QStringLiteral("规格型号"), QStringLiteral("制造厂家"), QStringLiteral("国标编码"),
                         QStringLiteral("详细配置"), QStringLiteral("存放地点"), QStringLiteral("备注信息")});
    searchLabel->setBuddy(ComboBox1);
    auto* valueLabel = new QLabel(QStringLiteral("值(&V)"), pnlSearch);
    Edit1 = new QLineEdit(pnlSearch);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setProperty("imeMode", QStringLiteral("chinese"));
    valueLabel->setBuddy(Edit1);
    BitBtn1 = new QPushButton(QStringLiteral("查找(F3)"), pnlSearch);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    SpeedButton2 = new QToolButton(pnlSearch);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("高级查找..."));
    SpeedButton2->setCheckable(true);
    search->addWidget(SpeedButton1);
    search->addWidget(CheckBox1);
    search->addSpacing(12);
    search->addWidget(searchLabel);
    search->addWidget(ComboBox1);
    search->addWidget(valueLabel);
    search->addWidget(Edit1, 1);
    search->addWidget(BitBtn1);
    search->addWidget(SpeedButton2);
    layout->addWidget(pnlSearch);

    splMain = new QSplitter(Qt::Horizontal, central);
    splMain->setObjectName(QStringLiteral("splMain"));

    // Navigation pane: the item list and the category tree, tabs at the bottom.
    rpcZClist = new QTabWidget(splMain);
    rpcZClist->setObjectName(QStringLiteral("rpcZClist"));
    rpcZClist->setTabPosition(QTabWidget::South);
    auto* itemPage = new QWidget(rpcZClist);
    auto* itemLayout = new QVBoxLayout(itemPage);
    itemLayout->setContentsMargins(0, 0, 0, 0);
    vleList = new QTableWidget(0, 2, itemPage);
    vleList->setObjectName(QStringLiteral("vleList"));
    vleList->setHorizontalHeaderLabels({QString(), QStringLiteral("使用部门")});
    vleList->verticalHeader()->hide();
    vleList->horizontalHeader()->setStretchLastSection(true);
    vleList->setColumnWidth(0, 36);
    vleList->setSelectionBehavior(QAbstractItemView::SelectRows);
    vleList->setSelectionMode(QAbstractItemView::SingleSelection);
    vleList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cbbListType = new QComboBox(itemPage);
    cbbListType->setObjectName(QStringLiteral("cbbListType"));
    cbbListType->addItems({QStringLiteral("使用部门"), QStringLiteral("使用情况"), QStringLiteral("保管人员"),
                           QStringLiteral("增加方式"), QStringLiteral("折旧方法")});
    itemLayout->addWidget(vleList, 1);
    itemLayout->addWidget(cbbListType);
    rpcZClist->addTab(itemPage, QStringLiteral(" 项    目 "));
    tvTree = new QTreeWidget(rpcZClist);
    tvTree->setObjectName(QStringLiteral("tvTree"));
    tvTree->setHeaderHidden(true);
    tvTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rpcZClist->addTab(tvTree, QStringLiteral(" 资产分类  "));
    rpcZClist->setMinimumWidth(160);

    // Right: the asset grid with its count over the detail pages.
    auto* right = new QSplitter(Qt::Vertical, splMain);
    right->setObjectName(QStringLiteral("splRight"));
    pnlGrid = new QWidget(right);
    auto* gridLayout = new QVBoxLayout(pnlGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    DBGridEh1 = new DataGrid(pnlGrid);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setMultiSelect(true);
    // A right click now gives a signal in place of a menu of the view's own. Qt reports the
    // position of a scroll area in viewport coordinates, so the viewport does the mapping; mapping
    // from the view would shift the menu by the frame and headers.
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmAsset->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });
    gridLayout->addWidget(DBGridEh1, 1);
    lblZCnum = new QLabel(QStringLiteral("资产总数：0 条  "), pnlGrid);
    lblZCnum->setObjectName(QStringLiteral("lblZCnum"));
    lblZCnum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblZCnum->setStyleSheet(QStringLiteral("color: blue;"));
    gridLayout->addWidget(lblZCnum);

    auto* detail = new QWidget(right);
    auto* detailLayout = new QHBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    ListView1 = new QListWidget(detail);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // These seven entries stand in the same order as pageNames below: row 1, the pictures, goes
    // with ListView2 and row 6, the borrowings, with DBGridEh6. A change to one list needs the
    // same change in the other.
    ListView1->addItems({QStringLiteral("附    件"), QStringLiteral("图    片"), QStringLiteral("文    档"),
                         QStringLiteral("备    注"), QStringLiteral("变    更"), QStringLiteral("维    修"),
                         QStringLiteral("借    用")});
    ListView1->setFixedWidth(96);
    detailLayout->addWidget(ListView1);
    auto* pages = new QWidget(detail);
    auto* pagesLayout = new QVBoxLayout(pages);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    tbDetail = new QToolBar(pages);
    tbDetail->setObjectName(QStringLiteral("tbDetail"));
    tbDetail->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbDetail->setIconSize(QSize(16, 16));
    for (int c : {901, 902, 909, 903, 904, 905, 906})
        tbDetail->addAction(m_actions.value(c));
    pagesLayout->addWidget(tbDetail);
    rpcList = new QStackedWidget(pages);
    rpcList->setObjectName(QStringLiteral("rpcList"));
    const QStringList pageNames = {QStringLiteral("DBGridEh2"), QStringLiteral("ListView2"),
                                   QStringLiteral("DBGridEh3"), QStringLiteral("memNotes"),
                                   QStringLiteral("DBGridEh4"), QStringLiteral("DBGridEh5"),
                                   QStringLiteral("DBGridEh6")};
    // Each name becomes one page of rpcList, in this order: a list for ListView2, a read-only text
    // for memNotes and a DataGrid for the rest. The name is also the object name of the control,
    // and with "Page" added that of the page.
    for (const QString& n : pageNames) {
        auto* page = new QWidget(rpcList);
        page->setObjectName(n + QStringLiteral("Page"));
        auto* pl = new QVBoxLayout(page);
        pl->setContentsMargins(0, 0, 0, 0);
        if (n == QLatin1String("ListView2")) {
            ListView2 = new QListWidget(page);
            ListView2->setObjectName(n);
            pl->addWidget(ListView2);
        } else if (n == QLatin1String("memNotes")) {
            memNotes = new QPlainTextEdit(page);
            memNotes->setObjectName(n);
            memNotes->setReadOnly(true);
            pl->addWidget(memNotes);
        } else {
            if (n == QLatin1String("DBGridEh6")) {
                // Added before the grid, so it stands above it, and on this page alone.
                CheckBox2 = new QCheckBox(QStringLiteral("包含已归还"), page);
                CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
                pl->addWidget(CheckBox2);
            }
            auto* grid = new DataGrid(page);
            grid->setObjectName(n);
            grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
            // The grid is captured by value, so each one opens the shared pmDetail menu at its own
            // place.
            connect(grid->view(), &QWidget::customContextMenuRequested, this,
                    [this, grid](const QPoint& p) { pmDetail->popup(grid->view()->viewport()->mapToGlobal(p)); });
            pl->addWidget(grid);
            m_detailGrids << grid;
        }
        rpcList->addWidget(page);
    }
    // m_detailGrids holds the grid pages only, so its indexes are not those of rpcList: DBGridEh4
    // is page 4 but grid 2. A new grid page anywhere but at the end shifts these assignments.
    DBGridEh2 = m_detailGrids[0];
    DBGridEh3 = m_detailGrids[1];
    DBGridEh4 = m_detailGrids[2];
    DBGridEh5 = m_detailGrids[3];
    DBGridEh6 = m_detailGrids[4];
    pagesLayout->addWidget(rpcList, 1);
    detailLayout->addWidget(pages, 1);
    // The stretch factors below go by position, so the asset grid has to be added first to get the
    // 3 against the 2 of the detail area.
    right->addWidget(pnlGrid);
    right->addWidget(detail);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 2);

    splMain->addWidget(rpcZClist);
    splMain->addWidget(right);
    // Only the right side has a stretch factor, so a wider window gives its extra width to the
    // grids and the navigation pane keeps its own. The sizes that follow are taken as proportions
    // when the splitter is narrower or wider than their sum.
    splMain->setStretchFactor(1, 1);
    splMain->setSizes({200, 900});
    layout->addWidget(splMain, 1);
    setCentralWidget(central);
}

// Makes five panels: captions at 0 and 2, their values at 1 for the operator and 3 for the clock,
// and the product name at 4, which takes the remaining width. Other methods write to panels by
// these numbers, so the order has to stay.
void TFrmMain::buildStatusBar()
{
    const QStringList texts = {QStringLiteral(" 当前用户"), QString(), QStringLiteral(" 当前日期时间"), QString(),
                               Product::ProductName().trimmed()};
    for (int i = 0; i < texts.size(); ++i) {
        auto* panel = new QLabel(texts[i], this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(i == 3 ? 150 : 90);
        if (i == 4) {
            panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            statusBar()->addWidget(panel, 1);
        } else {
            statusBar()->addWidget(panel);
        }
        m_panels << panel;
    }
}

// Gives handlers to the commands the window can carry out itself. Codes left out here, such as
// CmdRefresh and CmdSort, stay disabled until setCommand() is called for them.
void TFrmMain::installBuiltInCommands()
{
    setCommand(CmdExit, [this] { close(); });
    setCommand(CmdClose, [this] { close(); });
    setCommand(CmdReLogin, [this] { reLogin(false); });
    // Same login as CmdReLogin, but the asset list is rebuilt afterwards.
    setCommand(CmdToolbarReLogin, [this] { reLogin(true); });
    setCommand(CmdViewToolbar, [this] { ToolBar1->setVisible(m_actions[CmdViewToolbar]->isChecked()); });
    setCommand(CmdViewNavigation, [this] {
        const bool show = m_actions[CmdViewNavigation]->isChecked();
        rpcZClist->setVisible(show);
        SpeedButton1->setIcon(style()->standardIcon(show ? QStyle::SP_ArrowLeft : QStyle::SP_ArrowRight));
    });
    setCommand(CmdViewStatusBar, [this] { statusBar()->setVisible(m_actions[CmdViewStatusBar]->isChecked()); });

    // The search runs once, here. When nothing is found the command gets no handler, so it stays
    // disabled and its status tip gives the reason. The text editor below is treated the same way.
    const QString calc = findProgram(calculators());
    if (!calc.isEmpty())
        setCommand(CmdCalculator, [calc] { HostServices::instance().startProgram(calc, {}); });
    else
        m_actions[CmdCalculator]->setStatusTip(QStringLiteral("未找到计算器程序"));
    const QString editor = findProgram(textEditors());
    if (!editor.isEmpty())
        setCommand(CmdNotepad, [editor] { HostServices::instance().startProgram(editor, {}); });
    else
        m_actions[CmdNotepad]->setStatusTip(QStringLiteral("未找到文本编辑程序"));
    setCommand(CmdHelpFile, [this] { openDocument(Product::HelpFile()); });
    setCommand(CmdReadme, [this] { openDocument(Product::ReadmeFile()); });
    setCommand(CmdWhatsNew, [this] { openDocument(Product::WhatsNewFile()); });
    setCommand(CmdHomepage, [] {
        if (!HostServices::instance().openUrl(Product::Homepage()))
            ShowMess(QStringLiteral("无法打开网址：") + Product::Homepage(), MessWarning);
    });
    setCommand(CmdAbout, [this] { ShowAboutInfo(this); });

    // dmData() can give null, so the handlers that need the database test it first and do nothing
    // without it.
    setCommand(102, [this] {
        TdmData* dm = dmData();
        if (!dm)
            return;
        TfrmModPass dlg(*dm, CurOper().OperName, this);
        DispFormPos(&dlg, 1);
        dlg.exec();
    });
    setCommand(103, [this] {
        if (TdmData* dm = dmData())
            ShowOperatorList(*dm, this);
    });
    setCommand(104, [this] {
        if (TdmData* dm = dmData())
            ShowCodeMan(*dm, this);
    });
    setCommand(105, [this] {
        TdmData* dm = dmData();
        if (!dm)
            return;
        {
            // The inner block ends the life of the form before the tree is read again.
            TFrmTreeCodeMan form(*dm, this);
            form.SetTreeMode(1);
            form.exec();
        }
        // The categories may have changed in the form, so the tree and then the asset list are
        // read again, whatever exec() returned.
        LoadTree();
        if (refreshAssetList)
            refreshAssetList();
    });
    setCommand(505, [this] {
        // The network connection tool is the setup tool in its connection mode.
        TdmData* dm = dmData();
        const QString dir = dm ? dm->appDir() : QApplication::applicationDirPath();
        const QString local = QDir(dir).filePath(Product::SetupToolName());
        // The tool in the program directory comes first. If it is missing there or not executable,
        // the bare name is passed instead; the directory argument is the same in both cases.
        HostServices::instance().startProgram(QFileInfo(local).isExecutable() ? local : Product::SetupToolName(),
                                              {QStringLiteral("--connect"), QStringLiteral("--dir"), dir});
        closeWithoutAsking();
    });
}

// Gives null for an unknown code, so the result needs a test when the code is not a fixed one.
QAction* TFrmMain::action(int code) const
{
    return m_actions.value(code);
}

// Stores or replaces the handler and sets the enabled state by whether there is one, so an empty
// function switches the command off again. A code without an action is ignored. Visibility is left
// alone: a command hidden by the rights stays hidden after it gets its handler.
void TFrmMain::setCommand(int code, const std::function<void()>& handler)
{
    QAction* a = m_actions.value(code);
    if (!a)
        return;
    m_handlers.insert(code, handler);
    a->setEnabled(bool(handler));
}

// trigger() runs the handler before it returns, so a handler with a modal dialog holds this call
// until the dialog is closed. True means that the action was triggered, not that its work
// succeeded.
bool TFrmMain::runCommand(int code)
{
    QAction* a = m_actions.value(code);
    if (!a || !a->isVisible() || !a->isEnabled())
        return false;
    a->trigger();
    return true;
}

// Keeps the set for allowed() and brings the actions into line with it. Codes in neither
// Rights::Table() nor Rights::Followers() keep their visibility. The enabled state does not
// change, so a command shown here without a handler stays grey.
void TFrmMain::SetLimits(const QSet<int>& visible)
{
    m_visible = visible;
    for (const Rights::Command& c : Rights::Table())
        m_actions[c.code]->setVisible(visible.contains(c.code));
    for (auto it = Rights::Followers().cbegin(); it != Rights::Followers().cend(); ++it)
        m_actions[it.key()]->setVisible(visible.contains(it.key()));
    for (int g = 0; g < m_groupMenus.size(); ++g)
        m_groupMenus[g]->menuAction()->setVisible(Rights::GroupVisible(visible, g + 1));
    // Comes last, so the callback finds the actions, the menus and allowed() already up to date.
    if (onLimitsChanged)
        onLimitsChanged();
}

// CurOper() must already hold the new operator. Without a database the name still appears, but the
// commands keep the visibility they had.
void TFrmMain::ApplyLogin()
{
    setStatusPanel(1, QLatin1Char(' ') + CurOper().OperName);
    if (TdmData* dm = dmData())
        SetLimits(Rights::VisibleCommands(*dm, CurOper().OperName));
}

// ApplyLogin() is handed to the login as its callback. The list is rebuilt once ShowOperLogin()
// has returned, whatever came of the login, and only if refreshAssetList has been set.
void TFrmMain::reLogin(bool refresh)
{
    if (TdmData* dm = dmData())
        ShowOperLogin(*dm, &dm->ConfigFile, true, [this] { ApplyLogin(); }, this);
    if (refresh && refreshAssetList)
        refreshAssetList();
}

// Looks in the program directory first and falls back to the current directory. The fallback is
// not tested for existence; a failure shows up in the result of the open call, and the message
// then gives the bare name, not the path.
void TFrmMain::openDocument(const QString& name)
{
    TdmData* dm = dmData();
    const QString dir = dm ? dm->appDir() : QApplication::applicationDirPath();
    QString path = QDir(dir).filePath(name);
    if (!QFileInfo::exists(path))
        path = QDir::current().absoluteFilePath(name);
    if (!HostServices::instance().openWithDefaultProgram(path))
        ShowMess(QStringLiteral("无法打开文件：") + name, MessWarning);
}

void TFrmMain::LoadTree()
{
    TdmData* dm = dmData();
    if (!dm)
        return;
    LoadCategoryTree(*dm, tvTree, QStringLiteral("资产类型"), QStringLiteral("type"));
    // An empty tree has no item 0. Making the root current can emit the tree's change signals, so
    // slots connected to them run inside this call.
    if (QTreeWidgetItem* root = tvTree->topLevelItem(0)) {
        root->setExpanded(true);
        tvTree->setCurrentItem(root);
    }
}

// A number outside the panels is ignored, which also makes a call before buildStatusBar()
// harmless.
void TFrmMain::setStatusPanel(int panel, const QString& text)
{
    if (panel >= 0 && panel < m_panels.size())
        m_panels[panel]->setText(text);
}

QString TFrmMain::statusPanel(int panel) const
{
    return panel >= 0 && panel < m_panels.size() ? m_panels[panel]->text() : QString();
}

void TFrmMain::Timer1Timer()
{
    setStatusPanel(3, QLatin1Char(' ') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

// Qt sends a show event each time the window is shown, for instance after it was hidden, so
// m_shown keeps the work below to the first one.
void TFrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    // Set before the work, so that another show event arriving while onFirstShow() has a dialog
    // open does not start it all again.
    m_shown = true;
    setWindowTitle(Product::ProductName() + Product::ProductVersion());
    setStatusPanel(1, QLatin1Char(' ') + CurOper().OperName);
    Timer1Timer();
    LoadTree();
    // Last, so the callback finds the operator in the status bar and the category tree loaded.
    if (onFirstShow)
        onFirstShow();
}

// With the flag down closeEvent() skips the question and beforeExit as well. Nothing in this class
// raises it again, so later closes of the same window are silent too.
void TFrmMain::closeWithoutAsking()
{
    m_askOnClose = false;
    close();
}

// The exit commands, Escape and the close button of the window all end here. Any answer but yes
// ignores the event, which keeps the window open.
void TFrmMain::closeEvent(QCloseEvent* event)
{
    if (m_askOnClose) {
        const QString q = QStringLiteral("真的要退出“") + Product::ProductName() + QStringLiteral("”软件吗？");
        if (ShowMess(q, MessQuestion) != MessYes) {
            event->ignore();
            return;
        }
        // Runs while the event is still undecided and the window is still there, so long work in
        // it delays the closing.
        if (beforeExit)
            beforeExit();
    }
    event->accept();
}

// Maps the window's keys to commands: Ctrl+A to 201, Ctrl+E to 202, and both Ctrl+S and Delete to
// 203. The modifiers must match exactly, so Ctrl+Shift+S gives false and goes on to the control.
bool TFrmMain::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Keys of the number pad carry an extra modifier; without removing it, Delete pressed there
    // would not match.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        // The comma drops the result of runCommand() and returns true, so the key is used up even
        // when the command is hidden or disabled. Ctrl+A in the search box therefore never selects
        // its text.
        if (key == Qt::Key_A)
            return runCommand(201), true;
        if (key == Qt::Key_E)
            return runCommand(202), true;
        if (key == Qt::Key_S)
            return runCommand(203), true;
    } else if (mods == Qt::NoModifier) {
        if (key == Qt::Key_Delete)
            return runCommand(203), true;
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return false;
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // The window sees its keys before its controls do (Delete in the search box deletes the
    // current asset), but only while no dialog of its own is open.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        // Key events also pass through objects that are not widgets, such as the QWindow behind a
        // top-level widget. The cast gives null for those, and the key is handled when it reaches
        // the widget.
        auto* w = qobject_cast<QWidget*>(watched);
        // The first test keeps out the other windows of the program, the last one open menus and
        // drop-down lists, where Escape has to close the list and not the program.
        if (w && w->window() == this && !QApplication::activeModalWidget() && !QApplication::activePopupWidget()) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Wider than handleKey() for the Ctrl keys, since it asks only that Ctrl is among the
            // modifiers. Ctrl+Shift+S counts as ours, but handleKey() then gives false and the
            // control receives the key press.
            const bool ours = (key->modifiers() & Qt::ControlModifier
                               && (key->key() == Qt::Key_A || key->key() == Qt::Key_E || key->key() == Qt::Key_S))
                || ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
                    && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Escape));
            if (ours) {
                if (event->type() == QEvent::ShortcutOverride) {
                    event->accept(); // keep the control's own shortcut from taking it
                    return false;
                }
                // True ends the delivery, so neither the control nor its parents see the key and
                // the command runs once per key press.
                return handleKey(key->key(), key->modifiers());
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
