/*
 * Builds the main window and brings every command, whether from menu, tool bar or key, to a single
 * handler. m_actions holds one QAction per command code and m_handlers the function behind it; an
 * action starts disabled and setCommand enables it when a handler arrives. Rights work on
 * visibility instead, so runCommand asks for both shown and enabled. Keys reach eventFilter
 * through the application object and pass by way of handleKey to runCommand, which triggers the
 * same action a click would. Closing goes through closeEvent, where m_askOnClose decides whether
 * the operator is asked.
 */
#include "TFrmMain.h"

#include "AuditChain.h"
#include "StandardIcon.h"

#include "AssetRegisterView.h"
#include "DrawnIcon.h"

#include "AppPaths.h"
#include "DataServices.h"
#include "HostServices.h"
#include "IniFile.h"
#include "OperState.h"
#include "Product.h"
#include "Rights.h"
#include "TFrmCodeMan.h"
#include "TfrmAboutInfo.h"
#include "TfrmModPass.h"
#include "TfrmOperGl.h"
#include "TfrmOperLogin.h"
#include "WidgetHostServices.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Detail commands and the captions of the commands without a right of their own.
const QMap<int, QString>& extraCaptions()
{
    // The codes here must not occur in Rights::Table() as well: buildActions makes an action for
    // each entry of both, and the second would take the first one's place in m_actions.
    static const QMap<int, QString> captions = {
        {Cmd::DetailNew, QStringLiteral("新增")},
        {Cmd::DetailEdit, QStringLiteral("修改")},
        {Cmd::DetailDelete, QStringLiteral("删除")},
        {Cmd::DetailRename, QStringLiteral("更名")},
        {Cmd::DetailSort, QStringLiteral("排序")},
        {Cmd::DetailExport, QStringLiteral("导出")},
        {Cmd::DetailFieldList, QStringLiteral("显示字段列表")},
        {Cmd::DetailSaveGridSettings, QStringLiteral("保存当前设置")},
        {Cmd::DetailReturn, QStringLiteral("归还")},
        {Cmd::YearlyDepreciation, QStringLiteral("固定资产年折旧表")},
        {Cmd::BatchTypeChange, QStringLiteral("批量更改当前资产类型")},
        {Cmd::AssetHistory, QStringLiteral("操作历史")},
        {Cmd::ReLogin, QStringLiteral("重新登录")},
        {Cmd::ToolbarReLogin, QStringLiteral("重新登录")},
        {Cmd::Exit, QStringLiteral("退出系统")},
        {Cmd::Close, QStringLiteral("关闭")},
        {Cmd::Refresh, QStringLiteral("刷新")},
        {Cmd::Sort, QStringLiteral("排序")},
        {Cmd::ClearImportRows, QStringLiteral("清空导入空行")},
        {Cmd::ViewToolbar, QStringLiteral("工具栏")},
        {Cmd::ViewNavigation, QStringLiteral("导航树")},
        {Cmd::ViewStatusBar, QStringLiteral("状态栏")},
        {Cmd::Calculator, QStringLiteral("计算器")},
        {Cmd::Notepad, QStringLiteral("笔记本")},
        {Cmd::HelpFile, QStringLiteral("帮助文件")},
        {Cmd::Readme, QStringLiteral("自述文件")},
        {Cmd::WhatsNew, QStringLiteral("最新功能")},
        {Cmd::About, QStringLiteral("关于我们")},
        {Cmd::Homepage, QStringLiteral("浏览作者的网站")},
    };
    return captions;
}

// The desktop's calculator and text editor: the first one installed.
QString findProgram(const QStringList& candidates)
{
    // The order of the candidates is the order of preference. findExecutable looks along the PATH
    // and gives an empty string for a program it can't find, so an empty result here means that
    // none is installed.
    for (const QString& c : candidates) {
        const QString path = QStandardPaths::findExecutable(c);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// xcalc stands last, so it is taken only where none of the others is found.
QStringList calculators()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("mate-calc"),
        QStringLiteral("galculator"), QStringLiteral("qalculate-gtk"), QStringLiteral("speedcrunch"),
        QStringLiteral("xcalc")};
}

QStringList textEditors()
{
    return {QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"), QStringLiteral("kate"),
        QStringLiteral("kwrite"), QStringLiteral("mousepad"), QStringLiteral("pluma"), QStringLiteral("xed"),
        QStringLiteral("featherpad"), QStringLiteral("leafpad"), QStringLiteral("geany")};
}

} // namespace

