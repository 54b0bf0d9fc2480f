/*
 * Hashes and checks passwords through libsodium, with both directions waiting on one shared
 * initialisation and failing if it did not succeed.
 */
#include "PasswordHash.h"

#include <sodium.h>

namespace {

bool sodiumReady()
{
    // sodium_init() returns 1 when the library was already initialised, so only a negative result
    // is failure. The static keeps the first outcome for the life of the process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

namespace PasswordHash {

QString hash(const QString& plain)
{
    if (!sodiumReady())
        return {};
    const QByteArray pw = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

bool verify(const QString& stored, const QString& plain)
{
    if (stored.isEmpty())
        return plain.isEmpty();
    if (!isHash(stored) || !sodiumReady())
        return false;
    // The salt and cost limits are read from the stored string, so hashes made under other limits
    // still verify.
    const QByteArray h = stored.toLatin1();
    const QByteArray pw = plain.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), static_cast<unsigned long long>(pw.size()))
        == 0;
}

} // namespace PasswordHash
