/*
 * Shows the asset categories as a tree that can be edited and, in pick mode, used to choose a
 * category path. SetTreeMode loads the tree and must run before the dialog is shown; PickCategory
 * then runs it modally and returns the path of the selected node. Adding and renaming ask for a
 * name in a loop, store it through m_tree and change the visible tree only once the store reports
 * success. Deletion follows the same order after a confirmation. Node data held in the tree items
 * is what later commands build their codes and paths from, so it must stay in step with the
 * database.
 */
#include "TFrmTreeCodeMan.h"

#include "CategoryTreeView.h"
#include "HostServices.h"
#include "TDLGenterCaption.h"
#include "WidgetHostServices.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("资产类型资料");
const QString kRootCaption = QStringLiteral("资产类型");

// Draws the banner once at 560 by 52 pixels; the label stretches it to the dialog's width. The
// icon covers x 14 to 46 and the title starts at 58, leaving a gap of 12. Its box is 500 wide and
// so ends at 558, just inside the right edge.
QPixmap headerImage(const QString& title)
{
    QPixmap pm(560, 52);
    QPainter p(&pm);
    QLinearGradient g(0, 0, pm.width(), 0);
    g.setColorAt(0, QColor(34, 78, 150));
    g.setColorAt(1, QColor(150, 190, 235));
    p.fillRect(pm.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    CategoryTreeImage(0).paint(&p, QRect(14, 10, 32, 32));
    QFont f = p.font();
    f.setPixelSize(20);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(58, 0, pm.width() - 60, pm.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
    return pm;
}

// Replaces the leading oldPath by newPath in the data of each descendant. The same two prefixes
// serve at every depth, because a descendant's path starts with the path of the renamed node. The
// node passed in is left alone, so the caller must update it.
void carryPathBelow(QTreeWidgetItem* node, const QString& oldPath, const QString& newPath)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        tNodeData d = NodeData(child);
        d.path = CategoryTree::ReplacePathPrefix(d.path, oldPath, newPath);
        SetNodeData(child, d);
        carryPathBelow(child, oldPath, newPath);
    }
}

QPushButton* commandButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    // Enter belongs to the tree (it picks in pick mode); a command runs only when asked for.
    b->setAutoDefault(false);
    b->setMinimumWidth(120);
    return b;
}

} // namespace

TFrmTreeCodeMan::TFrmTreeCodeMan(DataServices& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_tree(dm, CategoryTree::typeFlag())
{
    setWindowTitle(kCaption);

    imgHeader = new QLabel(this);
    imgHeader->setPixmap(headerImage(kCaption));
    imgHeader->setScaledContents(true);
    imgHeader->setFixedHeight(52);
    lblNote = new QLabel(
        QStringLiteral("    增加节点，需先选中左边框里的节点成灰色，然后才能选择增加同级节点或子节点"), this);
    lblNote->setWordWrap(true);
    lblNote->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));

    tvTree = new QTreeWidget(this);
    tvTree->setHeaderHidden(true);
    tvTree->setColumnCount(1);
    tvTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvTree->setSelectionMode(QAbstractItemView::SingleSelection);
    tvTree->setMinimumSize(320, 340);
    tvTree->setContextMenuPolicy(Qt::CustomContextMenu);
    tvTree->installEventFilter(this);

    btnAdd = commandButton(QStringLiteral("添加同类(&A)"), this);
    btnAddChild = commandButton(QStringLiteral("添加子类(&C)"), this);
    Button1 = commandButton(QStringLiteral("修    改(&E)"), this);
    btnDelete = commandButton(QStringLiteral("删除(包含子类)"), this);

    pnlPick = new QWidget(this);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), pnlPick);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), pnlPick);
    auto* pickRow = new QHBoxLayout(pnlPick);
    pickRow->setContentsMargins(0, 0, 0, 0);
    pickRow->addStretch(1);
    pickRow->addWidget(BitBtn1);
    pickRow->addWidget(BitBtn2);
    pnlPick->setVisible(false);

    acAdd = new QAction(btnAdd->text(), this);
    acAddChild = new QAction(btnAddChild->text(), this);
    acEdit = new QAction(Button1->text(), this);
    acEdit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    acDelete = new QAction(btnDelete->text(), this);
    acDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    for (QAction* a : {acAdd, acAddChild, acEdit, acDelete})
        a->setShortcutContext(Qt::WindowShortcut);
    // Listing an action in a popup menu does not make its shortcut work in the window. The two
    // actions that have a shortcut are therefore added to the dialog itself.
    addActions({acEdit, acDelete});
    PopupMenu1 = new QMenu(this);
    PopupMenu1->addActions({acAdd, acAddChild, acEdit});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(acDelete);

    auto* commands = new QVBoxLayout;
    for (QPushButton* b : {btnAdd, btnAddChild, Button1, btnDelete})
        commands->addWidget(b);
    commands->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(tvTree, 1);
    body->addLayout(commands);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(imgHeader);
    layout->addWidget(lblNote);
    layout->addLayout(body, 1);
    layout->addWidget(pnlPick);

    connect(acAdd, &QAction::triggered, this, &TFrmTreeCodeMan::acAddExecute);
    connect(acAddChild, &QAction::triggered, this, &TFrmTreeCodeMan::acAddChildExecute);
    connect(acEdit, &QAction::triggered, this, &TFrmTreeCodeMan::acEditExecute);
    connect(acDelete, &QAction::triggered, this, &TFrmTreeCodeMan::acDeleteExecute);
    // The buttons trigger the actions instead of calling the slots, so button, menu and shortcut
    // all take one path.
    connect(btnAdd, &QPushButton::clicked, acAdd, &QAction::trigger);
    connect(btnAddChild, &QPushButton::clicked, acAddChild, &QAction::trigger);
    connect(Button1, &QPushButton::clicked, acEdit, &QAction::trigger);
    connect(btnDelete, &QPushButton::clicked, acDelete, &QAction::trigger);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(tvTree, &QTreeWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { PopupMenu1->popup(tvTree->viewport()->mapToGlobal(pos)); });
    connect(tvTree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_mode == ModePick)
            accept();
    });

    DispFormPos(this, 1);
}

