#include "SqliteBusyWait.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace SqliteBusyWait {

namespace {

// SQLite hands the handler the number of tries so far; the limit is in the user pointer.
int shortWaits(void* limit, int tries)
{
    if (tries >= *static_cast<int*>(limit))
        return 0;
    sqlite3_sleep(1);
    return 1;
}

sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    sqlite3* h = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
        ? *static_cast<sqlite3* const*>(handle.constData())
        : nullptr;
    return h;
}

} // namespace

bool install(const QSqlDatabase& db)
{
    sqlite3* h = handleOf(db);
    // One try a millisecond (a sleep takes at least that): the tries count the milliseconds.
    static int limit = TimeoutMs;
    return h && sqlite3_busy_handler(h, shortWaits, &limit) == SQLITE_OK;
}

bool installBrief(const QSqlDatabase& db)
{
    sqlite3* h = handleOf(db);
    static int limit = BriefMs;
    return h && sqlite3_busy_handler(h, shortWaits, &limit) == SQLITE_OK;
}

} // namespace SqliteBusyWait
