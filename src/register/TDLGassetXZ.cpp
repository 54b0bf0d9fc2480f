/*
 * Lets the user pick an asset from a grid narrowed by three search boxes and a category tree, and
 * returns its code. PickAsset stores the incoming code as the answer, fills the tree, runs the
 * first query and then the dialog. filter() gathers the boxes and the selected node, and
 * RequeryPicker turns them into a statement for the grid. Accepting replaces the answer with the
 * current row's code, while cancelling returns the incoming code. The free function of the same
 * name builds, places and runs a picker for one choice.
 */
#include "TDLGassetXZ.h"

#include "CategoryTreeView.h"
#include "DataGrid.h"
#include "DataServices.h"
#include "OperState.h"
#include "SqlValue.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kRootCaption = QStringLiteral("资产类型");

struct Column
{
    const char* field;
    const char* caption;
    int width;
};

// The order here is the order of the grid's columns. BitBtn1Click reads the answer from F_code, so
// that field has to remain in the rows.
const Column kColumns[] = {
    {"F_type", "资产分类", 120},
    {"F_code", "编    码", 90},
    {"F_name", "名    称", 120},
    {"F_spec", "规    格", 90},
    {"F_factory", "制造厂家", 100},
    {"F_GBcode", "国标编码", 80},
    {"F_memo1", "详细配置", 100},
    {"F_buildDate", "出厂日期", 80},
    {"F_useDept", "使用部门", 80},
    {"F_useState", "使用情况", 80},
    {"F_Address", "放置地方", 90},
    {"F_user", "保管人员", 70},
    {"F_amount", "数    量", 60},
    {"F_unit", "单位", 50},
    {"F_price", "单价", 80},
    {"F_addtype", "增加方式", 70},
    {"F_buyDate", "购入日期", 80},
    {"F_begDate", "启用日期", 80},
    {"F_OriginValue", "原值", 90},
    {"F_UseYears", "预计使用年限", 90},
    {"F_EndValue", "净值", 90},
    {"F_Method", "折旧方法", 90},
    {"F_Rate", "净残值率(%)", 80},
    {"F_memo2", "备注", 120},
};

} // namespace

TDLGassetXZ::TDLGassetXZ(DataServices& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("TDLGassetXZ"));
    setWindowTitle(QStringLiteral("固定资产选择"));

    edtCode = new QLineEdit(this);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtSpec = new QLineEdit(this);
    edtSpec->setObjectName(QStringLiteral("edtSpec"));
    BitBtn3 = new QPushButton(QStringLiteral("查询"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    // Keeps Enter in a search box from pressing the query button; it goes to the default button
    // set further down.
    BitBtn3->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    const QList<QPair<QString, QLineEdit*>> boxes = {{QStringLiteral("资产编号："), edtCode},
        {QStringLiteral("资产名称："), edtName}, {QStringLiteral("规格型号："), edtSpec}};
    for (const auto& [caption, edit] : boxes) {
        auto* l = new QLabel(caption, this);
        l->setBuddy(edit);
        edit->setMinimumWidth(100);
        top->addWidget(l);
        top->addWidget(edit, 1);
        top->addSpacing(4);
    }
    top->addWidget(BitBtn3);

    tvTree = new QTreeWidget(this);
    tvTree->setObjectName(QStringLiteral("tvTree"));
    tvTree->setHeaderHidden(true);
    tvTree->setColumnCount(1);
    tvTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvTree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Long category names scroll sideways instead of being cut off.
    tvTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvTree->header()->setStretchLastSection(false);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    QList<GridColumn> columns;
    for (const Column& c : kColumns)
        columns << GridColumn {QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.width};
    DBGridEh1->setColumns(columns);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tvTree);
    split->addWidget(DBGridEh1);
    // Extra width goes to the grid, and the tree keeps its own.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    // Together 660, close to the 662 that a width of 678 leaves between the two margins of 8.
    split->setSizes({170, 490});
    split->setChildrenCollapsible(false);

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn4 = new QPushButton(QStringLiteral("新增单位"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn4->setAutoDefault(false);
    // Stays hidden until setAddAsset supplies something to call.
    BitBtn4->setVisible(false);
    BitBtn2->setAutoDefault(false);
    BitBtn1->setDefault(true);
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn4})
        b->setMinimumWidth(84);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BitBtn4);
    bottom->addStretch(1);
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);

    // The grid is queried again on each change of the text, so the query button serves to repeat
    // the same search.
    for (QLineEdit* e : {edtCode, edtName, edtSpec})
        connect(e, &QLineEdit::textChanged, this, &TDLGassetXZ::RequeryPicker);
    connect(BitBtn3, &QPushButton::clicked, this, &TDLGassetXZ::RequeryPicker);
    // Selecting a category with a single click does not query by itself, but the next query from
    // any source takes that selection into account.
    connect(tvTree, &QTreeWidget::itemDoubleClicked, this, &TDLGassetXZ::RequeryPicker);
    // Double click, Enter in the grid and the OK button share one handler, so they treat the
    // current row alike.
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, &TDLGassetXZ::BitBtn1Click);
    connect(DBGridEh1, &DataGrid::enterPressed, this, &TDLGassetXZ::BitBtn1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TDLGassetXZ::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn4, &QPushButton::clicked, this, &TDLGassetXZ::BitBtn4Click);

    resize(678, 468);
}