// The constructor leaves the tree empty; this call fills it, so it is needed in every mode and not
// only for picking.
void TFrmTreeCodeMan::SetTreeMode(int mode)
{
    m_mode = mode;
    setWindowTitle(kCaption);
    LoadCategoryTree(m_dm, tvTree, kRootCaption, CategoryTree::typeFlag());
    if (QTreeWidgetItem* root = tvTree->topLevelItem(0))
        root->setExpanded(true);
}

QString TFrmTreeCodeMan::PickCategory(const QString& currentPath)
{
    // Must be set before exec, because showing the dialog runs FormShow, which looks for this path
    // in the tree.
    m_currentPath = currentPath;
    pnlPick->setVisible(true);
    BitBtn1->setDefault(true);
    DispFormPos(this, 1);
    if (exec() != QDialog::Accepted)
        return currentPath;
    const QTreeWidgetItem* node = selectedNode();
    // Accepting with nothing selected counts as no choice and gives the caller's own path back, as
    // cancel does.
    return node ? NodeData(node).path : currentPath;
}

QTreeWidgetItem* TFrmTreeCodeMan::selectedNode() const
{
    // Focus alone makes an item current without selecting it; only a selected one counts.
    QTreeWidgetItem* node = tvTree->currentItem();
    return node && node->isSelected() ? node : nullptr;
}

void TFrmTreeCodeMan::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFrmTreeCodeMan::FormShow()
{
    tvTree->setFocus();
    if (m_mode != ModePick)
        return;
    // Selects the node whose path equals the preset and opens it with its ancestors, so that it
    // can be scrolled into view. The loop runs on after a match, so among equal paths the last one
    // stays selected. An unknown path selects nothing.
    for (QTreeWidgetItemIterator it(tvTree); *it; ++it) {
        if (NodeData(*it).path != m_currentPath)
            continue;
        tvTree->setCurrentItem(*it);
        for (QTreeWidgetItem* n = *it; n; n = n->parent())
            n->setExpanded(true);
    }
    if (QTreeWidgetItem* node = selectedNode())
        tvTree->scrollToItem(node);
}

