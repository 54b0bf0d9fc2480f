/*
 * Ties the main window's widgets to the asset table: navigation pane, search bar, asset grid,
 * detail pages and commands. A change in the pane or search bar runs RefreshAssetList, which
 * collects the filter, builds a statement and hands it to openList; the advanced search reaches
 * openList with a statement of its own. When the current asset changes, the detail pages opened so
 * far are queried again by its F_mainID. m_filling silences widget signals while the program
 * itself changes the controls, and m_tab tells the detail commands which page they act on.
 */
#include "AssetRegister.h"

#include "AssetSummaryMemo.h"
#include "CategoryTreeView.h"
#include "DataGrid.h"
#include "DataGridLayout.h"
#include "DataServices.h"
#include "GridExport.h"
#include "HostServices.h"
#include "OperState.h"
#include "PictureThumbnails.h"
#include "Rights.h"
#include "SqlValue.h"
#include "TDLGenterCaption.h"
#include "TDlgAssetCx.h"
#include "TFrmDispFieldXZ.h"
#include "TFrmMain.h"
#include "TfrmAssetEdit.h"
#include "TfrmRowArrangeGl.h"
#include "WidgetHostServices.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Field names are read as Latin-1 but captions as UTF-8, because they hold Chinese text that would
// otherwise be garbled. The order given is the order of the result.
QList<GridColumn> columns(std::initializer_list<std::pair<const char*, const char*>> list)
{
    QList<GridColumn> result;
    for (const auto& c : list)
        result.append(GridColumn{QString::fromLatin1(c.first), QString::fromUtf8(c.second)});
    return result;
}

QList<GridColumn> assetColumns()
{
    QList<GridColumn> c = columns({
        {"F_type", "资产分类"},        {"F_code", "编    码"},     {"F_name", "名    称"},
        {"F_spec", "规    格"},        {"F_factory", "制造厂家"},  {"F_GBcode", "国标编码"},
        {"F_memo1", "详细配置"},       {"F_buildDate", "出厂日期"}, {"F_useDept", "使用部门"},
        {"F_useState", "使用情况"},    {"F_Address", "放置地方"},  {"F_user", "保管人员"},
        {"F_amount", "数    量"},      {"F_unit", "单位"},         {"F_price", "单价"},
        {"F_addtype", "增加方式"},     {"F_buyDate", "购入日期"},  {"F_begDate", "启用日期"},
        {"F_OriginValue", "原值"},     {"F_UseYears", "预计使用年限"}, {"F_EndValue", "净值"},
        {"F_Method", "折旧方法"},      {"F_Rate", "净残值率(%)"},  {"F_memo2", "备注"},
    });
    // The twelve custom fields start with their field name as caption; ApplyFieldCaptions later
    // puts the captions from CurOper() in its place.
    for (int i = 1; i <= 6; ++i)
        c.append(GridColumn{QStringLiteral("F_ZF%1").arg(i), QStringLiteral("F_ZF%1").arg(i)});
    for (int i = 1; i <= 3; ++i)
        c.append(GridColumn{QStringLiteral("F_SZ%1").arg(i), QStringLiteral("F_SZ%1").arg(i)});
    for (int i = 1; i <= 3; ++i)
        c.append(GridColumn{QStringLiteral("F_RQ%1").arg(i), QStringLiteral("F_RQ%1").arg(i)});
    return c;
}

// One detail page backed by a grid. A new page needs an entry in this table and also a case in
// detailGrid and in detailColumns.
struct DetailPage
{
    // The row in the page list plus one, as ChoosePage sets m_tab. Pages 2 (pictures) and 4 have
    // no entry.
    int tab;
    // The name the grid layout is stored under. It does not follow the tab number: page 5 uses
    // detail4, page 6 detail5 and page 7 detail6. A changed key would no longer find layouts saved
    // before.
    const char* layoutKey;
    // Null for page 7, whose statement reopenDetail puts together from the state of CheckBox2.
    const char* statement;
    const char* exportTitle;
    DataGrid::HeadingSort headingSort;
};

