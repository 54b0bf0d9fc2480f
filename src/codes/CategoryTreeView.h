#pragma once

#include "CategoryTree.h"

#include <QIcon>

class QTreeWidget;
class QTreeWidgetItem;

// The category tree as the forms show it: one QTreeWidgetItem per category under a root item
// that stands for the whole tree, each carrying its tNodeData. The maintenance dialog, the main
// window and the asset picker all fill their trees here.

// Clears tree and fills it with the root (named rootCaption) and the categories of flag, all
// collapsed. False after a reported failure; the tree then holds the root alone.
// False after a reported failure; a tree that showed nodes then keeps them.
bool LoadCategoryTree(DataServices& dm, QTreeWidget* tree, const QString& rootCaption, const QString& flag);

// Which node NodePath starts from.
enum NodePathMode { PathOfNode = 1, PathOfParent = 2 };
// The path built from the names in the tree, starting at node or at its parent. The root, and
// the parent of a top-level node, give "\\".
QString NodePath(const QTreeWidgetItem* node, int mode);

tNodeData NodeData(const QTreeWidgetItem* node);
void SetNodeData(QTreeWidgetItem* node, const tNodeData& data);
// A new item showing a category, with the tree's images.
QTreeWidgetItem* NewCategoryItem(const tNodeData& data);
bool IsRootNode(const QTreeWidgetItem* node);

// The shared images of category trees: 0 the root, 1 a category, 2 a selected category.
QIcon CategoryTreeImage(int index);

// The asset picker's images: 0 the root, 1 a top-level category with categories below it,
// 2 any other category, 3 the latter while selected.
QIcon PickerTreeImage(int index);
// Gives the nodes of a loaded tree the picker's images: the root and a top-level category with
// children keep theirs when selected; every other category opens when selected.
void ApplyPickerTreeImages(QTreeWidget* tree);