// The order of the steps matters. Menus and tool bar take their actions from m_actions, so
// buildActions comes first, and installBuiltInCommands can only enable actions that exist. The
// status bar must be there before the first Timer1Timer, because setStatusPanel silently drops
// text for a panel not yet made.
TFrmMain::TFrmMain(DataServices& dm, IniFile& config, const AppPaths& paths, QWidget* parent)
    : QMainWindow(parent)
    , m_dm(dm)
    , m_config(config)
    , m_paths(paths)
{
    setObjectName(QStringLiteral("TFrmMain"));
    setWindowTitle(Product::ProductName() + Product::ProductVersion());
    setMinimumSize(900, 600);
    buildActions();
    buildMenus();
    buildToolBar();
    m_view = new AssetRegisterView(*this, this);
    setCentralWidget(m_view);
    buildStatusBar();
    installBuiltInCommands();

    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &TFrmMain::Timer1Timer);
    m_clock->start();
    // The timer fires for the first time after a full second; this call fills the clock panel
    // until then.
    Timer1Timer();

    // A filter on the application sees the events of all objects in the main thread, dialogs
    // included, which is why eventFilter has to check whose window an event belongs to.
    qApp->installEventFilter(this);
    DispFormPos(this, 0);
}

TFrmMain::~TFrmMain()
{
    // Taken off while the object is still a complete TFrmMain, before its members and child
    // widgets are destroyed.
    qApp->removeEventFilter(this);
}

// Makes the action of one command and files it under its code. The object name depends on the
// range: code 303 becomes "Action303", code 1000 and above "Command1000" and so on. The action
// stays disabled until setCommand gives it a handler.
QAction* TFrmMain::makeAction(int code, const QString& caption)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(
        code < 1000 ? QStringLiteral("Action%1").arg(code) : QStringLiteral("Command%1").arg(code));
    a->setIconText(caption);
    a->setEnabled(false);
    connect(a, &QAction::triggered, this, [this, code, caption] {
        // The handler is looked up at the moment of the click, not bound here, so setCommand can
        // add, replace or remove it at any time after the action was made.
        const auto it = m_handlers.constFind(code);
        if (it == m_handlers.cend() || !*it)
            return;
        // Every write the command makes, in its forms too, is recorded in the audit trail as
        // this command's.
        const QString before
            = AuditChain::setCommand(m_dm.database(), QStringLiteral("%1 %2").arg(code).arg(caption));
        (*it)();
        // The former name is put back rather than cleared, because commands nest: reLogin(true)
        // runs Refresh inside its own command, and what the outer command writes afterwards is
        // again recorded under the outer name.
        AuditChain::setCommand(m_dm.database(), before);
    });
    m_actions.insert(code, a);
    return a;
}

