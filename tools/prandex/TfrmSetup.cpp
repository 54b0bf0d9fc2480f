/*
 * Builds the setup dialog in code and turns its input widgets into one ConnectionSettings value
 * that the SetupActions functions work on. The constructor loads the stored settings; setSettings
 * and settings are the two directions of that copy, and a caller may use setSettings again to
 * replace what was loaded. The actions report through a message string that goes to the log box.
 * The run button chains them, going ahead only after success, and saves the configuration last.
 */
#include "TfrmSetup.h"

#include "FormHelpers.h"
#include "HostServices.h"
#include "SetupActions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmSetup::TfrmSetup(const QString& dir, bool connectionMode, QWidget* parent)
    : QDialog(parent)
    , m_dir(dir)
    , m_connectionMode(connectionMode)
{
    setObjectName(QStringLiteral("TfrmSetup"));
    setWindowTitle(connectionMode ? QStringLiteral("连接网络数据库") : QStringLiteral("数据库安装配置"));
    auto* top = new QVBoxLayout(this);
    auto* heading = new QLabel(connectionMode ? QStringLiteral("请设置要连接的数据库：")
                                              : QStringLiteral("请设置数据库连接，然后创建或升级数据库："),
        this);
    top->addWidget(heading);

    auto* form = new QFormLayout;
    cbbDriver = new QComboBox(this);
    // The position of an item matters: settings, setSettings and cbbDriverChange take index 1 to
    // mean PostgreSQL and do not look at the item data, so swapping these two lines would swap the
    // engines.
    cbbDriver->addItem(QStringLiteral("本地数据库文件 (SQLite)"), QStringLiteral("sqlite"));
    cbbDriver->addItem(QStringLiteral("网络数据库服务器 (PostgreSQL)"), QStringLiteral("postgres"));
    form->addRow(QStringLiteral("数据库类型："), cbbDriver);
    edtServer = new QLineEdit(this);
    form->addRow(QStringLiteral("服务器："), edtServer);
    spnPort = new QSpinBox(this);
    spnPort->setRange(1, 65535);
    form->addRow(QStringLiteral("端口："), spnPort);
    edtDatabase = new QLineEdit(this);
    form->addRow(QStringLiteral("数据库："), edtDatabase);
    edtUser = new QLineEdit(this);
    form->addRow(QStringLiteral("登录名："), edtUser);
    edtPassword = new QLineEdit(this);
    MakePasswordEdit(edtPassword);
    form->addRow(QStringLiteral("密码："), edtPassword);
    cbbSslMode = new QComboBox(this);
    cbbSslMode->setObjectName(QStringLiteral("cbbSslMode"));
    const std::pair<const char*, SslMode> sslModes[] = {
        {"优先使用加密", SslMode::Prefer},
        {"必须加密", SslMode::Require},
        {"必须加密并验证证书", SslMode::VerifyCa},
        {"必须加密并验证服务器", SslMode::VerifyFull},
        {"不加密", SslMode::Disable},
    };
    for (const auto& [caption, mode] : sslModes)
        cbbSslMode->addItem(QString::fromUtf8(caption), static_cast<int>(mode));
    form->addRow(QStringLiteral("加密连接："), cbbSslMode);
    edtSslRootCert = new QLineEdit(this);
    edtSslRootCert->setObjectName(QStringLiteral("edtSslRootCert"));
    btnSslRootCert = new QPushButton(QStringLiteral("浏览..."), this);
    btnSslRootCert->setObjectName(QStringLiteral("btnSslRootCert"));
    auto* rootCertRow = new QHBoxLayout;
    rootCertRow->addWidget(edtSslRootCert);
    rootCertRow->addWidget(btnSslRootCert);
    form->addRow(QStringLiteral("根证书文件："), rootCertRow);
    top->addLayout(form);

    chkCreate = new QCheckBox(QStringLiteral("创建或升级数据库"), this);
    chkCreate->setChecked(true);
    chkDemo = new QCheckBox(QStringLiteral("填充演示数据（资产卡片数）："), this);
    spnDemo = new QSpinBox(this);
    spnDemo->setRange(1, 100000);
    spnDemo->setValue(300);
    auto* demoRow = new QHBoxLayout;
    demoRow->addWidget(chkDemo);
    demoRow->addWidget(spnDemo);
    demoRow->addStretch();
    top->addWidget(chkCreate);
    top->addLayout(demoRow);
    // Hiding does not clear the boxes: chkCreate stays checked in connection mode, so btnRunClick
    // has to test m_connectionMode as well.
    chkCreate->setVisible(!connectionMode);
    chkDemo->setVisible(!connectionMode);
    spnDemo->setVisible(!connectionMode);

    memLog = new QPlainTextEdit(this);
    memLog->setReadOnly(true);
    memLog->setMinimumHeight(110);
    top->addWidget(memLog);

    auto* buttons = new QHBoxLayout;
    btnTest = new QPushButton(QStringLiteral("测试连接"), this);
    btnRun = new QPushButton(connectionMode ? QStringLiteral("保存") : QStringLiteral("执行"), this);
    auto* btnClose = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addStretch();
    buttons->addWidget(btnTest);
    buttons->addWidget(btnRun);
    buttons->addWidget(btnClose);
    top->addLayout(buttons);

    connect(cbbDriver, &QComboBox::currentIndexChanged, this, &TfrmSetup::cbbDriverChange);
    connect(cbbSslMode, &QComboBox::currentIndexChanged, this, &TfrmSetup::cbbDriverChange);
    connect(btnSslRootCert, &QPushButton::clicked, this, &TfrmSetup::btnSslRootCertClick);
    connect(btnTest, &QPushButton::clicked, this, &TfrmSetup::btnTestClick);
    connect(btnRun, &QPushButton::clicked, this, &TfrmSetup::btnRunClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    QString problem;
    // Loading comes last because setSettings writes to the input widgets and the problem text
    // needs memLog, so they must exist by then.
    setSettings(SetupActions::readConfig(dir, &problem));
    if (!problem.isEmpty())
        log(QStringLiteral("配置文件中有无法识别的设置，已按默认值显示：") + problem);
    resize(480, sizeHint().height());
}

// Index changes made here already fire cbbDriverChange, but Qt sends no signal when the index
// stays the same, so the slot is called once more at the end. Without that, a first load of SQLite
// settings would leave the server fields enabled.
void TfrmSetup::setSettings(const ConnectionSettings& s)
{
    cbbDriver->setCurrentIndex(s.engine == Engine::PostgreSQL ? 1 : 0);
    edtServer->setText(s.server);
    spnPort->setValue(s.port);
    edtDatabase->setText(s.database);
    edtUser->setText(s.user);
    edtPassword->setText(s.password);
    cbbSslMode->setCurrentIndex(cbbSslMode->findData(static_cast<int>(s.sslMode)));
    edtSslRootCert->setText(s.sslRootCert);
    cbbDriverChange();
}

// Surrounding spaces are cut from the typed names and paths, but not from the password, where a
// space may be part of it.
ConnectionSettings TfrmSetup::settings() const
{
    ConnectionSettings s;
    s.engine = cbbDriver->currentIndex() == 1 ? Engine::PostgreSQL : Engine::SQLite;
    s.server = edtServer->text().trimmed();
    s.port = spnPort->value();
    s.database = edtDatabase->text().trimmed();
    s.user = edtUser->text().trimmed();
    s.password = edtPassword->text();
    s.sslMode = static_cast<SslMode>(cbbSslMode->currentData().toInt());
    s.sslRootCert = edtSslRootCert->text().trimmed();
    return s;
}

// Disabled fields keep their text and settings still returns it, so switching to SQLite and back
// loses nothing. The database field is left out because both engines use it. The certificate row
// depends on both lists: it needs a server and a mode for which verifiesServer answers true.
void TfrmSetup::cbbDriverChange()
{
    const bool server = cbbDriver->currentIndex() == 1;
    edtServer->setEnabled(server);
    spnPort->setEnabled(server);
    edtUser->setEnabled(server);
    edtPassword->setEnabled(server);
    cbbSslMode->setEnabled(server);
    const bool verifies
        = server && PgSsl::verifiesServer(static_cast<SslMode>(cbbSslMode->currentData().toInt()));
    edtSslRootCert->setEnabled(verifies);
    btnSslRootCert->setEnabled(verifies);
}

void TfrmSetup::btnSslRootCertClick()
{
    const QString file = HostServices::instance().chooseOpenFile(QStringLiteral("选择根证书文件"),
        edtSslRootCert->text(), QStringLiteral("证书文件 (*.crt *.pem *.cer);;所有文件 (*)"));
    if (!file.isEmpty())
        edtSslRootCert->setText(file);
}

// The actions are called in the GUI thread, so the box would not repaint until they end; handling
// events here shows each line at once. User input is held back, so a click cannot start a second
// run in the middle of the first.
void TfrmSetup::log(const QString& line)
{
    memLog->appendPlainText(line);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmSetup::btnTestClick()
{
    QString msg;
    SetupActions::testConnection(settings(), m_dir, &msg);
    log(msg);
}

// The settings are read once at the start, so all steps work on the same values. The steps are the
// test (connection mode only), create or upgrade, demo data, then writing. After a failure ok
// stays false and the rest is skipped, so Config.ini is not written after a failed step. With both
// boxes unticked outside connection mode, the settings are written without a test.
void TfrmSetup::btnRunClick()
{
    const ConnectionSettings s = settings();
    if (s.database.isEmpty()) {
        log(QStringLiteral("请填写数据库名称。"));
        return;
    }
    // Qt stacks override cursors, so this needs exactly one restore; the early return above comes
    // before it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString msg;
    bool ok = true;
    if (m_connectionMode) {
        ok = SetupActions::testConnection(s, m_dir, &msg);
        log(msg);
    }
    if (ok && !m_connectionMode && chkCreate->isChecked()) {
        log(QStringLiteral("正在创建或升级数据库 ..."));
        ok = SetupActions::createOrUpgrade(s, m_dir, &msg);
        log(msg);
    }
    if (ok && !m_connectionMode && chkDemo->isChecked()) {
        log(QStringLiteral("正在填充演示数据 ..."));
        ok = SetupActions::fillDemo(s, m_dir, spnDemo->value(), &msg);
        log(msg);
    }
    if (ok) {
        ok = SetupActions::writeConfig(s, m_dir, &msg);
        log(msg);
    }
    QApplication::restoreOverrideCursor();
    if (ok)
        log(QStringLiteral("完成。"));
}
