#include "AssetRegister.h"

#include "AccessoryPage.h"
#include "AssetRegisterService.h"
#include "AssetRegisterView.h"
#include "AssetSearchIndex.h"
#include "AssetSummaryMemo.h"
#include "BorrowPage.h"
#include "CategoryTree.h"
#include "CategoryTreeView.h"
#include "ChangePage.h"
#include "CodeList.h"
#include "CommandCodes.h"
#include "CommandHost.h"
#include "DataGrid.h"
#include "DataGridLayout.h"
#include "DataServices.h"
#include "DocumentPage.h"
#include "GridExport.h"
#include "HostServices.h"
#include "NotesPage.h"
#include "OperState.h"
#include "PicturePage.h"
#include "RepairPage.h"
#include "SqlValue.h"
#include "TDLGenterCaption.h"
#include "TDlgAssetCx.h"
#include "TFrmDispFieldXZ.h"
#include "TFrmMain.h"
#include "TFrmTreeCodeMan.h"
#include "TfrmAssetBGman.h"
#include "TfrmAssetDel.h"
#include "TfrmAssetDelTj.h"
#include "TfrmAssetEdit.h"
#include "TfrmAssetJYman.h"
#include "TfrmAssetWXman.h"
#include "TfrmAuditTrail.h"
#include "TfrmRowArrangeGl.h"
#include "WidgetHostServices.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

QList<GridColumn> assetColumns()
{
    QList<GridColumn> c = MakeGridColumns({
        {"F_type", "资产分类"},
        {"F_code", "编    码"},
        {"F_name", "名    称"},
        {"F_spec", "规    格"},
        {"F_factory", "制造厂家"},
        {"F_GBcode", "国标编码"},
        {"F_memo1", "详细配置"},
        {"F_buildDate", "出厂日期"},
        {"F_useDept", "使用部门"},
        {"F_useState", "使用情况"},
        {"F_Address", "放置地方"},
        {"F_user", "保管人员"},
        {"F_amount", "数    量"},
        {"F_unit", "单位"},
        {"F_price", "单价"},
        {"F_addtype", "增加方式"},
        {"F_buyDate", "购入日期"},
        {"F_begDate", "启用日期"},
        {"F_OriginValue", "原值"},
        {"F_UseYears", "预计使用年限"},
        {"F_EndValue", "净值"},
        {"F_Method", "折旧方法"},
        {"F_Rate", "净残值率(%)"},
        {"F_memo2", "备注"},
    });
    for (int i = 1; i <= 6; ++i)
        c.append(GridColumn {QStringLiteral("F_ZF%1").arg(i), QStringLiteral("F_ZF%1").arg(i)});
    for (int i = 1; i <= 3; ++i)
        c.append(GridColumn {QStringLiteral("F_SZ%1").arg(i), QStringLiteral("F_SZ%1").arg(i)});
    for (int i = 1; i <= 3; ++i)
        c.append(GridColumn {QStringLiteral("F_RQ%1").arg(i), QStringLiteral("F_RQ%1").arg(i)});
    return c;
}

// The item list statements by kind (1..5); kind 0 reads the departments too.
SqlStatement itemListStatement(int kind)
{
    static const char* types[] = {"usedept", "usedept", "usestate", "user", "addtype"};
    if (kind == 5) {
        return {QStringLiteral("select distinct F_method as F_name from T_assets "
                               "where (isNull(F_delFlag,0) = 0)and(F_method <> '') group by F_method"),
            {}};
    }
    return CodeListNamesStatement(QLatin1String(types[qBound(0, kind, 4)]));
}

QString itemListHeading(int kind)
{
    static const char* headings[] = {"使用部门", "使用部门", "使用情况", "保管人员", "增加方式", "折旧方法"};
    return QString::fromUtf8(headings[qBound(0, kind, 5)]);
}

} // namespace

