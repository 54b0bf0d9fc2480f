/*
 * Keeps the restore password as a hash in the configuration file, where Store writes it and IsSet
 * and Verify read it afresh on each call.
 */
#include "RestorePassword.h"

#include "IniFile.h"
#include "PasswordHash.h"

namespace RestorePassword {

namespace {
const QString kSection = QStringLiteral("config");
const QString kKey = QStringLiteral("RestorePassword");
} // namespace

bool IsSet(const IniFile& ini)
{
    // Only text in the form of a hash counts as set, so a missing entry or a plain word typed into
    // the file reads as none.
    return PasswordHash::isHash(ini.readString(kSection, kKey).trimmed());
}

bool Verify(const IniFile& ini, const QString& plain)
{
    // An empty or hand-edited value is no password at all, not the empty password.
    return IsSet(ini) && PasswordHash::verify(ini.readString(kSection, kKey).trimmed(), plain);
}

bool Store(IniFile& ini, const QString& plain, QString* error)
{
    if (plain.size() < MinimumLength) {
        *error = QStringLiteral("恢复密码至少要 %1 个字符。").arg(MinimumLength);
        return false;
    }
    const QString stored = PasswordHash::hash(plain);
    // An empty hash is caught before the write, so a failed hashing leaves the earlier entry in
    // place.
    if (stored.isEmpty() || !ini.writeString(kSection, kKey, stored)) {
        *error = QStringLiteral("无法写入配置文件：") + ini.path();
        return false;
    }
    return true;
}

QString NotSetText()
{
    return QStringLiteral("尚未设置恢复密码，不能恢复数据。请系统管理员在程序目录运行"
                          "“Prandex --set-restore-password”设置恢复密码。");
}

} // namespace RestorePassword
