/*
 * Builds the widget tree once, in the constructor: the two pop-up menus first, then the search
 * bar, then a splitter with the navigation tabs beside the asset grid and the detail pane. The
 * build helpers leave their widgets in public member pointers, through which the constructor and
 * outside code reach them afterwards. Commands arrive as ready actions of the host, so menus, tool
 * bar and arrow button trigger them without a handler in this class. The one signal connected here
 * opens the pop-up menus. The page stack starts empty and is filled later through addPage.
 */
#include "AssetRegisterView.h"

#include "CommandCodes.h"
#include "CommandHost.h"
#include "DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Fills a menu with the host's actions; 0 is a separator.
void fillMenu(QMenu* menu, CommandHost& host, std::initializer_list<int> codes)
{
    // The menu only refers to the actions and does not own them; the separators it creates are its
    // own. Because 0 marks a separator, no command with that code could be listed.
    for (int c : codes) {
        if (c == 0)
            menu->addSeparator();
        else
            menu->addAction(host.action(c));
    }
}

// Opens the menu where the grid was right-clicked. A scrolling view reports the position relative
// to its viewport, so it is mapped from there; mapping from the view itself would shift the menu
// by the size of the headers.
void popUpOn(DataGrid* grid, QMenu* menu)
{
    // The signal connected below is emitted only under this policy.
    grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // With the menu as context object, the connection ends when the menu is destroyed.
    QObject::connect(grid->view(), &QWidget::customContextMenuRequested, menu,
        [grid, menu](const QPoint& p) { menu->popup(grid->view()->viewport()->mapToGlobal(p)); });
}

} // namespace

// The member pointers have no value until the step that creates them has run, so the order counts:
// pmAsset must exist before it is attached to the grid, and buildNavigation must set rpcZClist
// before it is added to the splitter.
AssetRegisterView::AssetRegisterView(CommandHost& host, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AssetRegisterView"));
    pmAsset = new QMenu(this);
    pmAsset->setObjectName(QStringLiteral("pmAsset"));
    fillMenu(pmAsset, host,
        {Cmd::AssetNew, Cmd::AssetBorrow, Cmd::AssetEdit, Cmd::AssetDelete, 0, Cmd::AssetCopy,
            Cmd::AssetChange, Cmd::AssetRepair, 0, Cmd::ReportCategorySummary, Cmd::ShowFieldList,
            Cmd::SaveGridSettings, Cmd::BatchTypeChange, 0, Cmd::AssetHistory});
    // No grid gets this menu here; addPage attaches it to the grid of each page that has one.
    pmDetail = new QMenu(this);
    pmDetail->setObjectName(QStringLiteral("pmDetail"));
    fillMenu(pmDetail, host,
        {Cmd::DetailNew, Cmd::DetailEdit, Cmd::DetailReturn, Cmd::DetailDelete, Cmd::DetailRename,
            Cmd::DetailSort, Cmd::DetailExport, 0, Cmd::DetailFieldList, Cmd::DetailSaveGridSettings});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(buildSearchBar(host));

    splMain = new QSplitter(Qt::Horizontal, this);
    splMain->setObjectName(QStringLiteral("splMain"));
    buildNavigation(splMain);

    // Right: the asset grid with its count over the detail pages.
    auto* right = new QSplitter(Qt::Vertical, splMain);
    right->setObjectName(QStringLiteral("splRight"));
    pnlGrid = new QWidget(right);
    auto* gridLayout = new QVBoxLayout(pnlGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    DBGridEh1 = new DataGrid(pnlGrid);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setMultiSelect(true);
    popUpOn(DBGridEh1, pmAsset);
    gridLayout->addWidget(DBGridEh1, 1);
    lblZCnum = new QLabel(QStringLiteral("资产总数：0 条  "), pnlGrid);
    lblZCnum->setObjectName(QStringLiteral("lblZCnum"));
    lblZCnum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblZCnum->setStyleSheet(QStringLiteral("color: blue;"));
    gridLayout->addWidget(lblZCnum);
    QWidget* detail = buildDetail(host, right);
    right->addWidget(pnlGrid);
    right->addWidget(detail);
    // Both panes have a stretch factor above zero, so both take part when the window's height
    // changes.
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 2);

    // Adding fixes the order the indexes below rely on: 0 is the navigation pane, 1 the right
    // side. Only index 1 gets a stretch factor, so a wider window enlarges the grid and details
    // while the navigation keeps its width.
    splMain->addWidget(rpcZClist);
    splMain->addWidget(right);
    splMain->setStretchFactor(1, 1);
    splMain->setSizes({200, 900});
    layout->addWidget(splMain, 1);
}