AssetRegister::AssetRegister(CommandHost& host, AssetRegisterView* view, DataServices& dm, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_view(view)
    , m_dm(dm)
{
    m_view->DBGridEh1->setColumns(assetColumns());
    m_view->DBGridEh1->setHeadingSort(DataGrid::HeadingSort::MemMarkerOnly);
    m_view->DBGridEh1->setRowColorHook([](const DataGridRow& r) -> std::optional<DataGridRowColors> {
        if (SqlValue::toBool(r.value(QStringLiteral("F_delFlag"))))
            return DataGrid::alertColors();
        return std::nullopt;
    });

    // The count under the list follows every reading of its rows, whatever command read them
    // (a delete, a disposal, a change applied, a refresh), so it always equals the rows listed.
    connect(m_view->DBGridEh1, &DataGrid::rowsReplaced, this, &AssetRegister::writeCount);

    // The detail pages in the chooser's order.
    const DetailPageContext context {m_dm, m_host, m_view->DBGridEh1, [this](const QVariant& assetId) {
                                         m_view->DBGridEh1->reopen();
                                         m_view->DBGridEh1->locate(QStringLiteral("F_ID"), assetId);
                                         writeCount();
                                     }};
    QWidget* stack = m_view->rpcList;
    m_pages = {new AccessoryPage(context, stack), new PicturePage(context, stack),
        new DocumentPage(context, stack), new NotesPage(context, stack), new ChangePage(context, stack),
        new RepairPage(context, stack), new BorrowPage(context, stack)};
    for (DetailPage* p : m_pages) {
        p->setParent(this);
        m_view->addPage(p->widget(), p->grid());
    }

    connect(m_view->DBGridEh1, &DataGrid::currentRowChanged, this, &AssetRegister::currentAssetChanged);
    connect(
        m_view->DBGridEh1, &DataGrid::rowDoubleClicked, this, [this] { m_host.runCommand(Cmd::AssetEdit); });

    // Triggers of the list.
    connect(m_view->vleList, &QTableWidget::cellClicked, this, [this] {
        if (!m_filling)
            RefreshAssetList();
    });
    connect(m_view->vleList, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous) {
        // Moving through the list with the keyboard chooses as a click does.
        if (!m_filling && row != previous && QApplication::mouseButtons() == Qt::NoButton)
            RefreshAssetList();
    });
    connect(m_view->tvTree, &QTreeWidget::itemDoubleClicked, this, [this] { CategoryChosen(); });
    // The count label follows the rows the grid holds, whatever replaced them.
    const DataGridModel* rows = m_view->DBGridEh1->model();
    connect(rows, &QAbstractItemModel::modelReset, this, &AssetRegister::writeCount);
    connect(rows, &QAbstractItemModel::rowsInserted, this, &AssetRegister::writeCount);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &AssetRegister::writeCount);
    connect(m_view->Edit1, &QLineEdit::textChanged, this, [this] {
        if (!m_filling)
            RefreshAssetList();
    });
    connect(m_view->ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        m_filling = true;
        m_view->Edit1->clear();
        m_filling = false;
        RefreshAssetList();
    });
    connect(m_view->BitBtn1, &QPushButton::clicked, this, [this] { RefreshAssetList(); });
    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), m_view);
    f3->setContext(Qt::WindowShortcut);
    connect(f3, &QShortcut::activated, this, [this] {
        if (!QApplication::activeModalWidget())
            RefreshAssetList();
    });
    connect(m_view->CheckBox1, &QCheckBox::toggled, this, [this] { RefreshAssetList(); });
    connect(m_view->cbbListType, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling)
            FillItemList(index + 1);
    });
    connect(m_view->SpeedButton2, &QToolButton::clicked, this, &AssetRegister::SpeedButton2Click);
    // A page is chosen by selecting its entry; the focus given at first showing chooses none.
    connect(m_view->ListView1, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = m_view->ListView1->selectedItems();
        if (!chosen.isEmpty())
            ChoosePage(m_view->ListView1->row(chosen.first()));
    });

    installCommands();
}

DetailPage* AssetRegister::page(DetailTab tab) const
{
    const int i = int(tab) - 1;
    return i >= 0 && i < m_pages.size() ? m_pages[i] : nullptr;
}