// The detail queries follow the current asset by its F_mainID.
const DetailPage detailPages[] = {
    {1, "detail1", "select * from t_SetREC where F_mainID = :F_mainID", "附属配件",
     DataGrid::HeadingSort::MemIgnored},
    {3, "detail3", "select * from t_FileREC where F_mainID = :F_mainID order by F_ID", "文档信息",
     DataGrid::HeadingSort::MemIgnored},
    {5, "detail4", "select * from t_BGrec where F_mainID = :F_mainID", "变更记录", DataGrid::HeadingSort::Off},
    {6, "detail5", "select * from t_AssetXL where F_mainID = :F_mainID order by F_ID", "维修记录",
     DataGrid::HeadingSort::MemIgnored},
    {7, "detail6", nullptr, "借用记录", DataGrid::HeadingSort::Off},
};

// Gives a pointer into the constant table, or nullptr for pages 0, 2 and 4. Callers test
// detailGrid first, which covers the same pages.
const DetailPage* detailPage(int tab)
{
    for (const DetailPage& p : detailPages) {
        if (p.tab == tab)
            return &p;
    }
    return nullptr;
}

QList<GridColumn> detailColumns(int tab)
{
    switch (tab) {
    case 1:
        return columns({{"F_code", "配件编号"}, {"F_name", "配件名称"}, {"F_spec", "型号规格"},
                        {"F_address", "产地"}, {"F_unit", "单位"}, {"F_amount", "数量"}, {"F_price", "单价"},
                        {"F_totalprice", "金额"}, {"F_memo1", "备注"}});
    case 3:
        return columns({{"F_FileDate", "文件日期"}, {"F_FileType", "文件类型"}, {"F_FileName", "文档名称"},
                        {"F_empName", "管理人员"}, {"F_Address", "存放位置"}, {"F_memo1", "主要内容"},
                        {"F_memo2", "备注信息"}});
    case 5:
        return columns({{"F_BGmem", "变更原因"}, {"F_BGdate", "变更日期"}, {"F_user", "原保管员"},
                        {"F_BGuser", "变更后保管员"}, {"F_useDept", "原使用部门"},
                        {"F_BGuseDept", "变更后使用部门"}, {"F_useState", "原使用情况"},
                        {"F_Address", "原存放地点"}, {"F_BGaddress", "变更后存放地点"},
                        {"F_BGuseState", "变更后使用情况"}, {"F_OriginValue", "原值"},
                        {"F_BGoriginValue", "变更后原值"}, {"F_amount", "原数量"}, {"F_BGamount", "变更后数量"},
                        {"F_QTmem", "其他变更信息"}, {"F_STemp", "申请人"}, {"F_PZemp", "批准人"},
                        {"F_Memo1", "备注"}});
    case 6:
        return columns({{"F_sendDate", "送修日期"}, {"F_memo1", "故障描述"}, {"F_wxDate", "维修日期"},
                        {"F_wxPrice", "维修费用"}, {"F_memo2", "修理描述"}, {"F_memo3", ""},
                        {"F_STemp", "申请人"}, {"F_PZemp", "批准人"}});
    case 7:
        return columns({{"F_user", "借出人"}, {"F_useDept", "借出部门"}, {"F_JYname", "借用人"},
                        {"F_JYdept", "借用部门"}, {"F_JYdate", "借用日期"}, {"F_NHdate", "拟还日期"},
                        {"F_amount", "数据"}, {"F_empname", "批准人"}, {"F_memo1", "备注"},
                        {"F_GHdate", "归还日期"}, {"F_empname1", "经手人"}, {"F_memo2", "归还备注"}});
    default:
        return {};
    }
}

// The item list statements by kind (1..5); kind 0 reads the departments too.
QString itemListStatement(int kind)
{
    static const char* types[] = {"usedept", "usedept", "usestate", "user", "addtype"};
    // Kind 5 takes its names from the assets themselves, so a method is listed only while an asset
    // without F_delFlag carries it.
    if (kind == 5) {
        return QStringLiteral("select distinct F_method as F_name from T_assets where (isNull(F_delFlag,0) = 0)"
                              "and(F_method <> '') group by F_method");
    }
    // The kind is the array index, which is why usedept stands twice: 0 and 1 both read
    // departments, 3 reads user. The clamp keeps other numbers inside the array.
    return QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = '%1' ")
        .arg(QLatin1String(types[qBound(0, kind, 4)]));
}

// Indexed like itemListStatement, with a sixth entry for kind 5, so the two must change together.
QString itemListHeading(int kind)
{
    static const char* headings[] = {"使用部门", "使用部门", "使用情况", "保管人员", "增加方式", "折旧方法"};
    return QString::fromUtf8(headings[qBound(0, kind, 5)]);
}

