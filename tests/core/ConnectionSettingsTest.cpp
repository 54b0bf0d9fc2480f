/*
 * Checks that the encryption settings of a connection are written to and read from an ini file
 * unchanged, and that unusable ones are refused. write must leave the file untouched when it
 * refuses; read reports a bad value through its return value and an error text. Relative
 * certificate paths are resolved separately by sslRootCertFile.
 */
#include "ConnectionSettings.h"
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The assertion leaves only this helper, not the calling test, which carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(ConnectionSettings, EncryptionSettingsSurviveConfigIni)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Config.ini");
    // Blanks, quotes, '=' and backslashes are all allowed in the root certificate's path.
    const QString rootCert = QStringLiteral("/证书/a b'c=d\\e.crt");
    // Every round writes over the same file, so a mode left from the round before would be
    // noticed.
    for (SslMode mode :
        {SslMode::Disable, SslMode::Prefer, SslMode::Require, SslMode::VerifyCa, SslMode::VerifyFull}) {
        ConnectionSettings s;
        s.engine = Engine::PostgreSQL;
        s.sslMode = mode;
        s.sslRootCert = rootCert;
        {
            // The writing IniFile is gone before the file is read again, so the values below come
            // from disk and not from memory.
            IniFile ini(path);
            ASSERT_TRUE(s.write(ini));
        }
        ConnectionSettings back;
        QString error;
        ASSERT_TRUE(ConnectionSettings::read(IniFile(path), &back, &error)) << error.toStdString();
        EXPECT_EQ(back.sslMode, mode) << PgSsl::modeName(mode).toStdString();
        EXPECT_EQ(back.sslRootCert, rootCert);
    }
}

TEST(ConnectionSettings, TheModeIsReadAsLibpqNamesIt)
{
    // Key and value are matched without regard to case, and outer blanks are dropped. A missing
    // key is accepted as Prefer, whereas a key with an empty value is an error.
    const struct
    {
        const char* line;
        bool understood;
        SslMode mode;
    } cases[] = {
        {"", true, SslMode::Prefer}, // a Config.ini from before the setting
        {"SslMode=verify-full", true, SslMode::VerifyFull},
        {"sslmode= Require ", true, SslMode::Require},
        {"SSLMODE=disable", true, SslMode::Disable},
        {"SslMode=verify-ca", true, SslMode::VerifyCa},
        {"SslMode=verify_full", false, SslMode::Prefer},
        {"SslMode=on", false, SslMode::Prefer},
        {"SslMode=", false, SslMode::Prefer},
    };
    for (const auto& c : cases) {
        IniFile ini;
        ini.parse(QStringLiteral("[DBconn]\ndriver=postgres\nserver=db1\n") + QString::fromUtf8(c.line));
        ConnectionSettings s;
        QString error;
        EXPECT_EQ(ConnectionSettings::read(ini, &s, &error), c.understood) << c.line;
        EXPECT_EQ(s.sslMode, c.mode) << c.line;
        // A mode that is not understood does not stop the other settings from being read.
        EXPECT_EQ(s.server, "db1") << c.line;
        if (!c.understood) {
            EXPECT_TRUE(error.contains("SslMode")) << error.toStdString();
        }
    }
}

TEST(ConnectionSettings, ARootCertificatePathTheDriverWouldAlterIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Config.ini");
    // The driver's connect options are separated by semicolons, so the first path would end at
    // ca.crt and its rest would become a second option that turns encryption off. The second path
    // contains a tab, a control character.
    for (const QString& hostile :
        {QStringLiteral("/tmp/ca.crt;sslmode=disable"), QStringLiteral("/tmp/a\tb.crt")}) {
        writeFile(path, "[DBconn]\ndriver=postgres\nSslMode=verify-full\n");
        const QByteArray before = fileBytes(path);
        ConnectionSettings s;
        s.engine = Engine::PostgreSQL;
        s.sslMode = SslMode::VerifyFull;
        s.sslRootCert = hostile;
        IniFile ini(path);
        EXPECT_FALSE(s.write(ini));
        EXPECT_EQ(fileBytes(path), before) << "nothing of a refused write reaches the file";

        // Puts the path into the file directly, as a hand edit would, since write refuses it.
        writeFile(path, "[DBconn]\ndriver=postgres\nSslMode=verify-full\nSslRootCert=" + hostile.toUtf8());
        ConnectionSettings back;
        QString error;
        EXPECT_FALSE(ConnectionSettings::read(IniFile(path), &back, &error));
        // The refused path must not be handed on, even to a caller that ignores the return value.
        EXPECT_TRUE(back.sslRootCert.isEmpty());
        EXPECT_EQ(error,
            QStringLiteral("根证书文件的路径中不能有分号或控制字符，请把文件放到其他位置后重新选择。"));
    }
}

TEST(ConnectionSettings, ARelativeRootCertificateIsBesideTheProgram)
{
    ConnectionSettings s;
    // No certificate set stays empty and does not turn into the program's folder.
    EXPECT_EQ(s.sslRootCertFile("/opt/quorvex"), "");
    s.sslRootCert = "certs/ca.crt";
    EXPECT_EQ(s.sslRootCertFile("/opt/quorvex"), "/opt/quorvex/certs/ca.crt");
    s.sslRootCert = "/etc/quorvex/ca.crt";
    EXPECT_EQ(s.sslRootCertFile("/opt/quorvex"), "/etc/quorvex/ca.crt");
}
