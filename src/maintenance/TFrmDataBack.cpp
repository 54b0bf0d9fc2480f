/*
 * Keeps the backup settings and runs a backup or a restore on the operator's click. The folder
 * lives in the SysInfo table, while the schedule mode lives in the configuration file and in an
 * integer shared with the running program. A backup writes one file into the folder shown, whether
 * or not that folder has been saved. A restore needs the password first, then checks the chosen
 * file, closes the program's connection, swaps the database and opens the connection again,
 * putting the old database back if that fails.
 */
#include "TFrmDataBack.h"

#include "AuditChain.h"
#include "DataServices.h"
#include "DatabaseBackup.h"
#include "DatabaseRestore.h"
#include "HostServices.h"
#include "IniFile.h"
#include "RestorePassword.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The hourglass for the length of a statement; gone however the statement ends.
struct Hourglass
{
    // Qt keeps override cursors on a stack, so this push needs exactly one matching pop.
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { release(); }
    // Called before a message box, so that the box does not appear under the hourglass. The flag
    // makes the destructor's second call do nothing.
    void release()
    {
        if (on)
            QApplication::restoreOverrideCursor();
        on = false;
    }
    bool on = true;
};

// Puts the reason on a line of its own; without one the text stays as it is, with no trailing line
// break.
QString withReason(const QString& text, const QString& reason)
{
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

} // namespace

TFrmDataBack::TFrmDataBack(const DataBackContext& context, QWidget* parent)
    : QDialog(parent)
    , m_ctx(context)
{
    setWindowTitle(QStringLiteral("系统备份及恢复"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* pathBox = new QGroupBox(QStringLiteral("备份路径"), this);
    edtBackPath = new QLineEdit(pathBox);
    edtBackPath->setMaxLength(255);
    SpeedButton1 = new QToolButton(pathBox);
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("选择文件路径"));
    auto* note = new QLabel(QStringLiteral("注意：路径指的是运行本程序的机器上的目录"), pathBox);
    note->setStyleSheet(QStringLiteral("color: #b00000"));
    auto* pathLayout = new QGridLayout(pathBox);
    pathLayout->addWidget(edtBackPath, 0, 0);
    pathLayout->addWidget(SpeedButton1, 0, 1);
    pathLayout->addWidget(note, 1, 0, 1, 2);

    auto* modeBox = new QGroupBox(QStringLiteral("自动备份"), this);
    auto* modeLayout = new QGridLayout(modeBox);
    RadioGroup1 = new QButtonGroup(this);
    const QStringList items {QStringLiteral("不备份"), QStringLiteral("每次系统启动备份"),
        QStringLiteral("每周星期一备份"), QStringLiteral("每月一号备份")};
    // The button id is the mode number that gets stored, so the order of the captions must stay as
    // it is. The grid has two columns: item 3 goes to row 1, column 1.
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i], modeBox);
        RadioGroup1->addButton(r, i);
        modeLayout->addWidget(r, i / 2, i % 2);
    }

    BackData = new QPushButton(QStringLiteral("备份"), this);
    RecoverData = new QPushButton(QStringLiteral("恢复"), this);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button2 = new QPushButton(QStringLiteral("关闭"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BackData);
    buttons->addWidget(RecoverData);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pathBox);
    layout->addWidget(modeBox);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(460);
    // Enter saves the settings; a backup or a restore is never started by a stray key.
    BackData->setAutoDefault(false);
    RecoverData->setAutoDefault(false);
    Button2->setAutoDefault(false);
    Button1->setDefault(true);

    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmDataBack::SpeedButton1Click);
    connect(Button1, &QPushButton::clicked, this, &TFrmDataBack::Button1Click);
    connect(BackData, &QPushButton::clicked, this, &TFrmDataBack::BackDataClick);
    connect(RecoverData, &QPushButton::clicked, this, &TFrmDataBack::RecoverDataClick);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because it fills the path field and looks the mode up in the button group, which
    // must both exist by now.
    FormShow();
}

void TFrmDataBack::FormShow()
{
    edtBackPath->setText(m_ctx.dm->QueryString(QStringLiteral("select F_BakPath from SysInfo")));
    const int mode = m_ctx.autoMode ? *m_ctx.autoMode : 0;
    // A stored mode outside 0 to 3 has no button, so nothing is checked then.
    if (QAbstractButton* b = RadioGroup1->button(mode))
        b->setChecked(true);
}

void TFrmDataBack::SpeedButton1Click()
{
    const QString current = edtBackPath->text().trimmed();
    const QString chosen
        = HostServices::instance().chooseFolder(QStringLiteral("选择文件路径"), current).trimmed();
    if (!chosen.isEmpty() && chosen != current)
        edtBackPath->setText(QDir::toNativeSeparators(chosen));
}

