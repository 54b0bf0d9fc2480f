#include "TdmData.h"

#include "DatabaseBackup.h"
#include "DatabaseHealth.h"
#include "DatabaseRestore.h"
#include "DbConnection.h"
#include "HostServices.h"
#include "OwnDatabase.h"
#include "PgSsl.h"
#include "Product.h"
#include "SchemaManager.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

QString TdmData::connectionName()
{
    return QStringLiteral("ADOcnn");
}

TdmData::TdmData(const AppPaths& paths)
    : m_paths(paths)
{
}

TdmData::TdmData(const QString& appDir)
    : TdmData(AppPaths::resolve(appDir))
{
}

TdmData::~TdmData()
{
    if (m_healthCheck)
        m_healthCheck->wait();
    attach(QSqlDatabase(), dialect());
    DbConnection::close(connectionName());
}

void TdmData::DataModuleCreate()
{
    auto label = [this](const QString& text) {
        if (splashLabel)
            splashLabel(text);
    };

    // The operator's folder is where the login and the settings forms write, whatever database
    // the shared configuration names.
    if (m_paths.installed())
        m_paths.makeDataDir(nullptr);
    m_paths.openConfig(&ConfigFile);
    QString why;
    if (!ConnectionSettings::read(ConfigFile, &settings, &why)) {
        ShowMess(QStringLiteral("配置文件不存在或出错，请先配置系统！"), MessWarning);
        requestEnd();
    }
    DatabaseName = settings.database;
    label(QStringLiteral("系统正在启动，请稍候 ....."));

    // A new operator of an installed program has no database yet; one beside the executable is
    // prepared with the setup tool as before.
    if (!endRequested() && m_paths.offersNewDatabase(settings)) {
        if (dropSplash)
            dropSplash();
        if (ShowMess(QStringLiteral("尚未建立数据库。是否现在在您的用户文件夹中新建一个单机数据库？\n"
                                    "（选“否”可运行数据库配置工具，连接单位的网络数据库。）"),
                MessQuestion)
            == MessYes) {
            if (!createOwnDatabase()) {
                requestEnd();
                return;
            }
        } else {
            startSetupTool();
            requestEnd();
            return;
        }
    }

    bool ok = false;
    if (!DatabaseName.trimmed().isEmpty()) {
        label(QStringLiteral("正在连接数据库 ....."));
        ok = DbConnection::open(settings, dataDir(), connectionName(), DbConnection::Need::Existing, &why);
    }
    if (ok) {
        // What a restore killed half-way left beside the database goes, unless one is running.
        DatabaseRestore::RemoveLeftovers(settings, dataDir());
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
        connected();
        if (settings.engine == Engine::SQLite) {
            // A damaged file is found while the operator logs in; a large register must not
            // hold up the start.
            m_healthCheck = DatabaseHealth::QuickCheckInBackground(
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
    // Not being able to start it is not reported: the program ends either way.
    HostServices::instance().startProgram(m_paths.setupTool(), {QStringLiteral("--dir"), dataDir()});
}

bool TdmData::createOwnDatabase()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString why;
    const bool ok = OwnDatabase::Create(m_paths, settings, &why);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        ShowMess(QStringLiteral("新建数据库失败！") + QLatin1Char('\n') + why, MessError);
        return false;
    }
    ShowMess(QStringLiteral("数据库已建立：") + QDir::toNativeSeparators(settings.sqliteFile(dataDir()))
            + QStringLiteral("\n请以 admin 登录（初始密码为空），登录后请及时修改密码。"),
        MessInfo);
    return true;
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
    if (!DbConnection::open(settings, dataDir(), connectionName(), DbConnection::Need::Existing, error))
        return false;
    attach(QSqlDatabase::database(connectionName(), false), Dialect(settings.engine));
    connected();
    Connected = true;
    return true;
}

void TdmData::connected()
{
    setStatementTimeout(settings.statementTimeout);
    QSqlQuery q(database());
    if (settings.engine == Engine::PostgreSQL) {
        q.exec(QStringLiteral("set statement_timeout = %1").arg(qint64(settings.statementTimeout) * 1000));
        m_restoreStamp = DatabaseRestore::RestoreStamp(database());
    } else {
        // SQLite waits for another connection's lock this long, then reports it busy.
        const int seconds = settings.statementTimeout > 0 ? settings.statementTimeout : 24 * 3600;
        q.exec(QStringLiteral("pragma busy_timeout = %1").arg(qint64(seconds) * 1000));
    }
    setReconnect(
        [this](QString* why) {
            if (!Reconnect(why))
                return false;
            if (afterReconnect)
                afterReconnect();
            return true;
        },
        [this] { return restoredElsewhere(); });
}

bool TdmData::restoredElsewhere()
{
    if (settings.engine != Engine::PostgreSQL)
        return false;
    const QString probe = QStringLiteral("ADOcnn_probe");
    QString why;
    bool restored = false;
    if (DbConnection::open(settings, dataDir(), probe, DbConnection::Need::Server, &why))
        restored = DatabaseRestore::RestoreStamp(QSqlDatabase::database(probe, false)) != m_restoreStamp;
    DbConnection::close(probe);
    return restored;
}

void TdmData::AutoBackup()
{
    const QString file = DatabaseBackup::AutoBackupFile(*this, QDate::currentDate());
    if (file.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString why;
    const bool ok = DatabaseBackup::Backup(settings, dataDir(), file, &why);
    QApplication::restoreOverrideCursor();
    if (!ok)
        ShowMess(QStringLiteral("备份失败，请与管理员联系！") + QLatin1Char('\n') + why, MessError);
}
