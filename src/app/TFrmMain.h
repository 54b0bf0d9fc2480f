#pragma once

#include <QMainWindow>
#include <QMap>
#include <QSet>
#include <functional>

class DataGrid;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;

// The main window: the asset register with its navigation pane, search bar, grid and detail
// pages, and every command of the program (Action101 … Action909). Rights show or hide the
// commands; a command runs only while it is shown and has a handler (the forms of later parts
// of the program register theirs with setCommand()).
class TFrmMain : public QMainWindow
{
    Q_OBJECT
public:
    // Codes of the commands without a right of their own.
    enum Command {
        CmdReLogin = 1001,
        CmdExit,
        CmdRefresh,
        CmdSort,
        CmdClearImportRows,
        CmdViewToolbar,
        CmdViewNavigation,
        CmdViewStatusBar,
        CmdCalculator,
        CmdNotepad,
        CmdHelpFile,
        CmdReadme,
        CmdWhatsNew,
        CmdAbout,
        CmdHomepage,
        CmdToolbarReLogin,
        CmdClose,
    };

    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;

    // The command of a right code (101 … 909, 910 the batch category change) or of a Command.
    QAction* action(int code) const;
    // Gives a command its work and enables it.
    void setCommand(int code, const std::function<void()>& handler);
    // Runs a command when it is shown and enabled; returns whether it ran.
    bool runCommand(int code);

    // Shows or hides the commands by the logged-in operator's rights (visible: right codes and
    // followers, as Rights::VisibleCommands gives them).
    void SetLimits(const QSet<int>& visible);
    // Applies the login state: operator in the status bar, rights read for that operator.
    void ApplyLogin();

    // Reloads the category tree of the navigation pane, root "资产类型" expanded and selected.
    void LoadTree();

    // Writes a status bar panel (0 … 4).
    void setStatusPanel(int panel, const QString& text);
    QString statusPanel(int panel) const;

    // Rebuilds the asset list; the register's own code installs it.
    std::function<void()> refreshAssetList;
    // Runs once when the window is first shown, after the login.
    std::function<void()> onFirstShow;
    // Whether the logged-in operator's rights show a command (before any page rule).
    bool allowed(int code) const { return m_visible.contains(code); }
    // Runs after the commands were shown or hidden by the rights.
    std::function<void()> onLimitsChanged;
    // Runs before the window closes after the exit question was answered yes.
    std::function<void()> beforeExit;

    // Ends the program without the exit question ("连接网络数据库").
    void closeWithoutAsking();

    // The places of the register (filled in by the register's own code).
    QToolBar* ToolBar1;
    QWidget* pnlSearch;
    QToolButton* SpeedButton1;
    QCheckBox* CheckBox1;
    QComboBox* ComboBox1;
    QLineEdit* Edit1;
    QPushButton* BitBtn1;
    QToolButton* SpeedButton2;
    QSplitter* splMain;
    QTabWidget* rpcZClist;
    QTableWidget* vleList;
    QComboBox* cbbListType;
    QTreeWidget* tvTree;
    QWidget* pnlGrid;
    DataGrid* DBGridEh1; // the asset list
    QLabel* lblZCnum;
    QListWidget* ListView1;
    QToolBar* tbDetail;
    QStackedWidget* rpcList;
    QCheckBox* CheckBox2;
    // Detail pages in the chooser's order: accessories, pictures, documents, notes, changes,
    // repairs, borrowings.
    DataGrid* DBGridEh2;
    QListWidget* ListView2;
    DataGrid* DBGridEh3;
    QPlainTextEdit* memNotes;
    DataGrid* DBGridEh4;
    DataGrid* DBGridEh5;
    DataGrid* DBGridEh6;
    QMenu* pmAsset;  // pop-up menu of the asset grid
    QMenu* pmDetail; // pop-up menu of the detail grids

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void Timer1Timer();

private:
    QAction* makeAction(int code, const QString& caption);
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildCentre();
    void buildStatusBar();
    void installBuiltInCommands();
    void reLogin(bool refresh);
    void openDocument(const QString& name);
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

    QMap<int, QAction*> m_actions;
    QMap<int, std::function<void()>> m_handlers;
    QList<DataGrid*> m_detailGrids;
    QList<QMenu*> m_groupMenus; // 文件, 编辑, 输出, 统计, 数据
    QSet<int> m_visible;
    QList<QLabel*> m_panels;
    QTimer* m_clock;
    bool m_shown = false;
    bool m_askOnClose = true;
};
