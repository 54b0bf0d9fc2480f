#pragma once

#include <QString>

class IniFile;

// The password a restore asks for: an installation setting kept in Config.ini ([config]
// RestorePassword) as an argon2id hash, set by the setup tool. There is no built-in one.
namespace RestorePassword {

constexpr int MinimumLength = 6;

// True when Config.ini holds a restore password.
bool IsSet(const IniFile& ini);
// True when plain is the stored restore password; false when none is set.
bool Verify(const IniFile& ini, const QString& plain);
// Stores the hash of plain. False with the reason when it is shorter than MinimumLength or the
// file cannot be written.
bool Store(IniFile& ini, const QString& plain, QString* error);
// What the operator is told when none is set: how the administrator sets one.
QString NotSetText();

} // namespace RestorePassword
