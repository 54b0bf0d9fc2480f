#pragma once

#include <QObject>
#include <QSqlError>
#include <QString>

#include <functional>

// A damaged database file: how the engine says so and how the program finds out. Only SQLite
// files can be damaged under the program; a server looks after its own storage.
class QThread;

namespace DatabaseHealth {

// True when an error means the file itself is damaged (SQLite's "malformed" and "not a
// database" results, with their extended codes).
bool IsDamage(const QSqlError& error);

// SQLite's quick check of the whole file, run on a read-only connection of its own. Returns the
// engine's findings (empty when the file is sound); ran is false when the check itself could
// not run (file missing or unreadable), which is reported as a finding too.
QStringList QuickCheck(const QString& file, bool* ran = nullptr);

// Runs QuickCheck on a thread of its own, so that a large register does not hold up the
// start; done receives the findings on context's thread (not called when context is gone).
// The thread deletes itself when it ends; whoever starts it waits for it before the program
// ends (the SQL driver's statics must outlive it).
QThread* QuickCheckInBackground(
    const QString& file, QObject* context, std::function<void(const QStringList& findings)> done);

// What the operator is told: the file by name, that nothing more is written, and the way out.
QString DamageText(const QString& file);

} // namespace DatabaseHealth
