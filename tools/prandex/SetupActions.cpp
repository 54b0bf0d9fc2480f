/*
 * Runs the setup tool's jobs against a database or the Config.ini of a folder, and reports success
 * as a bool with the text for the user in message. The database jobs other than backup open one
 * named connection, build a service object on it, do their work and let a guard close the
 * connection on return. Because they share that name, one job has to end before the next begins.
 * The configuration jobs work on Config.ini alone, and readConfig yields the settings that the
 * other jobs take as their input.
 */
#include "SetupActions.h"

#include "AuditVerify.h"

#include "AppPaths.h"

#include "AssetSearchIndex.h"
#include "CommandCodes.h"
#include "DataServices.h"
#include "DatabaseBackup.h"
#include "DbConnection.h"
#include "DemoData.h"
#include "ImportFile.h"
#include "IniFile.h"
#include "LoginCheck.h"
#include "OperState.h"
#include "RestorePassword.h"
#include "SchemaManager.h"
#include "Stocktake.h"
#include "StocktakeCountFile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>

namespace SetupActions {

namespace {

// One fixed name for the connections opened here, so an action must not call another one while its
// own connection is in use.
const QString kConn = QStringLiteral("qx_setup");

// Closes the setup connection however the action ends.
struct ConnectionGuard
{
    // The guard is declared before the objects that hold the connection. Locals are destroyed in
    // reverse order, so a DataServices or SchemaManager is gone by the time the connection is
    // closed under its name.
    ~ConnectionGuard() { DbConnection::close(kConn); }
};

} // namespace

// True means that the settings are usable, not that the register exists: a reachable server
// without the catalogue and an SQLite file not yet created both count as success, and only the
// message tells them apart.
bool testConnection(const ConnectionSettings& s, const QString& dir, QString* message)
{
    ConnectionGuard guard;
    QString err;
    if (s.engine == Engine::PostgreSQL) {
        ConnectionSettings server = s;
        // A PostgreSQL connection always names a database. The maintenance database "postgres" is
        // normally there, so the server and the login can be tested before the program's own
        // catalogue exists.
        server.database = QStringLiteral("postgres");
        if (!DbConnection::open(server, dir, kConn, DbConnection::Need::Server, &err)) {
            *message = QStringLiteral("无法连接数据库服务器：") + err;
            return false;
        }
        // The second attempt uses the same connection name, so the first connection is closed
        // before it.
        DbConnection::close(kConn);
        if (DbConnection::open(s, dir, kConn, DbConnection::Need::Existing, &err))
            *message = QStringLiteral("连接成功，数据库已就绪。");
        else
            *message = QStringLiteral("服务器连接成功，数据库尚未创建或尚无资产表。");
        return true;
    }
    if (DbConnection::open(s, dir, kConn, DbConnection::Need::Existing, &err)) {
        *message = QStringLiteral("连接成功，数据库已就绪。");
        return true;
    }
    // Looked at only after opening has failed: a missing file is what createOrUpgrade is there to
    // create, while a file that exists and still does not open is a real failure.
    if (!QFile::exists(s.sqliteFile(dir))) {
        *message = QStringLiteral("数据库文件尚不存在，执行时将创建：") + s.sqliteFile(dir);
        return true;
    }
    *message = QStringLiteral("无法打开数据库文件：") + err;
    return false;
}

bool createOrUpgrade(const ConnectionSettings& s, const QString& dir, QString* message)
{
    ConnectionGuard guard;
    QString err;
    if (!DbConnection::createDatabase(s, dir, &err)) {
        *message = QStringLiteral("创建数据库失败：") + err;
        return false;
    }
    // Need::Server rather than Need::Existing, because a database created a moment ago has no
    // tables yet.
    if (!DbConnection::open(s, dir, kConn, DbConnection::Need::Server, &err)) {
        *message = QStringLiteral("无法连接数据库：") + err;
        return false;
    }
    SchemaManager schema(QSqlDatabase::database(kConn, false), Dialect(s.engine));
    // Read before the upgrade, which changes the version. The old value picks the message: below
    // zero means created, below CurrentVersion upgraded, otherwise already current with missing
    // content filled in.
    const int before = schema.version();
    if (!schema.upgrade(&err)) {
        *message = QStringLiteral("创建数据表失败：") + err;
        return false;
    }
    if (before < 0)
        *message = QStringLiteral("数据库已创建。");
    else if (before < SchemaManager::CurrentVersion)
        *message = QStringLiteral("数据库已升级到第 %1 版。").arg(SchemaManager::CurrentVersion);
    else
        *message = QStringLiteral("数据库已是最新版本，已补齐缺少的内容。");
    for (const QString& notice : schema.notices())
        *message += QLatin1Char('\n') + notice;
    return true;
}

bool fillDemo(const ConnectionSettings& s, const QString& dir, int assets, QString* message)
{
    ConnectionGuard guard;
    QString err;
    if (!DbConnection::open(s, dir, kConn, DbConnection::Need::Existing, &err)) {
        *message = QStringLiteral("无法连接数据库：") + err;
        return false;
    }
    // The false keeps QSqlDatabase from trying to open the connection itself; DbConnection::open
    // has already done that.
    DataServices dm(QSqlDatabase::database(kConn, false), Dialect(s.engine));
    DemoData::Options options;
    options.assets = assets;
    if (!DemoData::fill(dm, options, &err)) {
        *message = QStringLiteral("演示数据未写入：") + err;
        return false;
    }
    // The cards were noted for the quick search's index; brought in now, the first searches do
    // not have to. Should it fail, the searches take the noted cards as candidates meanwhile.
    AssetSearchIndex::CatchUp(dm, -1, nullptr);
    *message = QStringLiteral("已写入 %1 张演示资产卡片。").arg(assets);
    return true;
}

bool writeConfig(const ConnectionSettings& s, const QString& dir, QString* message)
{
    // Checked before the file is touched, so a refused certificate path leaves the old
    // configuration in place.
    const QString problem = PgSsl::rootCertProblem(s.sslRootCert);
    if (!problem.isEmpty()) {
        *message = problem;
        return false;
    }
    const QString path = QDir(dir).filePath(QStringLiteral("Config.ini"));
    IniFile ini(path);
    if (!s.write(ini)) {
        *message = QStringLiteral("无法写入配置文件：") + path;
        return false;
    }
    // The file holds the connection password.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    *message = QStringLiteral("配置已保存：") + path;
    return true;
}

bool backup(
    const ConnectionSettings& s, const QString& dir, const QString& folder, int keep, QString* message)
{
    // A blank folder is refused first. mkpath also succeeds when the folder is already there, so
    // repeated backups into one folder pass.
    if (folder.trimmed().isEmpty() || !QDir().mkpath(folder)) {
        *message = QStringLiteral("目录 ") + folder + QStringLiteral(" 创建失败,请检测路径是否合法!");
        return false;
    }
    // The name is made from the folder and the date alone, so two runs on the same day aim at the
    // same file.
    const QString file = DatabaseBackup::BackupFileName(folder, QDate::currentDate());
    QString why;
    if (!DatabaseBackup::Backup(s, dir, file, &why)) {
        *message = QStringLiteral("备份失败：") + why;
        return false;
    }
    *message = QStringLiteral("数据备份成功：") + file;
    // Old files are pruned only after the new backup has succeeded, so a failed run costs no
    // earlier backup. With keep 7 and nine files in the folder, the two oldest go and are listed
    // in the message; keep 0 skips the pruning.
    if (keep > 0)
        for (const QString& removed : DatabaseBackup::PruneBackups(folder, keep))
            *message += QStringLiteral("\n已删除旧备份：") + removed;
    return true;
}

bool verifyAudit(const ConnectionSettings& s, const QString& dir, QString* message)
{
    ConnectionGuard guard;
    QString err;
    if (!DbConnection::open(s, dir, kConn, DbConnection::Need::Existing, &err)) {
        *message = QStringLiteral("无法连接数据库：") + err;
        return false;
    }
    DataServices dm(QSqlDatabase::database(kConn, false), Dialect(s.engine));
    const AuditCheck check = AuditVerify::run(dm);
    *message = check.text;
    // False also comes back when the database could not be opened, so a caller has to show the
    // message to tell that from a broken chain.
    return check.holds();
}

bool importFile(const ConnectionSettings& s, const QString& dir, const QString& path, const QString& sheet,
    int headingRow, const QString& operName, bool addCategories, QStringList* refused, QString* message)
{
    ConnectionGuard guard;
    QString err;
    if (!DbConnection::open(s, dir, kConn, DbConnection::Need::Existing, &err)) {
        *message = QStringLiteral("无法连接数据库：") + err;
        return false;
    }
    DataServices dm(QSqlDatabase::database(kConn, false), Dialect(s.engine));
    ImportFile::Request request;
    request.path = path;
    request.sheet = sheet;
    request.headingRow = headingRow;
    request.operName = operName.trimmed();
    request.today = QDate::currentDate();
    request.addMissingCategories = addCategories;
    const ImportFile::Outcome r = ImportFile::Run(dm, request);
    *refused = r.refused;
    if (!r.ok) {
        *message = r.error;
        // The hint appears only when the option could help: categories were missing and the caller
        // had not asked for them to be added.
        if (!r.missingCategories.isEmpty() && !addCategories)
            *message += QStringLiteral(
                "\n这些单元格都是资产类别中没有的类别（%1）；加上 --add-categories 可在导入时添加它们。")
                            .arg(r.missingCategories.join(QStringLiteral("、")));
        return false;
    }
    *message = QStringLiteral("已导入 %1 行资产资料。").arg(r.inserted);
    if (!r.addedCategories.isEmpty())
        *message += QStringLiteral("\n已添加资产类别（连同缺少的上级类别）：")
            + r.addedCategories.join(QStringLiteral("、"));
    if (r.skippedBlank > 0)
        *message += QStringLiteral("\n%1 行既没有编码也没有名称，没有导入。").arg(r.skippedBlank);
    return true;
}

bool stocktakeImport(const ConnectionSettings& s, const QString& dir, const StocktakeImport& request,
    QStringList* refused, QString* message)
{
    ConnectionGuard guard;
    QString err;
    if (!DbConnection::open(s, dir, kConn, DbConnection::Need::Existing, &err)) {
        *message = QStringLiteral("无法连接数据库：") + err;
        return false;
    }
    DataServices dm(QSqlDatabase::database(kConn, false), Dialect(s.engine));
    dm.setOperName(request.operatorName.trimmed());
    // The login and the right as every command of this tool checks them.
    if (!LoginCheck(dm).allowsCommand(request.operatorName, request.password, Cmd::Stocktake, message))
        return false;
    // The operator's state is loaded after the login has passed; both the restriction check and
    // the count below depend on it.
    OperState oper;
    LoadOperState(dm, nullptr, request.operatorName.trimmed(), &oper);
    StocktakeHeader header;
    if (!Stocktake::Load(dm, request.stocktakeId, &header)) {
        *message = QStringLiteral("没有编号为 %1 的盘点任务。").arg(request.stocktakeId);
        return false;
    }
    // Tested before the count file is read, so an operator without access to the departments
    // involved changes nothing.
    if (!Stocktake::WithinRestriction(dm, oper, request.stocktakeId)) {
        *message = QStringLiteral("盘点任务 %1 含有您无权查看的部门的资产。").arg(request.stocktakeId);
        return false;
    }
    const StocktakeCountFile::Outcome o
        = StocktakeCountFile::Run(dm, oper, request.stocktakeId, request.path, request.place);
    for (const StocktakeCountFile::Refusal& r : o.refused)
        *refused << r.line();
    *message = o.message;
    // Only a completed count is logged; a refused file leaves its reasons in refused and message.
    if (o.ok)
        dm.WriteLog(QStringLiteral("导入盘点文件到盘点任务 %1").arg(header.name));
    return o.ok;
}

bool checkOperator(const ConnectionSettings& s, const QString& dir, const QString& name,
    const QString& password, int command, QString* message)
{
    ConnectionGuard guard;
    QString err;
    if (!DbConnection::open(s, dir, kConn, DbConnection::Need::Existing, &err)) {
        *message = QStringLiteral("无法连接数据库：") + err;
        return false;
    }
    DataServices dm(QSqlDatabase::database(kConn, false), Dialect(s.engine));
    // This check has a connection of its own, closed on return, so the caller can start the real
    // action under the same name afterwards.
    return LoginCheck(dm).allowsCommand(name, password, command, message);
}

bool setRestorePassword(const QString& dir, const QString& password, QString* message)
{
    const QString path = QDir(dir).filePath(QStringLiteral("Config.ini"));
    IniFile ini(path);
    // A file that cannot be read stops the action before Store writes to it.
    if (!ini.readable()) {
        *message = QStringLiteral("无法读取配置文件：") + path;
        return false;
    }
    if (!RestorePassword::Store(ini, password, message))
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    *message = QStringLiteral("恢复密码已设置：") + path;
    return true;
}

ConnectionSettings readConfig(const QString& dir, QString* problem)
{
    ConnectionSettings s;
    IniFile ini(QDir(dir).filePath(QStringLiteral("Config.ini")));
    // The tool shows what the program would connect with.
    const AppPaths& paths = AppPaths::current();
    // The shared file is consulted for the DBconn section only when dir is the program's own data
    // folder; any other folder is read by itself.
    if (!paths.sharedConfigFile().isEmpty() && dir == paths.dataDir())
        ini.setShared(paths.sharedConfigFile(), {QStringLiteral("DBconn")});
    QString why;
    const bool ok = ConnectionSettings::read(ini, &s, &why);
    // A missing Config.ini is no problem, so the text is emptied then as well as after a clean
    // read. Only an existing file that was not understood yields why.
    if (problem)
        *problem = ok || !ini.exists() ? QString() : why;
    return s;
}

} // namespace SetupActions
