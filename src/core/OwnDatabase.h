#pragma once

#include <QString>

class AppPaths;
struct ConnectionSettings;

// The first start of an installed program: the operator's own embedded database is made by the
// setup tool's create, run to its end, so the program itself still never writes a schema.
namespace OwnDatabase {

// Makes the data folder and runs "setup tool --batch --create" for the settings' file there. False with the
// tool's words (or why it could not run) in why. timeoutMs bounds the wait.
bool Create(const AppPaths& paths, const ConnectionSettings& settings, QString* why, int timeoutMs = 120000);

} // namespace OwnDatabase