// 5 March 2024 gives 2024-03-05. A value that is no valid date comes back as its plain text, so a
// delete question still shows what the field holds.
QString dateText(const QVariant& v)
{
    const QDate d = SqlValue::toDate(v);
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : SqlValue::text(v);
}

// Asked before commands 213 and 908 store a layout; any answer but MessYes leaves the stored one
// as it is.
bool confirmSaveLayout()
{
    return ShowMess(QStringLiteral("真的要保存当前网格设置吗？"), MessQuestion) == MessYes;
}

} // namespace

// As a child of the window, this object is deleted with it. The constructor sets up columns,
// signals and commands but opens no asset list.
AssetRegister::AssetRegister(TFrmMain* main, DataServices& dm) : QObject(main), m(main), m_dm(dm)
{
    m->DBGridEh1->setColumns(assetColumns());
    m->DBGridEh1->setHeadingSort(DataGrid::HeadingSort::MemMarkerOnly);
    // Rows with F_delFlag set take the alert colours; nullopt gives a row no colours of its own.
    m->DBGridEh1->setRowColorHook([](const DataGridRow& r) -> std::optional<DataGridRowColors> {
        if (SqlValue::toBool(r.value(QStringLiteral("F_delFlag"))))
            return DataGrid::alertColors();
        return std::nullopt;
    });
    for (const DetailPage& p : detailPages) {
        DataGrid* grid = detailGrid(p.tab);
        grid->setColumns(detailColumns(p.tab));
        grid->setHeadingSort(p.headingSort);
        connect(grid, &DataGrid::rowDoubleClicked, this, [this] { m->runCommand(902); });
    }
    SetUpPictureList(m->ListView2);
    connect(m->ListView2, &QListWidget::itemDoubleClicked, this, [this] { m->runCommand(902); });

    connect(m->DBGridEh1, &DataGrid::currentRowChanged, this, &AssetRegister::currentAssetChanged);
    connect(m->DBGridEh1, &DataGrid::rowDoubleClicked, this, [this] { m->runCommand(202); });

    // Triggers of the list.
    connect(m->vleList, &QTableWidget::cellClicked, this, [this] {
        if (!m_filling)
            RefreshAssetList();
    });
    // A mouse press moves the current cell before the click arrives. Skipping the change while a
    // button is down leaves the refresh to cellClicked, so one click gives one query. Moving
    // sideways within a row changes no filter and is ignored.
    connect(m->vleList, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous) {
        // Moving through the list with the keyboard chooses as a click does.
        if (!m_filling && row != previous && QApplication::mouseButtons() == Qt::NoButton)
            RefreshAssetList();
    });
    connect(m->tvTree, &QTreeWidget::itemDoubleClicked, this, [this] { RefreshAssetList(); });
    connect(m->Edit1, &QLineEdit::textChanged, this, [this] {
        if (!m_filling)
            RefreshAssetList();
    });
    connect(m->ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        // Clearing the text emits textChanged. The flag holds that refresh back, so the list is
        // built once, with the new search item and no text.
        m_filling = true;
        m->Edit1->clear();
        m_filling = false;
        RefreshAssetList();
    });
    connect(m->BitBtn1, &QPushButton::clicked, this, [this] { RefreshAssetList(); });
    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), m);
    connect(f3, &QShortcut::activated, this, [this] {
        // While a modal dialog is up the key does nothing, so the list is not rebuilt beneath it.
        if (!QApplication::activeModalWidget())
            RefreshAssetList();
    });
    connect(m->CheckBox1, &QCheckBox::toggled, this, [this] { RefreshAssetList(); });
    // Entries count from 0 but kinds from 1, so entry 2 fills in the keepers, kind 3. FillItemList
    // then refreshes the asset list itself.
    connect(m->cbbListType, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling)
            FillItemList(index + 1);
    });
    connect(m->SpeedButton2, &QToolButton::clicked, this, &AssetRegister::SpeedButton2Click);
    // A page is chosen by selecting its entry; the focus given at first showing chooses none.
    connect(m->ListView1, &QListWidget::itemSelectionChanged, this, [this] {
        // Clearing the selection emits the same signal; the page then stays as it is.
        const QList<QListWidgetItem*> chosen = m->ListView1->selectedItems();
        if (!chosen.isEmpty())
            ChoosePage(m->ListView1->row(chosen.first()));
    });
    // Only the statement of page 7 depends on this box. If that page is not open yet, the box is
    // read when it opens.
    connect(m->CheckBox2, &QCheckBox::toggled, this, [this] {
        if (m_detailOpen[7])
            reopenDetail(7);
    });

    installCommands();
    // The window reaches this object through these three hooks, without knowing its class.
    m->refreshAssetList = [this] { RefreshAssetList(); };
    m->onFirstShow = [this] { FormShow(); };
    m->onLimitsChanged = [this] { applyPageRules(); };
}

