#pragma once

#include <QString>

// Operator passwords: argon2id hashes (libsodium crypto_pwhash_str), never reversible.
namespace PasswordHash {

// The stored form of a password, empty text included. Returns empty text only when hashing
// failed (out of memory).
QString hash(const QString& plain);

// True when plain is the password of the stored value. An empty or NULL stored value is the
// empty password. Comparison is exact: letter case and blanks count.
bool verify(const QString& stored, const QString& plain);

// True when the stored value is a hash this program writes (as opposed to empty).
bool isHash(const QString& stored);

} // namespace PasswordHash