void TDLGassetXZ::setAddAsset(std::function<void(QWidget*)> addAsset)
{
    m_addAsset = std::move(addAsset);
    // An empty function hides the button again, so it is visible only when a click can do
    // something.
    BitBtn4->setVisible(bool(m_addAsset));
}

QTreeWidgetItem* TDLGassetXZ::selectedNode() const
{
    // Focus alone makes an item current without selecting it; only a selected one counts.
    QTreeWidgetItem* node = tvTree->currentItem();
    return node && node->isSelected() ? node : nullptr;
}

PickerFilter TDLGassetXZ::filter() const
{
    PickerFilter f;
    f.code = edtCode->text();
    f.name = edtName->text();
    f.spec = edtSpec->text();
    const QTreeWidgetItem* node = selectedNode();
    f.nodeSelected = node != nullptr;
    // No selection gives nodeSelected false and root true; the root node gives true and true; a
    // category below it gives true and false, and only then is the path filled in.
    f.root = !node || IsRootNode(node);
    if (!f.root)
        f.path = NodeData(node).path;
    return f;
}

void TDLGassetXZ::RequeryPicker()
{
    // An empty statement leaves the rows of the previous query in the grid.
    const PickerStatement s = BuildPickerQuery(filter(), CurOper(), m_dm.dialect());
    if (s.isEmpty())
        return;
    DBGridEh1->open(m_dm, s.query());
}

void TDLGassetXZ::BitBtn1Click()
{
    // With no rows or no current row the answer stays as PickAsset set it, so accepting then
    // returns the incoming code.
    if (DBGridEh1->rowCount() > 0 && DBGridEh1->currentRow() >= 0)
        m_result = SqlValue::text(DBGridEh1->value(QStringLiteral("F_code")));
    accept();
}

void TDLGassetXZ::BitBtn4Click()
{
    // The picker passes itself, so that the callee has a widget to use as parent.
    if (m_addAsset)
        m_addAsset(this);
}

QString TDLGassetXZ::PickAsset(const QString& code)
{
    // Preset for the case that the dialog is accepted without a row.
    m_result = code;
    // The tree is filled first, since the images and the expanded root need its nodes.
    LoadCategoryTree(m_dm, tvTree, kRootCaption, CategoryTree::typeFlag());
    ApplyPickerTreeImages(tvTree);
    if (QTreeWidgetItem* root = tvTree->topLevelItem(0))
        root->setExpanded(true);
    // Nothing queries during construction, so this fills the grid for the first time. Text left in
    // the search boxes by an earlier call still applies.
    RequeryPicker();
    if (exec() != QDialog::Accepted)
        return code;
    return m_result;
}

QString PickAsset(
    DataServices& dm, QWidget* parent, const QString& code, std::function<void(QWidget*)> addAsset)
{
    TDLGassetXZ dlg(dm, parent);
    dlg.setAddAsset(std::move(addAsset));
    // Centres on the parent's screen, or on the primary one without a parent; with no screen at
    // all, the position is left to Qt.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // Limits only the size used for placing, so that an oversized dialog does not start far
        // beyond the top left corner. On a free area of 1920 by 1040 at (0, 0), the centre (959,
        // 519) less half of 678 by 468 gives (620, 285).
        const QSize size = dlg.size().boundedTo(avail.size());
        dlg.move(avail.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    return dlg.PickAsset(code);
}