DataGrid* AssetRegister::detailGrid(int tab) const
{
    switch (tab) {
    case 1:
        return m->DBGridEh2;
    case 3:
        return m->DBGridEh3;
    case 5:
        return m->DBGridEh4;
    case 6:
        return m->DBGridEh5;
    case 7:
        return m->DBGridEh6;
    default:
        return nullptr;
    }
}

void AssetRegister::FormShow()
{
    FillItemList(0);
    // The item list already shows the departments, so the combo box moves to its first entry
    // without filling the list again and starting a refresh.
    m_filling = true;
    m->cbbListType->setCurrentIndex(0);
    m_filling = false;
    LoadGridLayout(m_dm, m->DBGridEh1, QStringLiteral("assetmain"));
    // Runs after the layout is loaded, so the formats and captions go onto the columns as the
    // layout left them.
    ApplyFieldCaptions();
    for (const DetailPage& p : detailPages)
        LoadGridLayout(m_dm, detailGrid(p.tab), QString::fromLatin1(p.layoutKey));
    m->ListView1->setFocus();
    m->rpcList->setCurrentIndex(0);
    applyPageRules();
}

void AssetRegister::ApplyFieldCaptions()
{
    DataGrid* grid = m->DBGridEh1;
    const OperState& oper = CurOper();
    // A null format or caption leaves that property alone, while an empty one that is not null
    // replaces it. A field without a column is skipped.
    auto apply = [grid](const QString& field, const QString& format, const QString& caption) {
        const int c = grid->columnIndex(field);
        if (c < 0)
            return;
        GridColumn col = grid->column(c);
        if (!format.isNull())
            col.displayFormat = format;
        if (!caption.isNull())
            col.caption = caption;
        grid->setColumn(c, col);
    };
    apply(QStringLiteral("F_price"), oper.PriceFormat, {});
    for (const char* f : {"F_amount", "F_SZ1", "F_SZ2", "F_SZ3"})
        apply(QString::fromLatin1(f), oper.AmountFormat, {});
    apply(QStringLiteral("F_originValue"), oper.TotalFormat, {});
    apply(QStringLiteral("F_endValue"), oper.TotalFormat, {});
    for (int i = 1; i <= 6; ++i)
        apply(QStringLiteral("F_ZF%1").arg(i), {}, oper.keyValue(i));
    // The key numbers run on across the groups: F_ZF takes 1 to 6, F_SZ 7 to 9 and F_RQ 10 to 12,
    // so F_SZ2 gets keyValue(8).
    for (int i = 1; i <= 3; ++i) {
        apply(QStringLiteral("F_SZ%1").arg(i), {}, oper.keyValue(6 + i));
        apply(QStringLiteral("F_RQ%1").arg(i), {}, oper.keyValue(9 + i));
    }
}

void AssetRegister::FillItemList(int kind)
{
    QTableWidget* list = m->vleList;
    // Emptying the table and choosing a cell both move the current cell, which would otherwise
    // start a refresh on a half-filled list.
    m_filling = true;
    list->setRowCount(0);
    const QStringList names = m_dm.ComboItems(itemListStatement(kind));
    // One row more than there are names: three names give rows 0 to 3, and row 0 stands for all.
    list->setRowCount(names.size() + 1);
    auto put = [list](int row, const QString& number, const QString& name) {
        auto* n = new QTableWidgetItem(number);
        n->setTextAlignment(Qt::AlignCenter);
        list->setItem(row, 0, n);
        list->setItem(row, 1, new QTableWidgetItem(name));
    };
    put(0, QStringLiteral("0"), QStringLiteral("全部"));
    for (int i = 0; i < names.size(); ++i)
        put(i + 1, QString::number(i + 1), names[i]);
    list->setCurrentCell(0, 1);
    list->setHorizontalHeaderLabels({QString(), itemListHeading(kind)});
    // Must be set before the refresh below, because currentFilter takes the list type from it.
    // Kind 0 showed the departments, so it is kept as 1.
    m_listKind = kind == 0 ? 1 : kind;
    m_filling = false;
    if (kind != 0)
        RefreshAssetList();
}

