/*
 * Checks encrypted connections to PostgreSQL: the names of the SSL modes, the advice given for the
 * driver's failure texts, and real connections under each mode. The first two need no server. The
 * PgSslOnServer tests need the server's certificate, named by QUORVEX_TEST_PG_CA, and are skipped
 * without it; they go through connect(), which opens a session, asks the server whether it is
 * encrypted, and closes it again. The messages below are compared whole, so a change of wording in
 * the program must be repeated here.
 */
#include "PgSsl.h"
#include "DbConnection.h"
#include "TestDb.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

const QString kNoServerSsl = QStringLiteral(
    "数据库服务器不支持加密连接，而连接设置要求加密。请在数据库配置工具中更改加密方式，或为服务器启用 SSL。");
const QString kRootCertMissing = QStringLiteral(
    "找不到或无法读取根证书文件。请在数据库配置工具中选择数据库服务器的根证书文件，或更改加密方式。");
const QString kNotTrusted
    = QStringLiteral("数据库服务器的证书未能通过所选根证书的验证（不是由它签发或已过期）。"
                     "请在数据库配置工具中选择正确的根证书文件，或更改加密方式。");
const QString kWrongName = QStringLiteral("数据库服务器的证书与所填的服务器名称不符。"
                                          "请在数据库配置工具中按证书填写服务器名称，或更改加密方式。");

// A self-signed certificate for localhost that did not sign the test server's certificate.
const char kOtherCa[] = R"(-----BEGIN CERTIFICATE-----
MIIBmzCCAUGgAwIBAgIULF7E69GphzpesKFy/ba/eYxCfxcwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJbG9jYWxob3N0MCAXDTI2MTIxNDE4MDUyOVoYDzIxMjYxMTIw
MTgwNTI5WjAUMRIwEAYDVQQDDAlsb2NhbGhvc3QwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAARJ+8v+x+DzFZUfk0i1hLCu4UMWchPhNrEc+vXyQJxa1DAgCyFmeZdq
fJQmATkrNBxAdsCakfXPPzQJW36lqEJwo28wbTAdBgNVHQ4EFgQUDezE9MURt5Fx
0R2UPtZCJP5rxzIwHwYDVR0jBBgwFoAUDezE9MURt5Fx0R2UPtZCJP5rxzIwDwYD
VR0TAQH/BAUwAwEB/zAaBgNVHREEEzARgglsb2NhbGhvc3SHBH8AAAEwCgYIKoZI
zj0EAwIDSAAwRQIhAOANfJ2SMmJxmUzAfzSkaQZq9lPLI58yFElb9rMPly4PAiBF
4oFpwJK5Zhn8FuMFn3avFuApcrYjPzNNMFQZef+RnA==
-----END CERTIFICATE-----
)";

} // namespace

TEST(PgSsl, EveryModeNameReadsBackAndOthersAreNotModes)
{
    for (SslMode mode :
        {SslMode::Disable, SslMode::Prefer, SslMode::Require, SslMode::VerifyCa, SslMode::VerifyFull}) {
        // Starts from a value other than the expected one, so a call that returned true without
        // setting it would be noticed.
        SslMode back = SslMode::Disable == mode ? SslMode::Prefer : SslMode::Disable;
        // The name is put in upper case to show that case does not matter when reading it back.
        EXPECT_TRUE(PgSsl::modeFromName(PgSsl::modeName(mode).toUpper(), &back));
        EXPECT_EQ(back, mode);
    }
    SslMode unchanged = SslMode::Require;
    for (const char* name : {"", "allow", "verify", "verify-full;", "1"})
        EXPECT_FALSE(PgSsl::modeFromName(name, &unchanged)) << name;
    // An unknown name must leave the caller's value alone, so a default set beforehand survives.
    EXPECT_EQ(unchanged, SslMode::Require);
}

