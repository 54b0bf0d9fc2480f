#include "PassScramble.h"

#include <QByteArray>

namespace {

// Stored form: the marker, then the UTF-8 bytes, each mixed with a value that depends on its
// position, written as upper-case hexadecimal.
const QLatin1String kMarker("QX1:");

unsigned char mask(int i)
{
    return static_cast<unsigned char>((i * 73 + 41) ^ 0x5A);
}

} // namespace

QString SavePass(const QString& plain)
{
    if (plain.isEmpty())
        return {};
    QByteArray bytes = plain.toUtf8();
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ mask(i));
    return kMarker + QString::fromLatin1(bytes.toHex().toUpper());
}

QString GetPass(const QString& stored)
{
    if (stored.isEmpty())
        return {};
    if (!stored.startsWith(kMarker))
        return stored;
    const QString hex = stored.mid(kMarker.size());
    QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    if (bytes.size() * 2 != hex.size())
        return stored;
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ mask(i));
    return QString::fromUtf8(bytes);
}
