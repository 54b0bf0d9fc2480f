/*
 * Loads the database connection settings from the ini section, stores them back, and turns the raw
 * values into usable paths and a host name. read() starts from defaults and replaces each value
 * that passes its check, while write() stores the password through SavePass, the counterpart of
 * the GetPass used on reading. Server and database stay as typed in the struct. Trimming, the
 * "localhost" substitution and the joining with baseDir happen only in the accessors, so saving
 * does not alter what was typed.
 */
#include "ConnectionSettings.h"

#include "IniFile.h"
#include "PassScramble.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kSection = QStringLiteral("DBconn");
}

bool ConnectionSettings::read(const IniFile& ini, ConnectionSettings* out, QString* error)
{
    *out = ConnectionSettings();
    if (!ini.readable()) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(ini.path());
        return false;
    }
    // A bad value does not stop the reading: the later keys are still taken, and error ends up
    // with the message of the last problem met.
    bool ok = true;
    const QString driver = ini.readString(kSection, QStringLiteral("driver"));
    if (!Dialect::fromName(driver, &out->engine)) {
        if (error)
            *error = QStringLiteral("unknown driver \"%1\"").arg(driver);
        ok = false;
    }
    out->server = ini.readString(kSection, QStringLiteral("server"), out->server);
    out->database = ini.readString(kSection, QStringLiteral("Database"), out->database);
    out->user = ini.readString(kSection, QStringLiteral("user"), out->user);
    out->password = GetPass(ini.readString(kSection, QStringLiteral("password")));
    // A missing key keeps the default 5432 and is no error, but a key that is present must hold 1
    // to 65535; blank text, 0 and 65536 make the read fail.
    if (ini.hasKey(kSection, QStringLiteral("port"))) {
        bool numeric = false;
        const int port = ini.readString(kSection, QStringLiteral("port")).trimmed().toInt(&numeric);
        if (numeric && port > 0 && port < 65536) {
            out->port = port;
        } else {
            if (error)
                *error = QStringLiteral("port is not a number");
            ok = false;
        }
    }
    if (ini.hasKey(kSection, QStringLiteral("StatementTimeout"))) {
        bool numeric = false;
        const int seconds
            = ini.readString(kSection, QStringLiteral("StatementTimeout")).trimmed().toInt(&numeric);
        // 0 is accepted because it means no limit; the top is one day, so 86400 passes while 86401
        // is refused and leaves the default of 30.
        if (numeric && seconds >= 0 && seconds <= 24 * 3600) {
            out->statementTimeout = seconds;
        } else {
            if (error)
                *error = QStringLiteral("StatementTimeout is not a number of seconds");
            ok = false;
        }
    }
    if (ini.hasKey(kSection, QStringLiteral("SslMode"))) {
        const QString mode = ini.readString(kSection, QStringLiteral("SslMode"));
        if (!PgSsl::modeFromName(mode, &out->sslMode)) {
            if (error)
                *error = QStringLiteral("unknown SslMode \"%1\"").arg(mode);
            ok = false;
        }
    }
    const QString rootCert = ini.readString(kSection, QStringLiteral("SslRootCert"));
    const QString problem = PgSsl::rootCertProblem(rootCert);
    if (problem.isEmpty()) {
        out->sslRootCert = rootCert;
    } else {
        if (error)
            *error = problem;
        ok = false;
    }
    return ok;
}

bool ConnectionSettings::write(IniFile& ini) const
{
    if (!PgSsl::rootCertProblem(sslRootCert).isEmpty())
        return false;
    Dialect d(engine);
    // The chain stops at the first writeString that fails, so the keys before it have already been
    // handed to ini and the later ones are not tried.
    return ini.writeString(kSection, QStringLiteral("driver"), d.name())
        && ini.writeString(kSection, QStringLiteral("server"), server)
        && ini.writeString(kSection, QStringLiteral("port"), QString::number(port))
        && ini.writeString(kSection, QStringLiteral("Database"), database)
        && ini.writeString(kSection, QStringLiteral("user"), user)
        && ini.writeString(kSection, QStringLiteral("password"), SavePass(password))
        && ini.writeString(kSection, QStringLiteral("SslMode"), PgSsl::modeName(sslMode))
        && ini.writeString(kSection, QStringLiteral("SslRootCert"), sslRootCert);
}

QString ConnectionSettings::sqliteFile(const QString& baseDir) const
{
    QString name = database.trimmed();
    // Without this return a blank name would get the suffix below and become a file called ".db"
    // in baseDir.
    if (name.isEmpty())
        return {};
    // Any suffix counts: "shop" becomes "shop.db", but "shop.2024" stays as it is.
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1String(".db");
    if (QDir::isAbsolutePath(name))
        return QDir::cleanPath(name);
    return QDir::cleanPath(QDir(baseDir).filePath(name));
}

QString ConnectionSettings::sslRootCertFile(const QString& baseDir) const
{
    // An empty path must stay empty, since joining it to baseDir would yield the folder itself.
    if (sslRootCert.isEmpty() || QDir::isAbsolutePath(sslRootCert))
        return sslRootCert;
    return QDir::cleanPath(QDir(baseDir).filePath(sslRootCert));
}

QString ConnectionSettings::host() const
{
    // Surrounding blanks and case do not matter, so " (LOCAL) " gives "localhost" and " db1 "
    // gives "db1".
    const QString s = server.trimmed();
    if (s.isEmpty() || s == QLatin1String(".")
        || s.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("localhost");
    return s;
}