void AssetRegister::FormShow()
{
    LoadTree();
    FillItemList(0);
    m_filling = true;
    m_view->cbbListType->setCurrentIndex(0);
    m_filling = false;
    LoadGridLayout(m_dm, m_view->DBGridEh1, QStringLiteral("assetmain"));
    ApplyFieldCaptions();
    for (DetailPage* p : m_pages)
        p->loadLayout();
    m_view->ListView1->setFocus();
    m_view->rpcList->setCurrentIndex(0);
    applyPageRules();
    // The register opens on the list of the highlighted node ("全部"), not on an empty list that a
    // new clerk would read as an empty register: the list opens in well under a second even at a
    // million assets, since it reads keys and the first screen only.
    RefreshAssetList();
}

void AssetRegister::LoadTree()
{
    LoadCategoryTree(m_dm, m_view->tvTree, QStringLiteral("资产类型"), QStringLiteral("type"));
    if (QTreeWidgetItem* root = m_view->tvTree->topLevelItem(0)) {
        root->setExpanded(true);
        m_view->tvTree->setCurrentItem(root);
    }
}

bool AssetRegister::ReloadTree(const QString& chosenCode)
{
    QSet<QString> expanded;
    for (QTreeWidgetItemIterator it(m_view->tvTree); *it; ++it)
        if ((*it)->isExpanded())
            expanded.insert(NodeData(*it).code);
    LoadTree();
    bool found = chosenCode.isEmpty() || chosenCode == CategoryTree::rootCode();
    for (QTreeWidgetItemIterator it(m_view->tvTree); *it; ++it) {
        QTreeWidgetItem* node = *it;
        const QString code = NodeData(node).code;
        if (expanded.contains(code))
            node->setExpanded(true);
        if (!found && code == chosenCode) {
            for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
                p->setExpanded(true);
            m_view->tvTree->setCurrentItem(node);
            found = true;
        }
    }
    return found;
}

void AssetRegister::CategoryChosen()
{
    const QTreeWidgetItem* node = m_view->tvTree->currentItem();
    if (node && !IsRootNode(node)) {
        const tNodeData chosen = NodeData(node);
        QString stored;
        switch (CategoryTree(m_dm).StoredNode(chosen.code, &stored)) {
        case CategoryTree::NodeCheck::Missing:
            ShowMess(QStringLiteral("资产类别“%1”已被其他操作员删除，资产分类已重新载入。").arg(chosen.name),
                MessInfo);
            ReloadTree({});
            break;
        case CategoryTree::NodeCheck::Stored:
            // Renamed (or moved by a rename above it): the list follows the stored path.
            if (stored != chosen.path)
                ReloadTree(chosen.code);
            break;
        case CategoryTree::NodeCheck::Failed:
            return;
        }
    }
    RefreshAssetList();
}

void AssetRegister::ApplyFieldCaptions()
{
    DataGrid* grid = m_view->DBGridEh1;
    const OperState& oper = CurOper();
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
    for (int i = 1; i <= 3; ++i) {
        apply(QStringLiteral("F_SZ%1").arg(i), {}, oper.keyValue(6 + i));
        apply(QStringLiteral("F_RQ%1").arg(i), {}, oper.keyValue(9 + i));
    }
}

void AssetRegister::FillItemList(int kind)
{
    QTableWidget* list = m_view->vleList;
    m_filling = true;
    list->setRowCount(0);
    const SqlStatement statement = itemListStatement(kind);
    const QStringList names = m_dm.ComboItems(statement.sql, statement.params);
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
    m_listKind = kind == 0 ? 1 : kind;
    m_filling = false;
    if (kind != 0)
        RefreshAssetList();
}

AssetListFilter AssetRegister::currentFilter() const
{
    AssetListFilter f;
    f.searchItem = m_view->ComboBox1->currentIndex();
    f.searchText = m_view->Edit1->text();
    f.navPage = m_view->rpcZClist->currentIndex();
    f.listType = m_listKind - 1;
    const int row = m_view->vleList->currentRow();
    f.listAll = row <= 0;
    if (!f.listAll && m_view->vleList->item(row, 1))
        f.listValue = m_view->vleList->item(row, 1)->text();
    const QTreeWidgetItem* node = m_view->tvTree->currentItem();
    f.categoryRoot = !node || IsRootNode(node);
    if (!f.categoryRoot)
        f.categoryPath = NodeData(node).path;
    f.includeDisposed = m_view->CheckBox1->isChecked();
    return f;
}

