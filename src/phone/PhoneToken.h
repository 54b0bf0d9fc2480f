#pragma once

#include <QByteArray>

// The secrets a phone holds: the one-time pairing token in the QR code and the session token
// each paired phone sends with every request. Random from libsodium, as base64url text.
namespace PhoneToken {

// A new token of 32 random bytes (43 characters); empty when libsodium cannot start.
QByteArray Make();
// Whether two tokens are the same, in time that does not depend on where they differ.
bool Same(const QByteArray& a, const QByteArray& b);
// Overwrites a token in memory before it is dropped.
void Wipe(QByteArray* token);

} // namespace PhoneToken