AssetListFilter AssetRegister::currentFilter() const
{
    AssetListFilter f;
    f.searchItem = m->ComboBox1->currentIndex();
    f.searchText = m->Edit1->text();
    f.navPage = m->rpcZClist->currentIndex();
    // The filter counts list types from 0, so the keepers, kind 3, become 2.
    f.listType = m_listKind - 1;
    const int row = m->vleList->currentRow();
    // Row 0 is the entry for all, and -1 means no current row; neither restricts the list.
    f.listAll = row <= 0;
    if (!f.listAll && m->vleList->item(row, 1))
        f.listValue = m->vleList->item(row, 1)->text();
    const QTreeWidgetItem* node = m->tvTree->currentItem();
    // Without a chosen node the tree counts as standing on its root, so NodeData is not called on
    // a null node.
    f.categoryRoot = !node || IsRootNode(node);
    if (!f.categoryRoot)
        f.categoryPath = NodeData(node).path;
    f.includeDisposed = m->CheckBox1->isChecked();
    return f;
}

void AssetRegister::RefreshAssetList()
{
    // setChecked does not emit clicked, so this does not lead back into SpeedButton2Click.
    setAdvancedMode(false);
    const AssetListStatement s = BuildAssetList(currentFilter(), CurOper(), m_dm.dialect());
    // Stored here and not in openList, so an advanced search leaves the statement for the reports
    // unchanged. Text and parameters belong together and must be replaced as a pair.
    m_where = s.where;
    m_whereParams = s.params;
    openList(s.query());
}

// Common end of the ordinary and the advanced search. If the statement cannot be opened, no
// further detail page is opened, but the count is still written from what the grid holds.
void AssetRegister::openList(const RowQuery& query)
{
    m_built = true;
    if (m->DBGridEh1->open(m_dm, query))
        OpenDetailQueries(false);
    writeCount();
}

void AssetRegister::writeCount()
{
    m->lblZCnum->setText(QStringLiteral("资产总数：%1 条  ").arg(m->DBGridEh1->rowCount()));
}

bool AssetRegister::advancedMode() const
{
    return m->SpeedButton2->isChecked();
}

void AssetRegister::setAdvancedMode(bool on)
{
    m->SpeedButton2->setChecked(on);
    m->SpeedButton2->setStyleSheet(on ? QStringLiteral("color: red;") : QString());
}

void AssetRegister::SpeedButton2Click()
{
    // The button has already changed its state when the click arrives.
    if (!m->SpeedButton2->isChecked()) {
        // The button was released: the ordinary list returns, and RefreshAssetList also takes off
        // the red.
        RefreshAssetList();
        return;
    }
    const AssetListStatement s = BuildAdvancedQuery(m_dm, m);
    // No condition came back, so the button is released again and the list on show stays.
    if (s.where.isEmpty()) {
        setAdvancedMode(false);
        return;
    }
    setAdvancedMode(true);
    openList(s.query());
}

// Running the grid's own statement again keeps an advanced result on show, which RefreshAssetList
// would replace. Before a list was built there is nothing to reopen, so the ordinary one is built.
void AssetRegister::Refresh()
{
    if (!m_built) {
        RefreshAssetList();
        return;
    }
    m->DBGridEh1->reopen();
    writeCount();
}

QVariant AssetRegister::currentMainId() const
{
    return m->DBGridEh1->value(QStringLiteral("F_mainID"));
}

void AssetRegister::currentAssetChanged()
{
    m->memNotes->setPlainText(SqlValue::text(m->DBGridEh1->value(QStringLiteral("F_memo2"))));
    // Only pages opened before are queried, so stepping through the assets costs nothing for pages
    // not yet visited. Entry 4 stays false, because nothing opens page 4.
    for (int tab = 1; tab <= 7; ++tab) {
        if (m_detailOpen[tab])
            reopenDetail(tab);
    }
}

// Pages already open are skipped, since currentAssetChanged keeps them in step with the asset.
// With m_tab at 0 and all false, nothing is opened.
void AssetRegister::OpenDetailQueries(bool all)
{
    if (all) {
        for (int tab : {1, 2, 3, 5, 6, 7}) {
            if (!m_detailOpen[tab])
                openDetail(tab);
        }
    } else if (m_tab >= 1 && m_tab <= 7 && m_tab != 4 && !m_detailOpen[m_tab]) {
        openDetail(m_tab);
    }
}

