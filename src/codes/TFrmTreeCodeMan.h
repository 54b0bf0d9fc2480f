#pragma once

#include "CategoryTree.h"

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The asset category tree: maintained in mode 1 (add a sibling or a child, rename, delete with
// everything below), and in mode 2 also a picker that answers with the chosen category's path.
// Every change is written at once.
class TFrmTreeCodeMan : public QDialog
{
    Q_OBJECT
public:
    enum TreeMode { ModeMaintain = 1, ModePick = 2 };

    explicit TFrmTreeCodeMan(DataServices& dm, QWidget* parent = nullptr);

    // Loads the tree and expands its root.
    void SetTreeMode(int mode);
    int treeMode() const { return m_mode; }
    // Shows the dialog with OK and Cancel. On OK the selected category's path (currentPath when
    // none is selected); on cancel currentPath unchanged.
    QString PickCategory(const QString& currentPath);

    // The selected node, or null.
    QTreeWidgetItem* selectedNode() const;

    void acAddExecute();
    void acAddChildExecute();
    void acEditExecute();
    void acDeleteExecute();

    QLabel* imgHeader;
    QLabel* lblNote;
    QTreeWidget* tvTree;
    QPushButton* btnAdd;
    QPushButton* btnAddChild;
    QPushButton* Button1;
    QPushButton* btnDelete;
    QWidget* pnlPick;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QMenu* PopupMenu1;
    QAction* acAdd;
    QAction* acAddChild;
    QAction* acEdit;
    QAction* acDelete;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    // Asks for a name until one is stored or the person cancels; store writes it and refuses
    // a name it cannot take, which is offered again for correction.
    void askAndStore(const QString& title, const QString& preset,
        const std::function<CategoryTree::Outcome(const QString& name)>& store);
    void addNode(QTreeWidgetItem* parent, const QString& code, const QString& name, const QString& path);

    DataServices& m_dm;
    CategoryTree m_tree;
    int m_mode = ModeMaintain;
    QString m_currentPath;
};
