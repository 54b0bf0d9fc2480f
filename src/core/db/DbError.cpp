#include "DbError.h"

#include <QSqlError>

namespace {

// SQLite's result codes: the primary SQLITE_CONSTRAINT, and the extended codes of a unique
// index and of a primary key, which Qt reports when extended codes are on.
constexpr int kSqliteConstraint = 19;
constexpr int kSqliteConstraintUnique = 2067;
constexpr int kSqliteConstraintPrimaryKey = 1555;

} // namespace

bool IsUniqueViolation(const QSqlError& error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    const QString code = error.nativeErrorCode();
    if (code == QLatin1String("23505"))
        return true;
    bool numeric = false;
    const int n = code.toInt(&numeric);
    if (!numeric)
        return false;
    if (n == kSqliteConstraintUnique || n == kSqliteConstraintPrimaryKey)
        return true;
    // The primary code alone also stands for NOT NULL, CHECK and foreign-key refusals.
    return n == kSqliteConstraint && error.databaseText().contains(QLatin1String("UNIQUE constraint failed"));
}
