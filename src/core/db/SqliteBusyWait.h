#pragma once

#include <QSqlDatabase>

// How a SQLite connection waits for another workstation's write lock. SQLite's own busy timeout
// sleeps longer and longer (1, 2, 5, 10, 15, 20, 25 ms…) between tries, so a writer that meets a
// lock held for three milliseconds waits eight, and two workstations counting into one stocktake
// spend more time asleep than writing. This one tries again every millisecond, for as long as
// the timeout the connections are opened with (10 s).
namespace SqliteBusyWait {

// As long as a connection waits before it reports the database busy.
constexpr int TimeoutMs = 10000;

// False when the driver gives no connection handle.
bool install(const QSqlDatabase& db);
// The same with a wait of at most BriefMs, for work that can as well be done at a later turn
// (bringing the search index up to date before a keystroke's search); install() sets it back.
constexpr int BriefMs = 20;
bool installBrief(const QSqlDatabase& db);

} // namespace SqliteBusyWait