void AssetRegister::RefreshAssetList()
{
    setAdvancedMode(false);
    AssetListFilter filter = currentFilter();
    AssetSearchIndex::Prepare(m_dm, &filter);
    const AssetListStatement s = BuildAssetList(filter, CurOper(), m_dm.dialect());
    m_where = s.where;
    m_whereParams = s.params;
    openList(s.query());
}

void AssetRegister::openList(const RowQuery& query)
{
    m_built = true;
    if (m_view->DBGridEh1->open(m_dm, query))
        OpenDetailQueries(false);
    writeCount();
}

void AssetRegister::writeCount()
{
    m_view->lblZCnum->setText(QStringLiteral("资产总数：%1 条  ").arg(m_view->DBGridEh1->rowCount()));
}

bool AssetRegister::advancedMode() const
{
    return m_view->SpeedButton2->isChecked();
}

void AssetRegister::setAdvancedMode(bool on)
{
    m_view->SpeedButton2->setChecked(on);
    m_view->SpeedButton2->setStyleSheet(on ? QStringLiteral("color: red;") : QString());
}

void AssetRegister::SpeedButton2Click()
{
    // The button has already changed its state when the click arrives.
    if (!m_view->SpeedButton2->isChecked()) {
        RefreshAssetList();
        return;
    }
    const AssetListStatement s = BuildAdvancedQuery(m_dm, m_host.commandWindow());
    if (s.where.isEmpty()) {
        setAdvancedMode(false);
        return;
    }
    setAdvancedMode(true);
    openList(s.query());
}

void AssetRegister::Refresh()
{
    // Other workstations may have renamed, added or deleted categories since the tree was
    // loaded: it is read again, on the node chosen before while that is still stored.
    const QTreeWidgetItem* before = m_view->tvTree->currentItem();
    const tNodeData chosen = before ? NodeData(before) : tNodeData {};
    ReloadTree(chosen.code);
    const QTreeWidgetItem* now = m_view->tvTree->currentItem();
    const bool pathChanged = now && NodeData(now).path != chosen.path;
    // A list of a category whose path changed would list nothing under the old one.
    if (!m_built || (pathChanged && !advancedMode() && m_view->rpcZClist->currentIndex() == 1)) {
        RefreshAssetList();
        return;
    }
    m_view->DBGridEh1->reopen();
    writeCount();
}

void AssetRegister::currentAssetChanged()
{
    for (DetailPage* p : m_pages)
        p->setAsset();
}

void AssetRegister::OpenDetailQueries(bool all)
{
    if (all) {
        for (DetailPage* p : m_pages)
            p->open();
    } else if (DetailPage* p = currentPage()) {
        p->open();
    }
}

void AssetRegister::ChoosePage(int row)
{
    if (row < 0)
        row = 0;
    m_view->rpcList->setCurrentIndex(row);
    if (DetailPage* previous = currentPage())
        previous->setChosen(false);
    m_tab = DetailTab(row + 1);
    if (DetailPage* p = currentPage())
        p->setChosen(true);
    applyPageRules();
    OpenDetailQueries(false);
}

bool AssetRegister::ShowAsset(const QVariant& mainId)
{
    const QString field = QStringLiteral("F_mainID");
    if (m_built && m_view->DBGridEh1->locate(field, mainId))
        return true;
    {
        // Each of these would rebuild the list on its own; it is rebuilt once below.
        const QSignalBlocker combo(m_view->ComboBox1), edit(m_view->Edit1), list(m_view->vleList),
            tree(m_view->tvTree);
        m_view->ComboBox1->setCurrentIndex(0);
        m_view->Edit1->clear();
        if (m_view->vleList->rowCount() > 0)
            m_view->vleList->setCurrentCell(0, 1);
        if (QTreeWidgetItem* root = m_view->tvTree->topLevelItem(0))
            m_view->tvTree->setCurrentItem(root);
    }
    RefreshAssetList();
    return m_view->DBGridEh1->locate(field, mainId);
}

