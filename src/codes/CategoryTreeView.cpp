/*
 * Draws the icons of the category trees and fills and reads the tree items. The draw functions
 * paint on a 16 by 16 grid, and render scales that grid to the pixmap size. LoadCategoryTree turns
 * the flat node list into linked items through NewCategoryItem and SetNodeData, which keeps a
 * tNodeData in the item's user role. NodePath climbs the parents and reads the names back from
 * that data. ApplyPickerTreeImages runs on a loaded tree, since its choice of icon depends on
 * depth and children.
 */
#include "CategoryTreeView.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Images are drawn on a 16 by 16 grid and kept at two sizes so they stay sharp when scaled.
using Painter = void (*)(QPainter&);

// The drawers start at 3.5, 7.3 and 11.1 and are 2.6 high, so the last ends at 13.7, inside the
// body that ends at 14.5. The handles lie 1.3 below each drawer's top, which is its middle.
void drawCabinet(QPainter& p)
{
    p.setPen(QPen(QColor(40, 70, 130), 1));
    p.setBrush(QColor(90, 140, 210));
    p.drawRect(QRectF(2.5, 1.5, 11, 13));
    p.setBrush(QColor(220, 232, 250));
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(4.5, 3.5 + i * 3.8, 7, 2.6));
    p.setPen(QPen(QColor(40, 70, 130), 1.2));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(7, 4.8 + i * 3.8), QPointF(9, 4.8 + i * 3.8));
}

void drawFolder(QPainter& p)
{
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(236, 190, 70));
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(250, 215, 110));
    // The front starts at 6.5 while the back's edge is at 5, so a darker strip and the tab stay
    // visible above it.
    p.drawRect(QRectF(1.5, 6.5, 13, 7));
}

void drawOpenFolder(QPainter& p)
{
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(236, 190, 70));
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(13.5, 5);
    // The back ends in a slant from the right edge to the bottom left corner, leaving the right
    // side to the tilted front flap drawn over it.
    back.lineTo(13.5, 7.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(255, 236, 160));
    QPainterPath front;
    front.moveTo(4, 7.5);
    front.lineTo(15.5, 7.5);
    front.lineTo(12.5, 13.5);
    front.lineTo(1.5, 13.5);
    front.closeSubpath();
    p.drawPath(front);
}

// Two folders, one behind the other: a group of categories.
void drawFolderStack(QPainter& p)
{
    // Each folder gets its own save and restore; otherwise the shift, the scale and the opacity of
    // the rear one would carry over to the front one. The rear folder is painted first so that the
    // front one covers it.
    p.save();
    p.translate(2, -1.5);
    p.scale(0.85, 0.85);
    p.setOpacity(0.8);
    drawFolder(p);
    p.restore();
    p.save();
    p.translate(-0.5, 2);
    p.scale(0.9, 0.9);
    drawFolder(p);
    p.restore();
}

QPixmap render(Painter draw, int size)
{
    QPixmap pm(size, size);
    // A new pixmap has undefined content, so it must be cleared before a drawing that leaves parts
    // uncovered.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Size 32 gives a factor of 2, so the grid position 2.5 lands on pixel 5; the draw functions
    // need not know the size.
    p.scale(size / 16.0, size / 16.0);
    draw(p);
    return pm;
}

QIcon makeIcon(Painter draw)
{
    QIcon icon;
    for (int size : {16, 32})
        icon.addPixmap(render(draw, size));
    return icon;
}

// A category shows a closed folder, and an open one while it is selected.
QIcon categoryIcon()
{
    QIcon icon;
    for (int size : {16, 32}) {
        icon.addPixmap(render(drawFolder, size), QIcon::Normal);
        icon.addPixmap(render(drawOpenFolder, size), QIcon::Selected);
    }
    return icon;
}

} // namespace

QIcon CategoryTreeImage(int index)
{
    // Built on the first call and then shared, because pixmaps need the running GUI application.
    // An index out of range is clamped: -1 gives the root image and 7 the selected one.
    static const QIcon images[] = {makeIcon(drawCabinet), makeIcon(drawFolder), makeIcon(drawOpenFolder)};
    return images[qBound(0, index, 2)];
}