void AssetRegister::openDetail(int tab)
{
    // The flag is not cleared again, so from here on the page follows the current asset.
    m_detailOpen[tab] = true;
    reopenDetail(tab);
}

void AssetRegister::reopenDetail(int tab)
{
    // Thumbnails are loaded only while their page is in front, and ChoosePage loads them on
    // return. For page 2 the flag therefore means opened, not up to date.
    if (tab == 2) {
        if (m_tab == 2)
            showThumbnails();
        return;
    }
    DataGrid* grid = detailGrid(tab);
    if (!grid)
        return;
    const QString mainParam = QStringLiteral("F_mainID");
    QString sql;
    // With the box off, the condition and isNull(F_flag,0) = 0 is added, where a null F_flag
    // counts as 0. The space ending each piece keeps the joined words apart.
    if (tab == 7) {
        sql = QStringLiteral("select * from t_AssetJY where F_mainID = :F_mainID ");
        if (!m->CheckBox2->isChecked())
            sql += QStringLiteral("and isNull(F_flag,0) = 0 ");
        sql += QStringLiteral("order by F_ID");
    } else {
        // Pages without a grid have already returned and page 7 took the other branch, so both the
        // entry and its statement exist here.
        sql = QString::fromLatin1(detailPage(tab)->statement);
    }
    grid->open(m_dm, sql, {{mainParam, currentMainId()}});
}

void AssetRegister::showThumbnails()
{
    ShowThumbnails(m_dm, SqlValue::toInt(currentMainId()), m->ListView2);
}

// Row 2 shows stack page 2 and makes m_tab 3. m_tab must change before applyPageRules and
// OpenDetailQueries run, as both read it.
void AssetRegister::ChoosePage(int row)
{
    if (row < 0)
        row = 0;
    m->rpcList->setCurrentIndex(row);
    const int previous = m_tab;
    m_tab = row + 1;
    applyPageRules();
    OpenDetailQueries(false);
    // Coming back to the pictures shows those of the asset now current.
    if (m_tab == 2 && previous != 2 && m_detailOpen[2])
        showThumbnails();
}

void AssetRegister::applyPageRules()
{
    // An action shows only if the page suits it, its own code is allowed and, where right is not
    // 0, that second right is allowed too.
    auto show = [this](int code, bool byPage, int right) {
        m->action(code)->setVisible(byPage && m->allowed(code) && (right == 0 || m->allowed(right)));
    };
    // No page is chosen yet: 904 and 909 are hidden, while 905 and 906 keep the state they have.
    if (m_tab == 0) {
        show(904, false, 202);
        show(909, false, 0);
        return;
    }
    // Pictures have no grid to sort or export, so page 2 shows 904 in place of 905 and 906.
    show(904, m_tab == 2, 202);
    show(905, m_tab != 2, 0);
    show(906, m_tab != 2, 301);
    show(909, m_tab == 7, 0);
}

// The leading :: in the body picks the free function; without it the name would find this method.
// The lambda reads each field from the current row.
void AssetRegister::FillAssetSummary(QPlainTextEdit* memo) const
{
    const DataGrid* grid = m->DBGridEh1;
    ::FillAssetSummary(memo, [grid](const QString& field) { return grid->value(field); });
}

// The lambdas read m_tab when a command runs, not when it is installed, so 905 to 908 act on the
// page then in front. On pages 0, 2 and 4 detailGrid gives nullptr and they do nothing.
void AssetRegister::installCommands()
{
    m->setCommand(201, [this] { ShowCard(TfrmAssetEdit::ModeNew); });
    m->setCommand(202, [this] { ShowCard(TfrmAssetEdit::ModeEdit); });
    m->setCommand(204, [this] { ShowCard(TfrmAssetEdit::ModeCopy); });
    m->setCommand(203, [this] { Action203Execute(); });
    m->setCommand(903, [this] { Action903Execute(); });
    m->setCommand(Rights::BatchTypeChange, [this] { BatchTypeChange(); });
    m->setCommand(TFrmMain::CmdClearImportRows, [this] { ClearImportRows(); });
    m->setCommand(TFrmMain::CmdRefresh, [this] { Refresh(); });
    m->setCommand(TFrmMain::CmdSort, [this] { m->DBGridEh1->sortBy(ChooseSortOrder(m->DBGridEh1)); });
    m->setCommand(212, [this] { ChooseGridColumns(m->DBGridEh1); });
    m->setCommand(213, [this] {
        if (confirmSaveLayout())
            SaveGridLayout(m_dm, m->DBGridEh1, QStringLiteral("assetmain"));
    });
    m->setCommand(301, [this] { ExportGridToExcel(m->DBGridEh1, QStringLiteral("固定资产")); });
    m->setCommand(905, [this] {
        if (DataGrid* grid = detailGrid(m_tab))
            grid->sortBy(ChooseSortOrder(grid));
    });
    m->setCommand(906, [this] {
        if (DataGrid* grid = detailGrid(m_tab))
            ExportGridToExcel(grid, QString::fromUtf8(detailPage(m_tab)->exportTitle));
    });
    m->setCommand(907, [this] {
        if (DataGrid* grid = detailGrid(m_tab))
            ChooseGridColumns(grid);
    });
    m->setCommand(908, [this] {
        DataGrid* grid = detailGrid(m_tab);
        if (grid && confirmSaveLayout())
            SaveGridLayout(m_dm, grid, QString::fromLatin1(detailPage(m_tab)->layoutKey));
    });
}