QWidget* AssetRegisterView::buildSearchBar(CommandHost& host)
{
    pnlSearch = new QWidget(this);
    auto* search = new QHBoxLayout(pnlSearch);
    search->setContentsMargins(2, 0, 2, 0);
    SpeedButton1 = new QToolButton(pnlSearch);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    // Must come before setIcon: setting the default action copies the action's text, icon and tool
    // tip to the button and would replace an arrow set earlier.
    SpeedButton1->setDefaultAction(host.action(Cmd::ViewNavigation));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    CheckBox1 = new QCheckBox(QStringLiteral("包含已报废"), pnlSearch);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    auto* searchLabel = new QLabel(QStringLiteral("搜索(&V)"), pnlSearch);
    ComboBox1 = new QComboBox(pnlSearch);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Row 0 means that no field is chosen, so the searchable fields start at row 1; 资产名称, for
    // example, is row 2.
    ComboBox1->addItems({QStringLiteral("--未选择--"), QStringLiteral("资产编号"), QStringLiteral("资产名称"),
        QStringLiteral("规格型号"), QStringLiteral("制造厂家"), QStringLiteral("国标编码"),
        QStringLiteral("详细配置"), QStringLiteral("存放地点"), QStringLiteral("备注信息")});
    // The & in a label's text works as a shortcut only when the label has a buddy, which then
    // receives the focus.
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
    // Checkable, so the button stays down after a click and shows its state.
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
    return pnlSearch;
}

QWidget* AssetRegisterView::buildNavigation(QWidget* parent)
{
    // The item list and the category tree, tabs at the bottom.
    rpcZClist = new QTabWidget(parent);
    rpcZClist->setObjectName(QStringLiteral("rpcZClist"));
    rpcZClist->setTabPosition(QTabWidget::South);
    auto* itemPage = new QWidget(rpcZClist);
    auto* itemLayout = new QVBoxLayout(itemPage);
    itemLayout->setContentsMargins(0, 0, 0, 0);
    vleList = new QTableWidget(0, 2, itemPage);
    vleList->setObjectName(QStringLiteral("vleList"));
    // The second caption agrees with the first entry of cbbListType and with the register's
    // initial m_listKind of 1.
    vleList->setHorizontalHeaderLabels({QString(), QStringLiteral("使用部门")});
    vleList->verticalHeader()->hide();
    vleList->horizontalHeader()->setStretchLastSection(true);
    vleList->setColumnWidth(0, 36);
    vleList->setSelectionBehavior(QAbstractItemView::SelectRows);
    vleList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Table items are editable by default; without this a double click or a key press would open
    // an editor on a name.
    vleList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cbbListType = new QComboBox(itemPage);
    cbbListType->setObjectName(QStringLiteral("cbbListType"));
    // The order follows the kinds of AssetRegister::FillItemList, one lower because rows count
    // from 0: row 0 (使用部门) is kind 1 and row 2 (保管人员) is kind 3. Reordering the entries would
    // break that match.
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
    // Limits how narrow the splitter handle can make the pane; the handle can still collapse it
    // completely.
    rpcZClist->setMinimumWidth(160);
    return rpcZClist;
}

QWidget* AssetRegisterView::buildDetail(CommandHost& host, QWidget* parent)
{
    auto* detail = new QWidget(parent);
    auto* detailLayout = new QHBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    ListView1 = new QListWidget(detail);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // Seven rows, 0 to 6, in the numbering AssetRegister::ChoosePage takes. Since addPage appends,
    // pages added in this same order get matching stack indexes: row 4 (变更) goes with the fifth
    // page.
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
    // The same commands in the same order as the first group of pmDetail; the field list and the
    // saving of grid settings are offered only in that menu.
    for (int c : {Cmd::DetailNew, Cmd::DetailEdit, Cmd::DetailReturn, Cmd::DetailDelete, Cmd::DetailRename,
             Cmd::DetailSort, Cmd::DetailExport})
        tbDetail->addAction(host.action(c));
    pagesLayout->addWidget(tbDetail);
    rpcList = new QStackedWidget(pages);
    rpcList->setObjectName(QStringLiteral("rpcList"));
    pagesLayout->addWidget(rpcList, 1);
    detailLayout->addWidget(pages, 1);
    return detail;
}

// The position of a page in the stack is decided by the order of these calls, and the first page
// added becomes the visible one. A page without a grid passes null and gets no pop-up menu here.
void AssetRegisterView::addPage(QWidget* page, DataGrid* grid)
{
    page->setParent(rpcList);
    rpcList->addWidget(page);
    if (grid)
        popUpOn(grid, pmDetail);
}