QIcon PickerTreeImage(int index)
{
    // The numbering differs from CategoryTreeImage: index 1 is the folder stack here, and the
    // closed and open folders move to 2 and 3.
    static const QIcon images[]
        = {makeIcon(drawCabinet), makeIcon(drawFolderStack), makeIcon(drawFolder), makeIcon(drawOpenFolder)};
    return images[qBound(0, index, 3)];
}

void ApplyPickerTreeImages(QTreeWidget* tree)
{
    // Both modes are given: left without a selected image, the style would tint the normal one.
    auto twoModes = [](int normal, int selected) {
        QIcon icon;
        for (int size : {16, 32}) {
            icon.addPixmap(PickerTreeImage(normal).pixmap(size), QIcon::Normal);
            icon.addPixmap(PickerTreeImage(selected).pixmap(size), QIcon::Selected);
        }
        return icon;
    };
    const QIcon root = twoModes(0, 0), group = twoModes(1, 1), other = twoModes(2, 3);
    // The icons follow the child counts at this moment; a category that gains its first child
    // later keeps its icon until this runs again.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem* node = *it;
        if (IsRootNode(node))
            node->setIcon(0, root);
        else if (IsRootNode(node->parent()) && node->childCount() > 0)
            node->setIcon(0, group);
        else
            node->setIcon(0, other);
    }
}

// A null node, or one without stored data, gives a default tNodeData, so callers may pass the
// current item unchecked.
tNodeData NodeData(const QTreeWidgetItem* node)
{
    return node ? node->data(0, Qt::UserRole).value<tNodeData>() : tNodeData();
}

// Stores the data and the visible text together. NodePath reads the stored name, so a rename that
// changed the text alone would leave the old name in the paths.
void SetNodeData(QTreeWidgetItem* node, const tNodeData& data)
{
    node->setData(0, Qt::UserRole, QVariant::fromValue(data));
    node->setText(0, data.name);
}

// Null is not a root, so the parent of a root node can be passed as well.
bool IsRootNode(const QTreeWidgetItem* node)
{
    return node && !node->parent();
}

// The item has no parent yet; it belongs to the caller until it is added to a tree or another
// item.
QTreeWidgetItem* NewCategoryItem(const tNodeData& data)
{
    static const QIcon icon = categoryIcon();
    auto* item = new QTreeWidgetItem;
    SetNodeData(item, data);
    item->setIcon(0, icon);
    return item;
}

bool LoadCategoryTree(DataServices& dm, QTreeWidget* tree, const QString& rootCaption, const QString& flag)
{
    bool ok = false;
    const QList<CategoryNode> nodes = CategoryTree(dm, flag).Load(&ok);
    // A tree that could not be read again keeps what it showed (the failure has been reported).
    if (!ok && tree->topLevelItemCount() > 0)
        return false;
    // Deletes the old items, so item pointers kept from before a successful reload are no longer
    // valid.
    tree->clear();
    auto* root = new QTreeWidgetItem;
    SetNodeData(root, {0, CategoryTree::rootCode(), rootCaption, CategoryTree::rootPath()});
    root->setIcon(0, CategoryTreeImage(0));
    // The items are linked up before the tree sees any of them, so the view lays out once.
    QList<QTreeWidgetItem*> items;
    items.reserve(nodes.size());
    for (const CategoryNode& n : nodes) {
        // n.parent is an index into the same list, negative for a top-level category. A parent
        // must come before its children: a node with parent 2 needs items[2] to exist already.
        QTreeWidgetItem* item = NewCategoryItem(n.data);
        (n.parent < 0 ? root : items[n.parent])->addChild(item);
        items.append(item);
    }
    tree->addTopLevelItem(root);
    return ok;
}

QString NodePath(const QTreeWidgetItem* node, int mode)
{
    // The climb prepends each name and stops at the root, whose caption stays out. For B under A
    // under the root, PathOfNode collects A, B and PathOfParent just A; the root itself or a null
    // node gives an empty list.
    const QTreeWidgetItem* n = mode == PathOfParent && node ? node->parent() : node;
    QStringList names;
    for (; n && !IsRootNode(n); n = n->parent())
        names.prepend(NodeData(n).name);
    return CategoryTree::NodePath(names);
}