void AssetRegister::ShowCard(int mode)
{
    // Edit and copy start from the current row, so an empty grid stops them with a message; a new
    // card needs no row.
    if (mode != TfrmAssetEdit::ModeNew && m->DBGridEh1->rowCount() == 0) {
        ShowMess(mode == TfrmAssetEdit::ModeEdit ? QStringLiteral("此表为空，没有固定资产需要修改！")
                                                 : QStringLiteral("此表为空，没有固定资产可以复制！"),
                 MessError);
        return;
    }
    // The callback lets the card have the asset count rewritten while it is open.
    TfrmAssetEdit card(m_dm, m->DBGridEh1, [this] { writeCount(); }, m);
    DispFormPos(&card, 1);
    card.ShowCard(mode);
}

// Static, because the card here gets neither a grid nor a callback and so works without a
// register. SetStandalone must come before ShowCard, which opens the card.
void AssetRegister::ShowStandaloneCard(DataServices& dm, QWidget* parent)
{
    TfrmAssetEdit card(dm, nullptr, {}, parent);
    DispFormPos(&card, 1);
    card.SetStandalone();
    card.ShowCard(TfrmAssetEdit::ModeNew);
}

void AssetRegister::Action203Execute()
{
    DataGrid* grid = m->DBGridEh1;
    if (grid->rowCount() == 0)
        return;
    const QString question = QStringLiteral("真的要删除固定资产 \"") + SqlValue::text(grid->value(QStringLiteral("F_Name")))
        + QStringLiteral("\" 的资料吗？");
    if (ShowMess(question, MessConfirm) != MessYes)
        return;
    const int row = grid->currentRow();
    const int id = SqlValue::toInt(grid->value(QStringLiteral("F_ID")));
    // The id of the following row is read before the delete, while the row numbers still fit. Of
    // ten rows, row 4 takes the id of row 5; row 9 has none after it and takes its own.
    const int nextRow = row + 1 < grid->rowCount() ? row + 1 : row;
    const QVariant nextId = grid->value(nextRow, QStringLiteral("F_ID"));
    // If the delete fails, the grid and its current row stay as they are.
    if (!m_dm.DeleteById(QStringLiteral("T_Assets"), id))
        return;
    grid->reopen();
    grid->locate(QStringLiteral("F_ID"), nextId);
}

void AssetRegister::Action903Execute()
{
    if (m_tab == 0 || m_tab == 4) {
        ShowMess(QStringLiteral("请点击一下左边的列表。"), MessInfo);
        return;
    }
    // Pictures stand in a list widget, not in a grid, and have checks of their own.
    if (m_tab == 2) {
        deletePicture();
        return;
    }
    DataGrid* grid = detailGrid(m_tab);
    if (!grid || grid->rowCount() == 0)
        return;
    auto field = [grid](const char* name) { return grid->value(QString::fromLatin1(name)); };
    QString question;
    QString table;
    // Each case supplies the question and the table; the common end asks, deletes by F_ID and, on
    // success, queries only this page again.
    switch (m_tab) {
    case 1:
        question = QStringLiteral("真的要删除名称为") + SqlValue::text(field("F_name")) + QStringLiteral("的配件记录吗？");
        table = QStringLiteral("T_SETrec");
        break;
    case 3:
        question = QStringLiteral("真的要删除当前") + dateText(field("F_fileDate")) + QStringLiteral("日的文档记录吗？");
        table = QStringLiteral("t_fileREC");
        break;
    case 5:
        question = QStringLiteral("真的要删除当前") + dateText(field("F_BGdate")) + QStringLiteral("日的资产变更记录吗？");
        table = QStringLiteral("T_BGrec");
        break;
    case 6:
        question = QStringLiteral("真的要删除当前送修日期 为") + dateText(field("F_sendDate"))
            + QStringLiteral("的 维修记录吗？");
        table = QStringLiteral("t_AssetXL");
        break;
    case 7:
        question = QStringLiteral("真的要删除当前") + dateText(field("F_JYdate")) + QStringLiteral("日的借用记录吗？");
        table = QStringLiteral("t_AssetJY");
        break;
    default:
        return;
    }
    if (ShowMess(question, MessQuestion) != MessYes)
        return;
    if (m_dm.DeleteById(table, SqlValue::toInt(field("F_ID"))))
        reopenDetail(m_tab);
}

