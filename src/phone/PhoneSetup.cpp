/*
 * Builds database openers from one process-wide setup; an opener already handed out doesn't see
 * later changes to it.
 */
#include "PhoneSetup.h"

#include "DbConnection.h"

PhoneDatabaseOpener PhoneSetup::opener() const
{
    const ConnectionSettings s = settings;
    const QString dir = baseDir;
    return [s, dir](const QString& name, QString* why) {
        return DbConnection::open(s, dir, name, DbConnection::Need::Existing, why);
    };
}

PhoneSetup& PhoneSetup::current()
{
    static PhoneSetup setup;
    return setup;
}