void AssetRegister::applyPageRules()
{
    auto show = [this](int code, bool byPage, int right) {
        m_host.action(code)->setVisible(byPage && m_host.allowed(code) && m_host.allowed(right));
    };
    const DetailPage* p = currentPage();
    show(Cmd::DetailRename, p && p->offers(Cmd::DetailRename), Cmd::AssetEdit);
    show(Cmd::DetailReturn, p && p->offers(Cmd::DetailReturn), Cmd::DetailReturn);
    if (p) {
        show(Cmd::DetailSort, p->offers(Cmd::DetailSort), Cmd::DetailSort);
        show(Cmd::DetailExport, p->offers(Cmd::DetailExport), Cmd::Export);
    }
    // The commands that need a record editor work on the pages that have one.
    for (int code : {Cmd::DetailNew, Cmd::DetailEdit, Cmd::DetailRename, Cmd::DetailReturn})
        m_host.action(code)->setEnabled(p && p->implements(code));
}

void AssetRegister::FillAssetSummary(QPlainTextEdit* memo) const
{
    const DataGrid* grid = m_view->DBGridEh1;
    ::FillAssetSummary(memo, [grid](const QString& field) { return grid->value(field); });
}

void AssetRegister::installCommands()
{
    m_host.setCommand(Cmd::AssetNew, [this] { ShowCard(TfrmAssetEdit::ModeNew); });
    m_host.setCommand(Cmd::AssetEdit, [this] { ShowCard(TfrmAssetEdit::ModeEdit); });
    m_host.setCommand(Cmd::AssetCopy, [this] { ShowCard(TfrmAssetEdit::ModeCopy); });
    m_host.setCommand(Cmd::AssetDelete, [this] { Action203Execute(); });
    m_host.setCommand(Cmd::AssetChange, [this] { Action205Execute(); });
    m_host.setCommand(Cmd::AssetRepair, [this] { Action206Execute(); });
    m_host.setCommand(Cmd::AssetBorrow, [this] { Action207Execute(); });
    m_host.setCommand(Cmd::AssetDispose, [this] { showDisposal(); });
    m_host.setCommand(Cmd::DisposedAssets, [this] { showDisposedAssets(); });
    m_host.setCommand(Cmd::BatchTypeChange, [this] { BatchTypeChange(); });
    m_host.setCommand(Cmd::AssetHistory, [this] { showAssetHistory(); });
    m_host.setCommand(Cmd::ClearImportRows, [this] { ClearImportRows(); });
    m_host.setCommand(Cmd::Refresh, [this] { Refresh(); });
    m_host.setCommand(Cmd::Categories, [this] { manageCategories(); });
    m_host.setCommand(Cmd::Sort, [this] { m_view->DBGridEh1->sortBy(ChooseSortOrder(m_view->DBGridEh1)); });
    m_host.setCommand(Cmd::ShowFieldList, [this] { ChooseGridColumns(m_view->DBGridEh1); });
    m_host.setCommand(Cmd::SaveGridSettings,
        [this] { AskSaveGridLayout(m_dm, m_view->DBGridEh1, QStringLiteral("assetmain")); });
    m_host.setCommand(
        Cmd::Export, [this] { ExportGridToExcel(m_view->DBGridEh1, QStringLiteral("固定资产")); });
    installDetailCommands();
}

void AssetRegister::installDetailCommands()
{
    // The commands with a record editor go to the chosen page.
    const std::pair<int, void (DetailPage::*)()> editing[]
        = {{Cmd::DetailNew, &DetailPage::add}, {Cmd::DetailEdit, &DetailPage::edit},
            {Cmd::DetailRename, &DetailPage::rename}, {Cmd::DetailReturn, &DetailPage::returnRecord}};
    for (const auto& [code, work] : editing) {
        m_host.setCommand(code, [this, work = work] {
            if (DetailPage* p = currentPage())
                (p->*work)();
        });
    }
    m_host.setCommand(Cmd::DetailDelete, [this] { Action903Execute(); });
    // Sorting, export and the layout commands act on the chosen page's grid.
    auto onGrid = [this](const std::function<void(DetailPage*, DataGrid*)>& work) {
        return [this, work] {
            DetailPage* p = currentPage();
            if (p && p->grid())
                work(p, p->grid());
        };
    };
    m_host.setCommand(
        Cmd::DetailSort, onGrid([](DetailPage*, DataGrid* g) { g->sortBy(ChooseSortOrder(g)); }));
    m_host.setCommand(Cmd::DetailExport,
        onGrid([](DetailPage* p, DataGrid* g) { ExportGridToExcel(g, p->exportTitle()); }));
    m_host.setCommand(Cmd::DetailFieldList, onGrid([](DetailPage*, DataGrid* g) { ChooseGridColumns(g); }));
    m_host.setCommand(Cmd::DetailSaveGridSettings,
        onGrid([this](DetailPage* p, DataGrid* g) { AskSaveGridLayout(m_dm, g, p->layoutKey()); }));
    applyPageRules();
}