void AssetRegister::deletePicture()
{
    QListWidget* list = m->ListView2;
    if (list->count() == 0) {
        ShowMess(QStringLiteral("此表为空，没有图片信息记录需要删除！"), MessError);
        return;
    }
    QListWidgetItem* item = list->currentItem();
    // In a list widget an item can be current without being selected, so both are tested before
    // something is deleted.
    if (!item || !item->isSelected()) {
        ShowMess(QStringLiteral("没有图片选择，请选择需要删除的配件图片！"), MessInfo);
        return;
    }
    const QString question = QStringLiteral("真的要删除当前图片 “") + item->text() + QStringLiteral("”吗？");
    if (ShowMess(question, MessQuestion) == MessNo)
        return;
    // Errors are left unreported here: the rebuilt list shows what is stored.
    QSqlQuery q(m_dm.database());
    m_dm.run(q, QStringLiteral("delete from t_ImageREC where F_ID = :id"), {{QStringLiteral("id"), item->data(PictureIdRole)}});
    showThumbnails();
}

void AssetRegister::BatchTypeChange()
{
    if (ShowMess(QStringLiteral("真的要改变当前所选资产的类型吗？"), MessQuestion) != MessYes)
        return;
    TDLGenterCaption dlg(m, &m_dm);
    dlg.sbtype->setVisible(true);
    const QString type = dlg.AskName(QStringLiteral("资产类型名称"));
    // A name that is empty or only blanks ends the command, so no asset has its type overwritten
    // with nothing.
    if (type.trimmed().isEmpty())
        return;
    DataGrid* grid = m->DBGridEh1;
    const QList<int> rows = grid->selectedRows();
    if (rows.isEmpty()) {
        ShowMess(QStringLiteral("请选择需要更改资产类型的资产资料！"), MessInfo);
        return;
    }
    // The ids are collected before the first update, so the loop below does not depend on row
    // numbers.
    QList<QVariant> ids;
    for (int r : rows)
        ids << grid->value(r, QStringLiteral("F_ID"));
    // Kept as an id, because the row may stand at another place after the grid is reopened.
    const QVariant current = grid->value(QStringLiteral("F_ID"));
    for (const QVariant& id : ids) {
        // A row that cannot be written is passed over; the others still change.
        QSqlQuery q(m_dm.database());
        m_dm.run(q, QStringLiteral("update t_Assets set F_type = :type where F_ID = :id"),
                 {{QStringLiteral("type"), type}, {QStringLiteral("id"), id}});
    }
    // The rows show their new category at once.
    grid->reopen();
    grid->locate(QStringLiteral("F_ID"), current);
}

void AssetRegister::ClearImportRows()
{
    // isNull lets a null count as empty, so a row goes only if it has neither code nor name. This
    // runs first, so the update below does not number rows about to go.
    if (!m_dm.ExecSql(QStringLiteral("delete from t_Assets where isNull(F_code,'') = '' and isNull(F_name,'') = '' ")))
        return;
    // Detail records are found by F_mainID, so a row without one takes its own F_ID: a row with
    // F_ID 57 and F_mainID null or 0 ends with 57. Rows that have one are not touched.
    if (!m_dm.ExecSql(
            QStringLiteral("update t_Assets set F_mainID = F_ID,F_delFlag = 0 where isNull(F_mainID,0) = 0 ")))
        return;
    if (m->DBGridEh1->isOpen())
        m->DBGridEh1->reopen();
    ShowMess(QStringLiteral("清除当前数据空行成功！"), MessInfo);
}
