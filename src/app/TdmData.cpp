#include "TdmData.h"

#include "DatabaseBackup.h"
#include "DatabaseHealth.h"
#include "DbConnection.h"
#include "HostServices.h"
#include "PgSsl.h"
#include "Product.h"
#include "SchemaManager.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace {
TdmData* g_dm = nullptr;
}

TdmData* dmData()
{
    return g_dm;
}

QString TdmData::connectionName()
{
    return QStringLiteral("ADOcnn");
}

TdmData::TdmData(const QString& appDir)
    : m_appDir(appDir)
{
    g_dm = this;
}

TdmData::~TdmData()
{
    attach(QSqlDatabase(), dialect());
    DbConnection::close(connectionName());
    if (g_dm == this)
        g_dm = nullptr;
}

void TdmData::DataModuleCreate()
{
    auto label = [this](const QString& text) {
        if (splashLabel)
            splashLabel(text);
    };

    ConfigFile.open(QDir(m_appDir).filePath(QStringLiteral("Config.ini")));
    QString why;
    if (!ConnectionSettings::read(ConfigFile, &settings, &why)) {
        ShowMess(QStringLiteral("配置文件不存在或出错，请先配置系统！"), MessWarning);
        requestEnd();
    }
    DatabaseName = settings.database;
    label(QStringLiteral("系统正在启动，请稍候 ....."));

    bool ok = false;
    if (!DatabaseName.trimmed().isEmpty()) {
        label(QStringLiteral("正在连接数据库 ....."));
        ok = DbConnection::open(settings, m_appDir, connectionName(), DbConnection::Need::Existing, &why);
    }
    if (ok) {
        // The database must have the layout this build writes: an older one is upgraded by the
        // setup tool (the program never changes tables), a newer one needs a newer program.
        const int version
            = SchemaManager(QSqlDatabase::database(connectionName(), false), Dialect(settings.engine))
                  .version();
        if (version > SchemaManager::CurrentVersion) {
            DbConnection::close(connectionName());
            if (dropSplash)
                dropSplash();
            ShowMess(QStringLiteral("数据库由更新版本的程序建立，请先升级本程序！"), MessWarning);
            requestEnd();
            return;
        }
        if (version < SchemaManager::CurrentVersion) {
            DbConnection::close(connectionName());
            if (dropSplash)
                dropSplash();
            if (ShowMess(QStringLiteral("数据库需要升级后才能使用，是否现在运行数据库配置工具进行升级？"),
                    MessQuestion)
                == MessYes)
                startSetupTool();
            requestEnd();
            return;
        }
        Connected = true;
        attach(QSqlDatabase::database(connectionName(), false), Dialect(settings.engine));
        if (settings.engine == Engine::SQLite) {
            // A damaged file is found while the operator logs in; a large register must not
            // hold up the start.
            DatabaseHealth::QuickCheckInBackground(
                database().databaseName(), &m_lifetime, [this](const QStringList& f) {
                    if (f.isEmpty())
                        return;
                    // The splash stays on top of everything: it must not hide the message.
                    if (dropSplash)
                        dropSplash();
                    markDamaged(f);
                });
        }
        label(QStringLiteral("连接成功，正在登录 ..."));
        return;
    }
    Connected = false;
    if (dropSplash)
        dropSplash();
    // The question alone does not say why; when the encryption settings could not be met, the
    // operator is first told what to change in the setup tool the question then offers.
    if (!PgSsl::explainFailure(why).isEmpty())
        ShowMess(why, MessWarning);
    if (ShowMess(QStringLiteral("数据连接失败，是否要安装配置数据库？"), MessQuestion) == MessYes)
        startSetupTool();
    requestEnd();
}

void TdmData::startSetupTool()
{
    const QString local = QDir(m_appDir).filePath(Product::SetupToolName());
    const QString program = QFileInfo(local).isExecutable() ? local : Product::SetupToolName();
    // Not being able to start it is not reported: the program ends either way.
    HostServices::instance().startProgram(program, {QStringLiteral("--dir"), m_appDir});
}

void TdmData::Disconnect()
{
    attach(QSqlDatabase(), dialect());
    DbConnection::close(connectionName());
    Connected = false;
}

bool TdmData::Reconnect(QString* error)
{
    Disconnect();
    if (!DbConnection::open(settings, m_appDir, connectionName(), DbConnection::Need::Existing, error))
        return false;
    attach(QSqlDatabase::database(connectionName(), false), Dialect(settings.engine));
    Connected = true;
    return true;
}

void TdmData::AutoBackup()
{
    const QString file = DatabaseBackup::AutoBackupFile(*this, QDate::currentDate());
    if (file.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString why;
    const bool ok = DatabaseBackup::Backup(settings, m_appDir, file, &why);
    QApplication::restoreOverrideCursor();
    if (!ok)
        ShowMess(QStringLiteral("备份失败，请与管理员联系！") + QLatin1Char('\n') + why, MessError);
}