void TFrmDataBack::Button1Click()
{
    const QString folder = edtBackPath->text().trimmed();
    // A folder that cannot be made stops the saving before the mode or the path is changed.
    if (!DatabaseBackup::EnsureFolder(
            folder, QStringLiteral("目录") + folder + QStringLiteral("创建失败,请检测路径是否合法!"))) {
        edtBackPath->setFocus();
        return;
    }
    // With no button checked the id is -1, which becomes 0, the mode without automatic backup.
    const int mode = qMax(RadioGroup1->checkedId(), 0);
    if (m_ctx.autoMode)
        *m_ctx.autoMode = mode;
    m_ctx.config->writeInt(QStringLiteral("config"), QStringLiteral("ibak"), mode);
    // The dialog reports success and closes only once the path is in the database; after a failed
    // update it stays open.
    if (!m_ctx.dm->ExecSql(
            QStringLiteral("update SysInfo set F_bakPath = :path"), {{QStringLiteral("path"), folder}}))
        return;
    ShowMess(QStringLiteral("当前软件设置更改成功！"), MessInfo);
    accept();
}

void TFrmDataBack::BackDataClick()
{
    const QString folder = edtBackPath->text().trimmed();
    if (!DatabaseBackup::EnsureFolder(
            folder, QStringLiteral("目录 ") + folder + QStringLiteral(" 创建失败,请检测路径是否合法!")))
        return;
    // Built from the folder and today's date alone, so a second backup on the same day meets the
    // first one's file and has to ask before overwriting it.
    const QString file = DatabaseBackup::BackupFileName(folder, QDate::currentDate());
    if (QFileInfo::exists(file)
        && ShowMess(QStringLiteral("真的要覆盖以前备份吗？"), MessQuestion) != MessYes)
        return;
    Hourglass busy;
    QString why;
    const bool ok = DatabaseBackup::Backup(m_ctx.settings, m_ctx.baseDir, file, &why);
    busy.release();
    if (ok)
        ShowMess(QStringLiteral("数据备份成功！"), MessInfo);
    else
        ShowMess(withReason(QStringLiteral("备份失败，请与管理员联系！"), why), MessError);
}

// Asks for the password before any file can be chosen; a program without a restore password
// refuses to restore at all.
void TFrmDataBack::RecoverDataClick()
{
    // The setup tool may have set the password since the program read the file.
    m_ctx.config->reload();
    if (!RestorePassword::IsSet(*m_ctx.config)) {
        ShowMess(RestorePassword::NotSetText(), MessError);
        return;
    }
    QString typed;
    if (!HostServices::instance().inputText(
            QStringLiteral("密码提示"), QStringLiteral("请输入恢复密码"), &typed, InputEcho::Password))
        return;
    if (!RestorePassword::Verify(*m_ctx.config, typed)) {
        ShowMess(QStringLiteral("对不起,恢复密码错误，你没有恢复数据的权限！"), MessError);
        return;
    }
    // Both the button and the title are set back at the end, also when the operator picks no file
    // or declines the warning.
    RecoverData->setEnabled(false);
    setWindowTitle(QStringLiteral("正在恢复数据...."));
    const QString folder = edtBackPath->text().trimmed();
    const QString startDir = folder.left(qMax(folder.lastIndexOf(QLatin1Char('/')), 0));
    const QString file = HostServices::instance().chooseOpenFile(
        QStringLiteral("恢复"), startDir, QStringLiteral("备份文件 (*.back);;所有文件 (*)"));
    if (!file.isEmpty()
        && ShowMess(QStringLiteral("此操作将使上次备份以来的所有数据丢失，是否继续？"), MessQuestion)
            == MessYes)
        restoreFrom(file);
    RecoverData->setEnabled(true);
    setWindowTitle(QStringLiteral("数据备份及恢复"));
}

// Order matters here: check, disconnect, replace, reconnect, finish. Up to the disconnect a
// failure can simply return; after it each failure has to go through the branch that reconnects.
void TFrmDataBack::restoreFrom(const QString& file)
{
    Hourglass busy;
    DatabaseRestore restore(m_ctx.settings, m_ctx.baseDir);
    // Taken from the program's connection while that is still open, as it is closed further down.
    restore.setWriter(AuditChain::writer(m_ctx.dm->database()));
    QString why;
    // Done before disconnecting, so a file that is refused leaves the program's connection
    // untouched.
    if (!restore.check(file, &why)) {
        busy.release();
        ShowMess(withReason(QStringLiteral("恢复失败！"), why), MessError);
        return;
    }
    m_ctx.disconnect();
    bool inUse = false;
    bool ok = restore.replace(&why, &inUse);
    QString reconnectWhy;
    // Tried only after a successful replace; opening the new database is the proof that it can be
    // used.
    if (ok && !m_ctx.reconnect(&reconnectWhy)) {
        // The restored file cannot be opened: the old one goes back rather than leaving none.
        restore.putBack(&reconnectWhy);
        why = reconnectWhy;
        ok = false;
    }
    // Reached when the replace failed or the old database was put back. The program has just one
    // connection, so it is opened again before anything is reported.
    if (!ok) {
        m_ctx.reconnect(&reconnectWhy);
        busy.release();
        if (inUse)
            ShowMess(QStringLiteral("数据库正在被使用！请确定已关闭其它使用该数据库程序！"), MessWarning);
        ShowMess(withReason(QStringLiteral("恢复失败！"), why), MessError);
        return;
    }
    // Waits for the successful reconnect, because until then putBack may still be needed.
    restore.finish();
    busy.release();
    if (ShowMess(QStringLiteral("数据恢复成功,重新启动当前程序吗？"), MessQuestion) == MessYes && m_ctx.quit)
        m_ctx.quit();
}