void AssetRegister::manageCategories()
{
    {
        TFrmTreeCodeMan form(m_dm, m_host.commandWindow());
        form.SetTreeMode(1);
        form.exec();
    }
    LoadTree();
    RefreshAssetList();
}

void AssetRegister::ShowCard(int mode)
{
    if (mode != TfrmAssetEdit::ModeNew && m_view->DBGridEh1->rowCount() == 0) {
        ShowMess(mode == TfrmAssetEdit::ModeEdit ? QStringLiteral("此表为空，没有固定资产需要修改！")
                                                 : QStringLiteral("此表为空，没有固定资产可以复制！"),
            MessError);
        return;
    }
    TfrmAssetEdit card(m_dm, m_view->DBGridEh1, m_host.commandWindow());
    connect(&card, &TfrmAssetEdit::listReopened, this, [this, &card] {
        // Before anything was listed there is no statement to reopen: the saved asset shows in
        // an ordinary refresh of the list.
        if (!m_built) {
            RefreshAssetList();
            m_view->DBGridEh1->locate(QStringLiteral("F_ID"), card.savedId());
        }
        writeCount();
    });
    DispFormPos(&card, 1);
    card.ShowCard(mode);
}

void AssetRegister::Action203Execute()
{
    DataGrid* grid = m_view->DBGridEh1;
    if (grid->rowCount() == 0)
        return;
    const QString question = QStringLiteral("真的要删除固定资产 \"")
        + SqlValue::text(grid->value(QStringLiteral("F_Name"))) + QStringLiteral("\" 的资料吗？");
    if (ShowMess(question, MessConfirm) != MessYes)
        return;
    const int row = grid->currentRow();
    const RowRef asset
        = RowRef::fromFields(grid->value(QStringLiteral("F_ID")), grid->value(RowVersion::Column));
    const int nextRow = row + 1 < grid->rowCount() ? row + 1 : row;
    const QVariant nextId = grid->value(nextRow, QStringLiteral("F_ID"));
    switch (AssetRegisterService::DeleteAsset(m_dm, asset)) {
    case AssetRegisterService::DeleteOutcome::Deleted:
        grid->reopen();
        grid->locate(QStringLiteral("F_ID"), nextId);
        return;
    case AssetRegisterService::DeleteOutcome::Changed:
        // The operator decides again on the asset as it is stored now.
        grid->reopen();
        grid->locate(QStringLiteral("F_ID"), asset.id);
        return;
    case AssetRegisterService::DeleteOutcome::Failed:
        return;
    }
}

void AssetRegister::showAssetHistory()
{
    const int mainId = SqlValue::toInt(m_view->DBGridEh1->value(QStringLiteral("F_mainID")));
    if (mainId <= 0)
        return;
    TfrmAuditTrail form(m_dm, mainId, SqlValue::text(m_view->DBGridEh1->value(QStringLiteral("F_code"))),
        m_host.commandWindow());
    form.setWindowState(form.windowState() | Qt::WindowMaximized);
    HostServices::instance().runDialog(&form);
}

void AssetRegister::Action205Execute()
{
    TfrmAssetBGman form(m_dm, m_host.commandWindow());
    const QVariant current = m_view->DBGridEh1->value(QStringLiteral("F_ID"));
    form.setAssetsChanged([this, current] {
        // The changes applied show in the list, which stays on the asset it was on.
        Refresh();
        m_view->DBGridEh1->locate(QStringLiteral("F_ID"), current);
    });
    DispFormPos(&form, 0);
    form.exec();
}

void AssetRegister::Action206Execute()
{
    TfrmAssetWXman form(m_dm, m_host.commandWindow());
    DispFormPos(&form, 0);
    form.exec();
    // Repairs made in the list show on the asset's page.
    if (DetailPage* p = currentPage())
        p->setAsset();
}