bool TFrmTreeCodeMan::eventFilter(QObject* watched, QEvent* event)
{
    // Enter is taken before the tree sees it and works like the OK button. In other modes the key
    // goes on to the tree.
    if (watched == tvTree && event->type() == QEvent::KeyPress && m_mode == ModePick) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Repeats the prompt until the name is stored, the user cancels or the store ends with an outcome
// other than Refused. The typed name is carried into the next round, so a refused one can be
// corrected instead of typed again. The preset appears in the first round only.
void TFrmTreeCodeMan::askAndStore(const QString& title, const QString& preset,
    const std::function<CategoryTree::Outcome(const QString&)>& store)
{
    QString name = preset;
    for (;;) {
        TDLGenterCaption dlg(this);
        dlg.edtCurValue->setText(name);
        name = dlg.AskName(title);
        if (name.trimmed().isEmpty() || store(name) != CategoryTree::Outcome::Refused)
            return;
    }
}

void TFrmTreeCodeMan::addNode(
    QTreeWidgetItem* parent, const QString& code, const QString& name, const QString& path)
{
    // The code length is taken from the code itself, so "0102" is entered as 4.
    QTreeWidgetItem* item = NewCategoryItem({int(code.size()), code, name, path});
    parent->addChild(item);
    parent->setExpanded(true);
    tvTree->scrollToItem(item);
}

void TFrmTreeCodeMan::acAddExecute()
{
    QTreeWidgetItem* node = selectedNode();
    if (!node)
        return;
    if (IsRootNode(node)) {
        ShowMess(QStringLiteral("不能增加根节点的同类节点，该节点只能增加子节点！"), MessInfo);
        return;
    }
    const tNodeData d = NodeData(node);
    // The code is settled before the prompt and kept through all retries. An empty one means there
    // is no code to give, and no name is asked for.
    const QString code = m_tree.NextNodeCode(d.code, CategoryTree::NewSibling);
    if (code.isEmpty())
        return;
    // A sibling hangs under the same parent, so its path is built from the parent's path and not
    // from the selected node's.
    const QString parentPath = NodePath(node, PathOfParent);
    // The lambda captures locals by reference, which holds because askAndStore calls it before
    // returning and does not keep it.
    askAndStore(QStringLiteral("添加 ") + d.code + QLatin1Char(' ') + d.name + QStringLiteral(" 同类"), {},
        [&](const QString& name) {
            tNodeData stored;
            const auto outcome = m_tree.Add(code, name, CategoryTree::ChildPath(parentPath, name), &stored);
            // The new item shows the name and path that Add filled in, not the text as typed.
            if (outcome == CategoryTree::Outcome::Done)
                addNode(node->parent(), code, stored.name, stored.path);
            return outcome;
        });
}

void TFrmTreeCodeMan::acAddChildExecute()
{
    QTreeWidgetItem* node = selectedNode();
    if (!node)
        return;
    const tNodeData d = NodeData(node);
    // An empty parent code asks for a code at the top level, since the root stands for no category
    // of its own.
    const QString code = m_tree.NextNodeCode(IsRootNode(node) ? QString() : d.code, CategoryTree::NewChild);
    if (code.isEmpty())
        return;
    askAndStore(QStringLiteral("添加 ") + d.code + QLatin1Char(' ') + d.name + QStringLiteral(" 子类"), {},
        [&](const QString& name) {
            tNodeData stored;
            const auto outcome = m_tree.Add(code, name, CategoryTree::ChildPath(d.path, name), &stored);
            if (outcome == CategoryTree::Outcome::Done)
                addNode(node, code, stored.name, stored.path);
            return outcome;
        });
}

void TFrmTreeCodeMan::acEditExecute()
{
    QTreeWidgetItem* node = selectedNode();
    if (!node)
        return;
    if (IsRootNode(node)) {
        ShowMess(QStringLiteral("根节点名称不能被修改！"), MessInfo);
        return;
    }
    const tNodeData d = NodeData(node);
    // Read before the store runs: SetNodeData overwrites the node's path, and carryPathBelow still
    // needs the former one as the prefix to replace.
    const QString oldPath = NodePath(node, PathOfNode);
    // The parent can't be null here, because the root was turned away above.
    const QString parentPath = NodeData(node->parent()).path;
    askAndStore(QStringLiteral("修改类别 ") + d.code + QLatin1Char(' ') + d.name + QStringLiteral(" 子类"),
        d.name, [&](const QString& name) {
            tNodeData stored;
            const auto outcome
                = m_tree.Rename(d.code, oldPath, CategoryTree::ChildPath(parentPath, name), name, &stored);
            // The tree stays as it was unless the rename is done; handing the outcome back lets
            // askAndStore prompt again after a refusal.
            if (outcome != CategoryTree::Outcome::Done)
                return outcome;
            SetNodeData(node, {d.codeLength, d.code, stored.name, stored.path});
            // Later adds, renames and picks in this dialog build on the new paths.
            carryPathBelow(node, oldPath, stored.path);
            return outcome;
        });
}

void TFrmTreeCodeMan::acDeleteExecute()
{
    QTreeWidgetItem* node = selectedNode();
    if (!node)
        return;
    if (IsRootNode(node)) {
        ShowMess(QStringLiteral("根节点不能被删除！"), MessInfo);
        return;
    }
    const tNodeData d = NodeData(node);
    // A leaf is named in the question by code and name, while a node with children gets a warning
    // that they go too.
    const QString question = node->childCount() == 0
        ? QStringLiteral("真的要删除当前节点 “") + d.code + d.name + QStringLiteral("” 吗？")
        : QStringLiteral("此节点包含有子节点，真的要删除所有的子节点吗？");
    if (ShowMess(question, MessQuestion) != MessYes)
        return;
    // Deleting the item takes it and its children out of the tree widget. It happens only after
    // the store reports success, so a failed delete leaves the node visible.
    if (m_tree.Delete(d.code))
        delete node;
}
