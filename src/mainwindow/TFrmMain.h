#pragma once

#include "CommandCodes.h"
#include "CommandHost.h"

#include <QMainWindow>
#include <QMap>
#include <QSet>
#include <functional>

class AppPaths;
class AssetRegisterView;
class DataServices;
class IniFile;
class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;

// The main window: the program's menus, tool bar and status bar around the asset register
// (AssetRegisterView), and every command of the program (Cmd::Code). Rights show or hide the
// commands; a command runs only while it is shown and has a handler: the subsystems register
// theirs through the CommandHost interface. The window is handed the run's services (the
// database, the operator's Config.ini and the program's folders) and keeps no reach to a global.
class TFrmMain : public QMainWindow, public CommandHost
{
    Q_OBJECT
public:
    // dm, config and paths outlive the window.
    TFrmMain(DataServices& dm, IniFile& config, const AppPaths& paths, QWidget* parent = nullptr);
    ~TFrmMain() override;

    // CommandHost
    QAction* action(int code) const override;
    void setCommand(int code, const std::function<void()>& handler) override;
    bool allowed(int code) const override { return m_visible.contains(code); }
    bool runCommand(int code) override;
    QWidget* commandWindow() override { return this; }

    // Shows or hides the commands by the logged-in operator's rights (visible: right codes and
    // followers, as Rights::VisibleCommands gives them).
    void SetLimits(const QSet<int>& visible);
    // Applies the login state: operator in the status bar, rights read for that operator.
    void ApplyLogin();

    // Writes a status bar panel (0 … 4).
    void setStatusPanel(int panel, const QString& text);
    QString statusPanel(int panel) const;

    // Ends the program without the exit question ("连接网络数据库").
    void closeWithoutAsking();

    // The register in the centre of the window.
    AssetRegisterView* registerView() const { return m_view; }
    QToolBar* ToolBar1;

Q_SIGNALS:
    // The window was shown for the first time, after the login.
    void firstShown();
    // The commands were shown or hidden by the rights.
    void limitsChanged();
    // The exit question was answered yes; the window closes next.
    void aboutToExit();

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
    void buildStatusBar();
    void installBuiltInCommands();
    void reLogin(bool refresh);
    void openDocument(const QString& name);
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

    DataServices& m_dm;
    IniFile& m_config;
    const AppPaths& m_paths;
    AssetRegisterView* m_view;
    QMap<int, QAction*> m_actions;
    QMap<int, std::function<void()>> m_handlers;
    QList<QMenu*> m_groupMenus; // 文件, 编辑, 输出, 统计, 数据
    QSet<int> m_visible;
    QList<QLabel*> m_panels;
    QTimer* m_clock;
    bool m_shown = false;
    bool m_askOnClose = true;
};