TEST(PgSsl, TheDriversEncryptionFailuresAreExplainedInEitherLanguage)
{
    // libpq's own texts, as it writes them in English and under a Chinese locale.
    const struct
    {
        const char* driverText;
        // Empty when the failure has nothing to do with encryption.
        QString explanation;
    } cases[] = {
        {"connection to server at \"db1\" (10.0.0.5), port 5432 failed: server does not support SSL, "
         "but SSL was required\nQPSQL: Unable to connect",
            kNoServerSsl},
        {"连接到\"db1\" (10.0.0.5)上的服务器，端口5432失败：服务器不支持 SSL, 但是要求使用 SSL",
            kNoServerSsl},
        {"connection to server at \"localhost\" (127.0.0.1), port 5432 failed: root certificate file "
         "\"/root/.postgresql/root.crt\" does not exist\nEither provide the file or change sslmode to "
         "disable server certificate verification.",
            kRootCertMissing},
        {"根认证文件\"/root/.postgresql/"
         "root.crt\"不存在\n可以提供这个文件或者将sslmode改为禁用服务器认证检验.",
            kRootCertMissing},
        {"could not read root certificate file \"/srv/ca.crt\": no certificate or crl found",
            kRootCertMissing},
        {"无法读取根证书文件 \"/srv/ca.crt\": no certificate or crl found", kRootCertMissing},
        {"connection to server at \"localhost\" (::1), port 5432 failed: SSL error: certificate verify "
         "failed",
            kNotTrusted},
        {"SSL 错误: certificate verify failed", kNotTrusted},
        {"server certificate for \"localhost\" does not match host name \"db1\"", kWrongName},
        {"server certificate for \"localhost\" (and 1 other name) does not match host name \"db1\"",
            kWrongName},
        {"\"localhost\"的服务器证书与主机名不匹配\"db1\"", kWrongName},
        // Failures that have nothing to do with encryption are left as they are.
        {"FATAL:  password authentication failed for user \"sa\"", {}},
        {"FATAL:  database \"Tervanix\" does not exist", {}},
        {"connection to server at \"127.0.0.1\", port 5432 failed: Connection refused", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PgSsl::explainFailure(QString::fromUtf8(c.driverText)), c.explanation) << c.driverText;
}

// Connections to the test server, which offers TLS with a certificate of its own for localhost.
class PgSslOnServer : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // GTEST_SKIP() in the base class leaves only the base SetUp(), so this one has to stop by
        // itself.
        if (IsSkipped())
            return;
        ca = qEnvironmentVariable("QUORVEX_TEST_PG_CA");
        if (ca.isEmpty())
            GTEST_SKIP() << "QUORVEX_TEST_PG_CA names no certificate of the test server";
        ASSERT_TRUE(dir.isValid());
    }

    // The result of one connection attempt. encrypted stays without a value if the connection or
    // the query failed, and then equals neither true nor false, so a comparison with either fails
    // instead of passing by accident.
    struct Attempt
    {
        bool ok = false;
        QString error;
        std::optional<bool> encrypted;
    };

    // Connects with the mode to the server's maintenance database, as the host name given.
    Attempt connect(SslMode mode, const QString& rootCert, const QString& host = QStringLiteral("localhost"))
    {
        ConnectionSettings s = PgTestSettings();
        s.server = host;
        s.database = QStringLiteral("postgres");
        s.sslMode = mode;
        s.sslRootCert = rootCert;
        // Every attempt uses this one name, which works because each is closed before the next
        // begins.
        const QString conn = QStringLiteral("qx_ssl_test");
        Attempt a;
        // The temporary directory stands in for the program's folder, the place where a relative
        // certificate path is looked up.
        a.ok = DbConnection::open(s, dir.path(), conn, DbConnection::Need::Server, &a.error);
        if (a.ok) {
            // The query lives inside this block so that it is gone before the connection is
            // closed; Qt warns about queries that outlive their connection. The false keeps
            // database() from opening the connection by itself.
            QSqlQuery q(QSqlDatabase::database(conn, false));
            // pg_stat_ssl has a row for each server process; pg_backend_pid() picks the one
            // serving this session, so the answer comes from the server and not from the settings.
            if (q.exec(QStringLiteral("select ssl from pg_stat_ssl where pid = pg_backend_pid()"))
                && q.next())
                a.encrypted = q.value(0).toBool();
        }
        // Runs after a failed open as well, so that no leftover connection blocks the name.
        DbConnection::close(conn);
        return a;
    }

    // Copies the server's certificate to a path below the temporary directory, creating its
    // folders, and returns the full path. A failed copy is reported with EXPECT because ASSERT
    // cannot be used in a function that returns a value. QFile::copy() does not overwrite, so each
    // name can be used once per test.
    QString copyOfCa(const QString& relative)
    {
        const QString path = QDir(dir.path()).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(QFile::copy(ca, path)) << path.toStdString();
        return path;
    }

    QString ca;
    // Each test gets a new fixture object and with it an empty directory, which is removed at the
    // end.
    QTemporaryDir dir;
};