// Gives every command its action, first those of the rights table, then those of extraCaptions.
// The shortcuts, check marks and icons that follow use m_actions[code], which yields a null
// pointer for an unknown code, so each code named below must stand in one of the two tables.
void TFrmMain::buildActions()
{
    for (const Rights::Command& c : Rights::Table())
        makeAction(c.code, QString::fromUtf8(c.caption));
    for (auto it = extraCaptions().cbegin(); it != extraCaptions().cend(); ++it)
        makeAction(it.key(), it.value());
    // Keys shown in the menus; the window itself handles them (it sees keys before its controls).
    const QList<QPair<int, QKeySequence>> keys = {{Cmd::AssetNew, QKeySequence(QStringLiteral("Ctrl+A"))},
        {Cmd::AssetEdit, QKeySequence(QStringLiteral("Ctrl+E"))},
        {Cmd::AssetDelete, QKeySequence(QStringLiteral("Ctrl+S"))}};
    for (const auto& k : keys) {
        m_actions[k.first]->setShortcut(k.second);
        // With this context Qt doesn't fire the shortcut while some other control of the window
        // has the focus; the key text still appears in the menu, and the command runs once,
        // through eventFilter.
        m_actions[k.first]->setShortcutContext(Qt::WidgetShortcut);
    }
    // Checked from the start because the parts they stand for start visible. setChecked emits
    // toggled but not triggered, so no handler runs here.
    for (int code : {Cmd::ViewToolbar, Cmd::ViewNavigation, Cmd::ViewStatusBar}) {
        m_actions[code]->setCheckable(true);
        m_actions[code]->setChecked(true);
    }
    const QList<QPair<int, QStyle::StandardPixmap>> icons = {
        {Cmd::ToolbarReLogin, QStyle::SP_DialogResetButton},
        {Cmd::Refresh, QStyle::SP_BrowserReload},
        {Cmd::AssetChange, QStyle::SP_FileDialogDetailedView},
        {Cmd::AssetRepair, QStyle::SP_DriveHDIcon},
        {Cmd::AssetBorrow, QStyle::SP_ArrowRight},
        {Cmd::AssetDispose, QStyle::SP_TrashIcon},
        {Cmd::AssetNew, QStyle::SP_FileIcon},

        {Cmd::AssetDelete, QStyle::SP_DialogDiscardButton},
        {Cmd::Sort, QStyle::SP_TitleBarShadeButton},
        {Cmd::Close, QStyle::SP_DialogCloseButton},
        {Cmd::DetailNew, QStyle::SP_FileIcon},
        {Cmd::DetailReturn, QStyle::SP_ArrowLeft},
        {Cmd::DetailDelete, QStyle::SP_DialogDiscardButton},
        {Cmd::DetailRename, QStyle::SP_FileLinkIcon},
        {Cmd::DetailSort, QStyle::SP_TitleBarShadeButton},
        {Cmd::DetailExport, QStyle::SP_DialogSaveButton},
    };
    for (const auto& i : icons)
        m_actions[i.first]->setIcon(StandardIcon(i.second));
    // The style has no pictures for copying and changing a record: drawn here.
    m_actions[Cmd::AssetCopy]->setIcon(DrawnIcon(DrawnIconKind::Copy));
    m_actions[Cmd::AssetEdit]->setIcon(DrawnIcon(DrawnIconKind::Edit));
    m_actions[Cmd::DetailEdit]->setIcon(DrawnIcon(DrawnIconKind::Edit));
}

void TFrmMain::buildMenus()
{
    // Code 0 stands for a separator in these lists, so it can't serve as a command's code.
    auto add = [this](QMenu* m, std::initializer_list<int> codes) {
        for (int c : codes) {
            if (c == 0)
                m->addSeparator();
            else
                m->addAction(m_actions.value(c));
        }
    };
    QMenuBar* bar = menuBar();
    const QStringList groups = {QStringLiteral("文件"), QStringLiteral("编辑"), QStringLiteral("输出"),
        QStringLiteral("统计"), QStringLiteral("数据")};
    // The position in m_groupMenus is the menu's rights group less one: SetLimits asks
    // Rights::GroupVisible for group g + 1. The names follow the same count, with index 0 giving
    // "mi100" and index 4 "mi500". A menu inserted in between would shift the groups of those
    // behind it.
    for (int g = 0; g < groups.size(); ++g) {
        QMenu* m = bar->addMenu(groups[g]);
        m->setObjectName(QStringLiteral("mi%1").arg((g + 1) * 100));
        m_groupMenus << m;
    }
    // Stocktaking came later than the five menus above and their numbered names.
    QMenu* stocktake = bar->addMenu(QStringLiteral("盘点"));
    stocktake->setObjectName(QStringLiteral("miStocktake"));
    // Sits at index 5 and so counts as group 6 for the rights, although its object name has no
    // number.
    m_groupMenus << stocktake;
    using namespace Cmd;
    add(m_groupMenus[0],
        {CompanyInfo, ChangePassword, Operators, 0, Options, Categories, CustomSettings, 0, WorkLog,
            AuditTrail, ReLogin, Exit});
    add(m_groupMenus[1],
        {AssetNew, AssetCopy, AssetEdit, AssetDelete, 0, AssetChange, AssetRepair, AssetBorrow, AssetDispose,
            0, Depreciation, DisposedAssets, ShowFieldList, SaveGridSettings});
    add(m_groupMenus[2],
        {Export, ReportDesign, 0, ReportLabels, ReportAssetList, ReportDeptSummary, ReportAssetCard,
            ReportCategorySummary, ReportAssetDetail});
    add(m_groupMenus[3],
        {Statistics, 0, ChangeQuery, RepairStatistics, BorrowQuery, DetailStatistics, DocumentStatistics,
            AccessoryStatistics, YearlyDepreciation});
    add(m_groupMenus[4],
        {ImportAssets, ClearImportRows, ClearData, BackupRestore, 0, CompactDatabase, ConnectNetwork});
    add(m_groupMenus[5], {Stocktake, StocktakeApply});
    // This menu and the two after it stay out of m_groupMenus, so SetLimits never hides them as a
    // whole.
    QMenu* view = bar->addMenu(QStringLiteral("视图"));
    view->setObjectName(QStringLiteral("mi600"));
    add(view, {Cmd::ViewToolbar, Cmd::ViewNavigation, Cmd::ViewStatusBar});
    QMenu* tools = bar->addMenu(QStringLiteral("工具"));
    tools->setObjectName(QStringLiteral("mi700"));
    add(tools, {Cmd::Calculator, Cmd::Notepad});
    QMenu* help = bar->addMenu(QStringLiteral("帮助"));
    help->setObjectName(QStringLiteral("mi800"));
    add(help, {Cmd::HelpFile, 0, Cmd::Readme, Cmd::WhatsNew, 0, Cmd::About, Cmd::Homepage});
}

