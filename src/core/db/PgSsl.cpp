/*
 * Carries the encryption settings from their written names to the option text given to the
 * database driver, and turns connection errors back into advice for the operator. One table serves
 * both directions of the naming, so a name that is written can be read again. A certificate path
 * is checked before it is quoted, because quoting does not protect the characters the check
 * refuses.
 */
#include "PgSsl.h"

#include <QStringList>

#include <array>

namespace PgSsl {

namespace {

struct ModeName
{
    SslMode mode;
    const char* name;
};

constexpr std::array<ModeName, 5> kModes {{
    {SslMode::Disable, "disable"},
    {SslMode::Prefer, "prefer"},
    {SslMode::Require, "require"},
    {SslMode::VerifyCa, "verify-ca"},
    {SslMode::VerifyFull, "verify-full"},
}};

// libpq's value quoting: single quotes around, backslash and quote escaped.
QString quoted(const QString& value)
{
    QString s = value;
    // Backslashes go first: the other way round, the ones added before quotes would be doubled
    // too. For example, a'b\c becomes 'a\'b\\c'.
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// The marks are alternatives: finding one of them is enough to choose the explanation.
struct Failure
{
    // libpq's texts in English and, as its Chinese translation words them, in Chinese: the
    // program runs under the operator's locale and libpq translates its messages.
    QStringList marks;
    QString explanation;
};

const std::array<Failure, 4>& failures()
{
    static const std::array<Failure, 4> list {{
        {{QStringLiteral("server does not support SSL, but SSL was required"),
             QStringLiteral("服务器不支持 SSL, 但是要求使用 SSL")},
            QStringLiteral(
                "数据库服务器不支持加密连接，而连接设置要求加密。请在数据库配置工具中更改加密方式，"
                "或为服务器启用 SSL。")},
        {{QStringLiteral("root certificate file"), QStringLiteral("根认证文件"),
             QStringLiteral("无法读取根证书文件")},
            QStringLiteral("找不到或无法读取根证书文件。请在数据库配置工具中选择数据库服务器的根证书文件，"
                           "或更改加密方式。")},
        {{QStringLiteral("certificate verify failed")},
            QStringLiteral("数据库服务器的证书未能通过所选根证书的验证（不是由它签发或已过期）。"
                           "请在数据库配置工具中选择正确的根证书文件，或更改加密方式。")},
        {{QStringLiteral("does not match host name"), QStringLiteral("的服务器证书与主机名不匹配"),
             QStringLiteral("could not get server's host name from server certificate"),
             QStringLiteral("无法从服务器证书得到服务器的主机名")},
            QStringLiteral(
                "数据库服务器的证书与所填的服务器名称不符。请在数据库配置工具中按证书填写服务器名称，"
                "或更改加密方式。")},
    }};
    return list;
}

} // namespace

QString modeName(SslMode mode)
{
    for (const ModeName& m : kModes)
        if (m.mode == mode)
            return QLatin1String(m.name);
    // Reached only by a mode without a row in kModes. A new SslMode needs one, or connectOptions()
    // would write "sslmode=" with no value.
    return {};
}

bool modeFromName(const QString& name, SslMode* mode)
{
    const QString n = name.trimmed();
    for (const ModeName& m : kModes) {
        if (n.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0) {
            *mode = m.mode;
            return true;
        }
    }
    return false;
}

bool verifiesServer(SslMode mode)
{
    return mode == SslMode::VerifyCa || mode == SslMode::VerifyFull;
}

QString rootCertProblem(const QString& path)
{
    // The driver turns every ';' of its options into a blank, so such a path would name another
    // file; a control character cannot be kept on its line of Config.ini.
    for (const QChar c : path) {
        if (c == QLatin1Char(';') || c.category() == QChar::Other_Control)
            return QStringLiteral("根证书文件的路径中不能有分号或控制字符，请把文件放到其他位置后重新选择。");
    }
    return {};
}

bool connectOptions(SslMode mode, const QString& rootCert, QString* options, QString* error)
{
    QString text = QStringLiteral("sslmode=") + modeName(mode);
    // libpq treats require like verify-ca once a root certificate file is present, so a path left
    // over from another mode is not passed on. With an empty path, a verifying mode leaves libpq
    // to its default certificate file.
    if (verifiesServer(mode) && !rootCert.isEmpty()) {
        const QString problem = rootCertProblem(rootCert);
        if (!problem.isEmpty()) {
            if (error)
                *error = problem;
            return false;
        }
        // The semicolon separates the driver's options. For verify-ca and C:\pg\root.crt the text
        // is sslmode=verify-ca;sslrootcert='C:\\pg\\root.crt'.
        text += QStringLiteral(";sslrootcert=") + quoted(rootCert);
    }
    *options = text;
    return true;
}

QString explainFailure(const QString& driverText)
{
    // The first entry with a matching mark wins, so the order of the list decides when a message
    // contains marks of several.
    for (const Failure& f : failures()) {
        for (const QString& mark : f.marks)
            if (driverText.contains(mark, Qt::CaseInsensitive))
                return f.explanation;
    }
    return {};
}

} // namespace PgSsl
