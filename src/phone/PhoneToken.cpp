/*
 * Makes, compares and wipes tokens with libsodium, so that secret bytes don't linger in the
 * buffers handled here.
 */
#include "PhoneToken.h"

#include <sodium.h>

namespace PhoneToken {

QByteArray Make()
{
    // sodium_init() returns 1 when already initialised, so only a negative result is a failure.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        return {};
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    // The encoded length counts the closing NUL: 32 bytes need 44, and the truncate below leaves
    // 43.
    QByteArray text(
        int(sodium_base64_ENCODED_LEN(sizeof raw, sodium_base64_VARIANT_URLSAFE_NO_PADDING)), '\0');
    sodium_bin2base64(
        text.data(), size_t(text.size()), raw, sizeof raw, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    sodium_memzero(raw, sizeof raw);
    text.truncate(int(qstrlen(text.constData())));
    return text;
}

bool Same(const QByteArray& a, const QByteArray& b)
{
    // The length of a token is no secret (every token has the same); its bytes are.
    if (a.isEmpty() || a.size() != b.size())
        return false;
    return sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

void Wipe(QByteArray* token)
{
    if (!token->isEmpty())
        sodium_memzero(token->data(), size_t(token->size()));
    token->clear();
}

} // namespace PhoneToken