void TFrmMain::buildToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("工具栏"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(28, 28));
    using namespace Cmd;
    // These are the same QAction objects as in the menus, so enabling, hiding or changing one
    // shows in both places. Only the re-login differs: the tool bar has a command of its own that
    // also refreshes.
    for (int c : std::initializer_list<int> {ToolbarReLogin, Refresh, 0, AssetChange, AssetRepair,
             AssetBorrow, AssetDispose, 0, AssetNew, AssetCopy, AssetEdit, AssetDelete, 0, Sort, Close}) {
        if (c == 0)
            ToolBar1->addSeparator();
        else
            ToolBar1->addAction(m_actions.value(c));
    }
}

void TFrmMain::buildStatusBar()
{
    // Panels 1 and 3 start empty: the first takes the operator's name, the other the clock. The
    // index in this list is the panel number that setStatusPanel and statusPanel use.
    const QStringList texts = {QStringLiteral(" 当前用户"), QString(), QStringLiteral(" 当前日期时间"),
        QString(), Product::ProductName().trimmed()};
    for (int i = 0; i < texts.size(); ++i) {
        auto* panel = new QLabel(texts[i], this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // Panel 3 is wider because it holds a full date and time, 19 characters after the leading
        // space.
        panel->setMinimumWidth(i == 3 ? 150 : 90);
        if (i == 4) {
            panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The stretch of 1 gives the last panel all the width left over, so its right-aligned
            // text ends at the window's edge.
            statusBar()->addWidget(panel, 1);
        } else {
            statusBar()->addWidget(panel);
        }
        m_panels << panel;
    }
}

// Connects the commands the window can carry out by itself. The others stay disabled until a
// subsystem calls setCommand for them.
void TFrmMain::installBuiltInCommands()
{
    setCommand(Cmd::Exit, [this] { close(); });
    setCommand(Cmd::Close, [this] { close(); });
    setCommand(Cmd::ReLogin, [this] { reLogin(false); });
    setCommand(Cmd::ToolbarReLogin, [this] { reLogin(true); });
    // A checkable action has already switched over when it emits triggered, so isChecked() gives
    // the state wanted now, not the one before the click.
    setCommand(Cmd::ViewToolbar, [this] { ToolBar1->setVisible(m_actions[Cmd::ViewToolbar]->isChecked()); });
    setCommand(Cmd::ViewNavigation, [this] {
        const bool show = m_actions[Cmd::ViewNavigation]->isChecked();
        m_view->rpcZClist->setVisible(show);
        // The arrow points left while the tree is shown and right while it is hidden.
        m_view->SpeedButton1->setIcon(
            style()->standardIcon(show ? QStyle::SP_ArrowLeft : QStyle::SP_ArrowRight));
    });
    setCommand(
        Cmd::ViewStatusBar, [this] { statusBar()->setVisible(m_actions[Cmd::ViewStatusBar]->isChecked()); });

    // The search runs once, while the window is built. If it finds nothing the command gets no
    // handler and stays disabled, with the reason as its status tip; a program installed later is
    // picked up at the next start.
    const QString calc = findProgram(calculators());
    if (!calc.isEmpty())
        setCommand(Cmd::Calculator, [calc] { HostServices::instance().startProgram(calc, {}); });
    else
        m_actions[Cmd::Calculator]->setStatusTip(QStringLiteral("未找到计算器程序"));
    const QString editor = findProgram(textEditors());
    if (!editor.isEmpty())
        setCommand(Cmd::Notepad, [editor] { HostServices::instance().startProgram(editor, {}); });
    else
        m_actions[Cmd::Notepad]->setStatusTip(QStringLiteral("未找到文本编辑程序"));
    setCommand(Cmd::HelpFile, [this] { openDocument(Product::HelpFile()); });
    setCommand(Cmd::Readme, [this] { openDocument(Product::ReadmeFile()); });
    setCommand(Cmd::WhatsNew, [this] { openDocument(Product::WhatsNewFile()); });
    setCommand(Cmd::Homepage, [] {
        if (!HostServices::instance().openUrl(Product::Homepage()))
            ShowMess(QStringLiteral("无法打开网址：") + Product::Homepage(), MessWarning);
    });
    setCommand(Cmd::About, [this] { ShowAboutInfo(this); });

    setCommand(Cmd::ChangePassword, [this] {
        // The operator is read when the command runs, so after a new login the dialog gets the new
        // name.
        TfrmModPass dlg(m_dm, CurOper().OperName, this);
        DispFormPos(&dlg, 1);
        dlg.exec();
    });
    setCommand(Cmd::Operators, [this] { ShowOperatorList(m_dm, this); });
    setCommand(Cmd::Options, [this] { ShowCodeMan(m_dm, this); });
    setCommand(Cmd::ConnectNetwork, [this] {
        // The network connection tool is the setup tool in its connection mode.
        HostServices::instance().startProgram(
            m_paths.setupTool(), {QStringLiteral("--connect"), QStringLiteral("--dir"), m_paths.dataDir()});
        closeWithoutAsking();
    });
}

QAction* TFrmMain::action(int code) const
{
    // Gives nullptr for a code without an action; callers have to expect that.
    return m_actions.value(code);
}

// Sets, replaces or, given an empty function, withdraws the handler of a command. A code without
// an action is ignored.
void TFrmMain::setCommand(int code, const std::function<void()>& handler)
{
    QAction* a = m_actions.value(code);
    if (!a)
        return;
    if (handler)
        m_handlers.insert(code, handler);
    else
        m_handlers.remove(code);
    // Enabled follows from having a handler. A subsystem that disabled the action in the meantime
    // will find it enabled again after setting a handler.
    a->setEnabled(bool(handler));
}

// True means that the action was triggered, not that the command achieved anything. False means it
// is unknown, hidden by the rights or without a handler, and nothing has run.
bool TFrmMain::runCommand(int code)
{
    QAction* a = m_actions.value(code);
    if (!a || !a->isVisible() || !a->isEnabled())
        return false;
    a->trigger();
    return true;
}

void TFrmMain::SetLimits(const QSet<int>& visible)
{
    // Stored before anything else, so that allowed() already answers by the new rights when
    // limitsChanged goes out at the end.
    m_visible = visible;
    // Only the codes of the rights table and their followers are switched here. Commands in
    // neither, such as those known only from extraCaptions, keep the visibility they had.
    for (const Rights::Command& c : Rights::Table())
        m_actions[c.code]->setVisible(visible.contains(c.code));
    for (auto it = Rights::Followers().cbegin(); it != Rights::Followers().cend(); ++it)
        m_actions[it.key()]->setVisible(visible.contains(it.key()));
    for (int g = 0; g < m_groupMenus.size(); ++g)
        m_groupMenus[g]->menuAction()->setVisible(Rights::GroupVisible(visible, g + 1));
    Q_EMIT limitsChanged();
}

// Reads CurOper(), so the login must have set the operator before this is called.
void TFrmMain::ApplyLogin()
{
    setStatusPanel(1, QLatin1Char(' ') + CurOper().OperName);
    SetLimits(Rights::VisibleCommands(m_dm, CurOper().OperName));
}

void TFrmMain::reLogin(bool refresh)
{
    // ApplyLogin is handed over as a callback, for the login to call. Nothing here asks how the
    // login ended: with refresh set, the refresh follows as soon as ShowOperLogin returns.
    ShowOperLogin(
        m_dm, &m_config, true, [this] { ApplyLogin(); }, this);
    if (refresh)
        runCommand(Cmd::Refresh);
}

void TFrmMain::openDocument(const QString& name)
{
    QString path = m_paths.documentFile(name);
    // A file missing from the program's documents is looked for in the current directory. That
    // second path isn't checked here; if the file can't be opened, the callback below reports it
    // by name.
    if (!QFileInfo::exists(path))
        path = QDir::current().absoluteFilePath(name);
    // The desktop's opener says only by its exit code that nothing on this machine shows the file.
    HostServices::instance().openDocument(
        path, [name] { ShowMess(QStringLiteral("无法打开文件：") + name, MessWarning); });
}

void TFrmMain::setStatusPanel(int panel, const QString& text)
{
    // A number outside the panels is ignored, which also covers calls made before buildStatusBar.
    if (panel >= 0 && panel < m_panels.size())
        m_panels[panel]->setText(text);
}

QString TFrmMain::statusPanel(int panel) const
{
    return panel >= 0 && panel < m_panels.size() ? m_panels[panel]->text() : QString();
}

void TFrmMain::Timer1Timer()
{
    // Without an AM/PM mark in the format, Qt's hh counts the hours from 00 to 23.
    setStatusPanel(
        3, QLatin1Char(' ') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

void TFrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Qt sends a show event each time the window is shown again, for instance after being
    // minimised; the work below is meant for the first time only.
    if (m_shown)
        return;
    m_shown = true;
    setWindowTitle(Product::ProductName() + Product::ProductVersion());
    setStatusPanel(1, QLatin1Char(' ') + CurOper().OperName);
    Timer1Timer();
    // Emitted last, so that receivers find the title, operator and clock already filled in.
    Q_EMIT firstShown();
}

void TFrmMain::closeWithoutAsking()
{
    // Skips the question and with it aboutToExit, which closeEvent emits only after a yes.
    m_askOnClose = false;
    close();
}

void TFrmMain::closeEvent(QCloseEvent* event)
{
    if (m_askOnClose) {
        const QString q
            = QStringLiteral("真的要退出“") + Product::ProductName() + QStringLiteral("”软件吗？");
        if (ShowMess(q, MessQuestion) != MessYes) {
            // An ignored close event leaves the window open, with nothing changed.
            event->ignore();
            return;
        }
        Q_EMIT aboutToExit();
    }
    event->accept();
}

bool TFrmMain::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The number pad's Delete key carries the keypad modifier; without this mask it would not
    // match NoModifier below. The remaining modifiers must match exactly, so Ctrl+Shift+A returns
    // false and goes on to the control.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        // The comma drops runCommand's result: the key counts as handled even when the command is
        // hidden or disabled. Otherwise Ctrl+A would fall through to the control and select its
        // text.
        if (key == Qt::Key_A)
            return runCommand(Cmd::AssetNew), true;
        if (key == Qt::Key_E)
            return runCommand(Cmd::AssetEdit), true;
        if (key == Qt::Key_S)
            return runCommand(Cmd::AssetDelete), true;
    } else if (mods == Qt::NoModifier) {
        if (key == Qt::Key_Delete)
            return runCommand(Cmd::AssetDelete), true;
        if (key == Qt::Key_Escape) {
            // Goes through closeEvent like any other way of closing, so the operator is asked
            // first.
            close();
            return true;
        }
    }
    return false;
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // The window sees its keys before its controls do (Delete in the search box deletes the
    // current asset), but only while no dialog of its own is open.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        // Key events also arrive for objects that aren't widgets, such as the QWindow beneath the
        // main window. The cast gives null for them and they pass, so the command isn't run a
        // second time.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this && !QApplication::activeModalWidget()
            && !QApplication::activePopupWidget()) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool ours
                = (key->modifiers() & Qt::ControlModifier
                      && (key->key() == Qt::Key_A || key->key() == Qt::Key_E || key->key() == Qt::Key_S))
                || ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
                    && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Escape));
            if (ours) {
                // Qt first asks with ShortcutOverride and, once that is accepted, delivers the key
                // as a KeyPress. Only the second one runs the command, so one key press runs it
                // once.
                if (event->type() == QEvent::ShortcutOverride) {
                    event->accept(); // keep the control's own shortcut from taking it
                    return false;
                }
                return handleKey(key->key(), key->modifiers());
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
