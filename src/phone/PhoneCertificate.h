#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

class QHostAddress;

// The workstation's TLS identity for the phones: a self-signed certificate over an EC P-256 key,
// made once per installation and kept in a folder of the operator's data (the key readable by
// its owner only). A phone cannot know this certificate in advance, so the person compares its
// fingerprint, shown beside the QR code, with the one the phone's browser shows; for that to mean
// anything the certificate must stay the same from one count to the next.
struct PhoneIdentity
{
    QSslCertificate certificate;
    QSslKey key;
};

namespace PhoneCertificate {

// Reads the identity from folder (cert.pem, key.pem), or makes it when there is none or the
// files cannot be read as a pair. The certificate names the addresses given (and 127.0.0.1) as
// its subject's alternative names. False with the reason; nothing half-written is left behind.
bool LoadOrCreate(
    const QString& folder, const QList<QHostAddress>& addresses, PhoneIdentity* identity, QString* why);

// The certificate's SHA-256 digest as a person reads it aloud: 16 groups of 4 hex digits in four
// lines ("3F2A 9C01 …").
QString FingerprintText(const QSslCertificate& certificate);

} // namespace PhoneCertificate