TEST_P(PgSslOnServer, TheSessionIsEncryptedAsTheModeAsks)
{
    // Prefer counts as encrypted because this server offers TLS; against a server without it the
    // same mode would connect in the clear.
    const struct
    {
        SslMode mode;
        bool encrypted;
    } cases[] = {
        {SslMode::Disable, false},
        {SslMode::Prefer, true},
        {SslMode::Require, true},
        {SslMode::VerifyCa, true},
        {SslMode::VerifyFull, true},
    };
    for (const auto& c : cases) {
        const Attempt a = connect(c.mode, ca);
        ASSERT_TRUE(a.ok) << PgSsl::modeName(c.mode).toStdString() << ": " << a.error.toStdString();
        // Compares an optional with a bool, so a query that gave no answer fails here too.
        EXPECT_EQ(a.encrypted, c.encrypted) << PgSsl::modeName(c.mode).toStdString();
    }
}

TEST_P(PgSslOnServer, TheRootCertificateIsFoundWhateverItsPathHolds)
{
    // Blanks, quotes, '=' and backslashes reach libpq as one file name, and a relative path is
    // taken from the program's folder.
    for (const QString& path : {copyOfCa(QStringLiteral("a b'c=d\\e/根证书 ca.crt")),
             copyOfCa(QStringLiteral("beside.crt")), QStringLiteral("beside.crt")}) {
        // VerifyFull cannot connect without reading the root certificate, so success shows that
        // the path arrived whole. The last path is relative and finds the copy made for the entry
        // before it.
        const Attempt a = connect(SslMode::VerifyFull, path);
        EXPECT_TRUE(a.ok) << path.toStdString() << ": " << a.error.toStdString();
        EXPECT_EQ(a.encrypted, true) << path.toStdString();
    }
}

TEST_P(PgSslOnServer, AModeThatCannotBeMetFailsWithWhatToDo)
{
    QFile other(QDir(dir.path()).filePath("other-ca.crt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(kOtherCa);
    // The certificate must be on disk before the driver opens the file by name.
    other.close();
    const QString missing = QDir(dir.path()).filePath("missing.crt");
    // Each case names the mode, the certificate path, the advice expected on the first line, and a
    // piece of the driver's own text expected after it.
    const struct
    {
        SslMode mode;
        QString rootCert;
        QString explanation;
        const char* driverSays;
    } cases[] = {
        {SslMode::VerifyFull, other.fileName(), kNotTrusted, "certificate verify failed"},
        {SslMode::VerifyCa, other.fileName(), kNotTrusted, "certificate verify failed"},
        {SslMode::VerifyFull, missing, kRootCertMissing, "root certificate file"},
        // A path that would switch the encryption off if it were not passed as one value.
        {SslMode::VerifyFull, ca + QStringLiteral("' sslmode='disable"), kRootCertMissing,
            "root certificate file"},
    };
    for (const auto& c : cases) {
        const Attempt a = connect(c.mode, c.rootCert);
        EXPECT_FALSE(a.ok) << c.rootCert.toStdString();
        // The advice is the first line and the driver's text follows, so whoever reads the error
        // gets both. value(0) gives an empty string instead of failing when there is no line.
        const QStringList lines = a.error.split(QLatin1Char('\n'));
        EXPECT_EQ(lines.value(0), c.explanation) << a.error.toStdString();
        EXPECT_TRUE(lines.mid(1).join(' ').contains(c.driverSays)) << a.error.toStdString();
    }
    // Qt separates connection options with semicolons, so such a path could not be passed on as
    // one value. It is refused with a message of its own, and comparing the whole error shows that
    // no driver text follows.
    const Attempt refused = connect(SslMode::VerifyFull, ca + QStringLiteral(";sslmode=disable"));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error,
        QStringLiteral("根证书文件的路径中不能有分号或控制字符，请把文件放到其他位置后重新选择。"));
}

// Runs on PostgreSQL only, since the modes and the pg_stat_ssl query have no counterpart in
// SQLite.
QX_INSTANTIATE_POSTGRESQL(PgSslOnServer);
