#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class CodeListModel;
class DataGrid;
class DataServices;
class QAction;
class QLabel;
class QStackedWidget;
class QStatusBar;
class QTabBar;
class QTableView;
class QToolBar;

// "选项设置": the flat code lists behind the drop-downs, one page per list key. The list is
// browsed in the shared grid; "新增" and "修改" switch to an editable copy whose changes are
// written together by "保存" or dropped by "取消". "删除" removes one entry at once.
class TFrmCodeMan : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmCodeMan(DataServices& dm, QWidget* parent = nullptr);

    // The list key of the current page (its page name without the first character).
    QString currentKey() const { return m_key; }
    bool isEditing() const;
    CodeListModel* editModel() const { return m_edit; }

    void PageControl1Change();
    void tbNewClick();
    void tbEditClick();
    void tbSaveClick();
    void tbCancelClick();
    void tbDelClick();
    void tbRefreshClick();
    void tbPrintClick();
    void tbExitClick();

    QToolBar* ToolBar1;
    QAction* tbNew;
    QAction* tbEdit;
    QAction* tbDel;
    QAction* tbSave;
    QAction* tbCancel;
    QAction* tbPrint;
    QAction* tbRefresh;
    QAction* tbExit;
    QTabBar* PageControl1; // tab data: the page name
    QStackedWidget* pnlGrid;
    DataGrid* DBGridEh1; // browse state
    QTableView* grdEdit; // edit state, over editModel()
    QStatusBar* StatusBar1;
    QList<QLabel*> StatusPanels;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void setEditing(bool editing);
    void openList();
    void beginEdit(int row);
    void postPendingEdit();
    void escapePressed();
    QString pageCaption() const;

    DataServices& m_dm;
    CodeListModel* m_edit;
    QString m_key;
    bool m_shown = false;
};

// Shows the code lists modally (the main window's "选项...").
void ShowCodeMan(DataServices& dm, QWidget* parent);
