/*
 * Finds PostgreSQL's command-line tools on this machine and runs them against the configured
 * server. A caller gets the server's major version from serverMajor(), passes it to forServer()
 * for a tool new enough, builds the variables with environment() and hands both to run(), which
 * blocks until the tool ends. Nothing is kept between calls; failure shows as a major version of
 * 0, a Tool with an empty program, or false.
 */
#include "PgTools.h"

#include "DbConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

namespace PgTools {

namespace {

// "pg_dump (PostgreSQL) 15.6 (Debian 15.6-0+deb12u1)" -> 15; 0 when it cannot be run.
int toolMajor(const QString& program)
{
    QProcess p;
    p.start(program, {QStringLiteral("--version")});
    // Waiting also fails for a program that never started, so that case, a hang of ten seconds and
    // an error exit all give 0.
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return 0;
    static const QRegularExpression re(QStringLiteral("\\)\\s+(\\d+)"));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

Tool find(const QString& name)
{
    QStringList candidates;
    // Debian installs each major version in a folder of its own; the one on PATH is a wrapper
    // that picks a version by the local clusters, which says nothing about a remote server.
    const QDir lib(QStringLiteral("/usr/lib/postgresql"));
    for (const QString& version : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        candidates << lib.filePath(version + QStringLiteral("/bin/") + name);
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        candidates << onPath;
    Tool best;
    for (const QString& c : candidates) {
        if (!QFileInfo(c).isExecutable())
            continue;
        const int major = toolMajor(c);
        // On a tie the earlier candidate stays: with 16 both in a versioned folder and on PATH,
        // the folder's own binary is taken, not the wrapper.
        if (major > best.major)
            best = {c, major};
    }
    return best;
}

int serverMajor(const ConnectionSettings& s, const QString& baseDir, QString* error)
{
    const QString conn = QStringLiteral("qx_pgtools_") + QUuid::createUuid().toString(QUuid::Id128);
    int major = 0;
    if (DbConnection::open(s, baseDir, conn, DbConnection::Need::Server, error)) {
        QSqlQuery q(QSqlDatabase::database(conn, false));
        // The setting is one integer, so 150006 / 10000 gives 15.
        if (q.exec(QStringLiteral("show server_version_num")) && q.next())
            major = q.value(0).toInt() / 10000;
        else if (error)
            *error = QStringLiteral("cannot read the server version");
    }
    DbConnection::close(conn);
    return major;
}

Tool forServer(const QString& name, int serverMajor, QString* error)
{
    const Tool tool = find(name);
    if (tool.program.isEmpty()) {
        *error = QStringLiteral("找不到 PostgreSQL 的工具 %1，请安装 postgresql-client。").arg(name);
        return {};
    }
    // pg_dump refuses a server of a newer major version than its own, while an older server is
    // fine: tool 16 passes for server 15, tool 15 fails for server 16.
    if (tool.major < serverMajor) {
        *error = QStringLiteral("数据库服务器是 PostgreSQL %1，而本机的 %2 是 %3 版，不能处理更新的服务器。"
                                "请安装 PostgreSQL %1 或更新版本的客户端工具（postgresql-client-%1）。")
                     .arg(serverMajor)
                     .arg(name)
                     .arg(tool.major);
        return {};
    }
    return tool;
}

QProcessEnvironment environment(const ConnectionSettings& s, const QString& baseDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A service file or a password file of the account must not redirect the tools.
    for (const char* unset : {"PGSERVICE", "PGSERVICEFILE", "PGPASSFILE", "PGDATABASE", "PGOPTIONS"})
        env.remove(QString::fromLatin1(unset));
    env.insert(QStringLiteral("PGHOST"), s.host());
    env.insert(QStringLiteral("PGPORT"), QString::number(s.port));
    env.insert(QStringLiteral("PGUSER"), s.user);
    // Passed in the environment, the password stays out of the argument list, which other accounts
    // can often see.
    env.insert(QStringLiteral("PGPASSWORD"), s.password);
    env.insert(QStringLiteral("PGSSLMODE"), PgSsl::modeName(s.sslMode));
    const QString rootCert = s.sslRootCertFile(baseDir);
    if (!rootCert.isEmpty())
        env.insert(QStringLiteral("PGSSLROOTCERT"), rootCert);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("5"));
    return env;
}

QString databaseArgument(const QString& database)
{
    QString v = database.trimmed();
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash put
    // before a quote would be doubled too. The name a'b becomes dbname='a\'b', which libpq reads
    // as one literal value.
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QStringLiteral("dbname='") + v + QLatin1Char('\'');
}

bool run(const Tool& tool, const QStringList& args, const QProcessEnvironment& env, QString* error,
    QByteArray* output)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProgram(tool.program);
    p.setArguments(args);
    if (!output)
        p.setStandardOutputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(10000)) {
        *error = QStringLiteral("%1 did not start: %2").arg(tool.program, p.errorString());
        return false;
    }
    QByteArray out, err;
    // A large dump or restore takes minutes; its output is read as it comes so that a full
    // pipe never stalls it.
    while (!p.waitForFinished(200)) {
        // False from the wait means either that 200 ms passed or that the process had already
        // ended; only the state tells them apart.
        if (p.state() == QProcess::NotRunning)
            break;
        out += p.readAllStandardOutput();
        err += p.readAllStandardError();
    }
    out += p.readAllStandardOutput();
    err += p.readAllStandardError();
    if (output)
        *output = out;
    // The exit code decides, not stderr: warnings of a successful run are dropped. On failure the
    // tool's own text becomes the error, and replacePostgres() searches it for "lock timeout".
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString text = QString::fromLocal8Bit(err).trimmed();
        *error = text.isEmpty() ? QStringLiteral("%1 failed").arg(QFileInfo(tool.program).fileName()) : text;
        return false;
    }
    return true;
}

} // namespace PgTools