void AssetRegister::Action207Execute()
{
    TfrmAssetJYman form(m_dm, m_host.commandWindow());
    DispFormPos(&form, 0);
    form.exec();
    // Lendings and returns made in the list show on the asset's page.
    if (DetailPage* p = currentPage())
        p->setAsset();
}

void AssetRegister::showDisposal()
{
    DataGrid* grid = m_view->DBGridEh1;
    TfrmAssetDel form(m_dm, m_host.commandWindow());
    QVariant assetId, nextId;
    if (grid->rowCount() > 0) {
        form.setAsset([grid](const QString& field) { return grid->value(field); });
        assetId = grid->value(QStringLiteral("F_ID"));
        const int row = grid->currentRow();
        nextId = grid->value(row + 1 < grid->rowCount() ? row + 1 : row, QStringLiteral("F_ID"));
    }
    // A disposed asset stays in a list that shows disposed ones; otherwise its neighbour is current.
    connect(&form, &TfrmAssetDel::assetListChanged, this, [grid, assetId, nextId] {
        grid->reopen();
        if (!grid->locate(QStringLiteral("F_ID"), assetId))
            grid->locate(QStringLiteral("F_ID"), nextId);
    });
    DispFormPos(&form, 1);
    form.exec();
}

void AssetRegister::showDisposedAssets()
{
    TfrmAssetDelTj form(m_dm, m_host.commandWindow());
    DispFormPos(&form, 1);
    form.exec();
}

void AssetRegister::Action903Execute()
{
    DetailPage* p = currentPage();
    if (!p) {
        ShowMess(QStringLiteral("请点击一下左边的列表。"), MessInfo);
        return;
    }
    p->remove();
}

void AssetRegister::BatchTypeChange()
{
    if (ShowMess(QStringLiteral("真的要改变当前所选资产的类型吗？"), MessQuestion) != MessYes)
        return;
    TDLGenterCaption dlg(m_host.commandWindow(), &m_dm);
    dlg.sbtype->setVisible(true);
    const QString type = dlg.AskName(QStringLiteral("资产类型名称"));
    if (type.trimmed().isEmpty())
        return;
    DataGrid* grid = m_view->DBGridEh1;
    const QList<int> rows = grid->selectedRows();
    if (rows.isEmpty()) {
        ShowMess(QStringLiteral("请选择需要更改资产类型的资产资料！"), MessInfo);
        return;
    }
    QList<QVariant> ids;
    for (int r : rows)
        ids << grid->value(r, QStringLiteral("F_ID"));
    const QVariant current = grid->value(QStringLiteral("F_ID"));
    const AssetRegisterService::BatchResult result = AssetRegisterService::ChangeCategory(m_dm, ids, type);
    if (result.ok && result.missing > 0) {
        ShowMess(QStringLiteral("有 %1 条资产资料已被删除，未能更改其资产类型。").arg(result.missing),
            MessWarning);
    }
    // The rows show their new category at once (or, after a failure, the stored one).
    grid->reopen();
    grid->locate(QStringLiteral("F_ID"), current);
}

void AssetRegister::ClearImportRows()
{
    if (!AssetRegisterService::ClearImportRows(m_dm))
        return;
    if (m_view->DBGridEh1->isOpen())
        m_view->DBGridEh1->reopen();
    ShowMess(QStringLiteral("清除当前数据空行成功！"), MessInfo);
}

AssetRegister* InstallAssetRegister(TFrmMain& main, DataServices& dm)
{
    auto* reg = new AssetRegister(main, main.registerView(), dm, &main);
    QObject::connect(&main, &TFrmMain::firstShown, reg, &AssetRegister::FormShow);
    QObject::connect(&main, &TFrmMain::limitsChanged, reg, &AssetRegister::applyPageRules);
    return reg;
}

void ReadDatabaseAgain(TFrmMain& main, AssetRegister& reg, DataServices& dm, IniFile* config)
{
    if (!CurOper().OperName.isEmpty()) {
        LoadOperState(dm, config, CurOper().OperName, &CurOper());
        main.ApplyLogin();
        reg.ApplyFieldCaptions();
    }
    reg.LoadTree();
    reg.RefreshAssetList();
}
