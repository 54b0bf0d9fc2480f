/*
 * Keeps a self-signed certificate and its key in a folder and loads them as one identity.
 * LoadOrCreate first tries readPair; when that fails it has make build a new pair as PEM text,
 * stores both texts with writeFile and reads them back through readPair, the one place that fills
 * the identity. A pair from disk therefore passes the same checks whether it is old or was written
 * a moment ago. FingerprintText formats the digest of the result for people to compare.
 */
#include "PhoneCertificate.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSaveFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

#include <sys/stat.h>

namespace PhoneCertificate {

namespace {

// Turns an OpenSSL free function into a deleter type without state, so the pointers below release
// their object on each early return.
template <typename T, void (*Free)(T*)> struct Deleter
{
    void operator()(T* p) const { Free(p); }
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

QByteArray bioBytes(BIO* bio)
{
    // data points into memory the BIO owns, so the bytes are copied out before the BIO is freed.
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(size));
}

bool addExtension(X509* cert, int nid, const QByteArray& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate stands as both issuer and subject, because it signs itself. X509_add_ext
    // stores a copy, so ext is still freed here.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    ExtPtr ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.constData()));
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

// A new key and certificate as PEM texts; false when OpenSSL refuses a step.
bool make(const QList<QHostAddress>& addresses, QByteArray* certPem, QByteArray* keyPem)
{
    PKeyPtr key(EVP_EC_gen("P-256"));
    if (!key)
        return false;
    X509Ptr cert(X509_new());
    // The version is counted from zero: 2 means X.509 v3, the one that has extensions.
    if (!cert || X509_set_version(cert.get(), 2) != 1)
        return false;
    // A random serial: two installations never issue the same one.
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1)
        return false;
    // Clears the top bit, so the serial fits 16 bytes as a positive ASN.1 integer: a first byte of
    // C3 becomes 43.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    if (!bn)
        return false;
    // Written into the certificate's own serial field, so asnSerial belongs to cert and must not
    // be freed here.
    ASN1_INTEGER* asnSerial = BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    if (!asnSerial)
        return false;
    // Valid from a day back (a phone whose clock is behind) for ten years: the fingerprint
    // people compare should not change under them.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24L * 3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(
        name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Quorvex"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
        reinterpret_cast<const unsigned char*>("Quorvex phone counting"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    X509_set_pubkey(cert.get(), key.get());
    // Only IPv4 addresses are added, each once: one IPv4 address given twice and one IPv6 address
    // leave two entries, the loopback and that address.
    QStringList alt = {QStringLiteral("IP:127.0.0.1")};
    for (const QHostAddress& a : addresses) {
        const QString entry = QStringLiteral("IP:") + a.toString();
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !alt.contains(entry))
            alt << entry;
    }
    if (!addExtension(cert.get(), NID_subject_alt_name, alt.join(QLatin1Char(',')).toLatin1())
        || !addExtension(cert.get(), NID_basic_constraints, "critical,CA:FALSE")
        || !addExtension(cert.get(), NID_key_usage, "critical,digitalSignature")
        || !addExtension(cert.get(), NID_ext_key_usage, "serverAuth"))
        return false;
    // Signed last, since the signature covers the fields and extensions set above. X509_sign
    // returns the signature's size, so zero or less is the failure.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0)
        return false;
    BioPtr certBio(BIO_new(BIO_s_mem()));
    BioPtr keyBio(BIO_new(BIO_s_mem()));
    if (!certBio || !keyBio || PEM_write_bio_X509(certBio.get(), cert.get()) != 1
        || PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return false;
    *certPem = bioBytes(certBio.get());
    *keyPem = bioBytes(keyBio.get());
    return true;
}

bool readPair(const QString& folder, PhoneIdentity* identity)
{
    QFile c(folder + QStringLiteral("/cert.pem"));
    QFile k(folder + QStringLiteral("/key.pem"));
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly))
        return false;
    const QByteArray certPem = c.readAll();
    QByteArray keyPem = k.readAll();
    // The pair belongs together (the certificate's public key is the key's) and still holds.
    BioPtr certBio(BIO_new_mem_buf(certPem.constData(), int(certPem.size())));
    BioPtr keyBio(BIO_new_mem_buf(keyPem.constData(), int(keyPem.size())));
    X509Ptr cert(certBio ? PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr) : nullptr);
    PKeyPtr pkey(keyBio ? PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr) : nullptr);
    const bool sound = cert && pkey && X509_check_private_key(cert.get(), pkey.get()) == 1
        && X509_cmp_current_time(X509_get0_notAfter(cert.get())) > 0;
    // Sound means that both texts parse, the key fits the certificate and its end date is still
    // ahead; an expired pair counts as none and LoadOrCreate replaces it.
    const QSslKey key = sound ? QSslKey(keyPem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey) : QSslKey();
    // keyBio reads keyPem in place without a copy, so the wipe has to come after the key has been
    // parsed and the QSslKey built.
    OPENSSL_cleanse(keyPem.data(), size_t(keyPem.size()));
    const QList<QSslCertificate> certs = QSslCertificate::fromData(certPem, QSsl::Pem);
    if (!sound || certs.isEmpty() || key.isNull())
        return false;
    identity->certificate = certs.first();
    identity->key = key;
    return true;
}

// Writes a file whole or not at all; the key is made readable by its owner before any byte of
// it is written.
bool writeFile(const QString& path, const QByteArray& data, bool secret)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (secret && !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    // A short write returns without commit, and QSaveFile then leaves a file already at path as it
    // was.
    if (f.write(data) != data.size())
        return false;
    return f.commit();
}

} // namespace

// The addresses matter only when a new pair is made; a pair that readPair accepts is returned as
// it is.
bool LoadOrCreate(
    const QString& folder, const QList<QHostAddress>& addresses, PhoneIdentity* identity, QString* why)
{
    if (readPair(folder, identity))
        return true;
    if (!QDir().mkpath(folder)) {
        *why = QStringLiteral("无法建立证书文件夹：%1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QByteArray certPem;
    QByteArray keyPem;
    if (!make(addresses, &certPem, &keyPem)) {
        *why = QStringLiteral("无法生成手机盘点所用的证书。");
        return false;
    }
    // The key first: a certificate without its key is read as no pair and made again.
    if (!writeFile(folder + QStringLiteral("/key.pem"), keyPem, true)
        || !writeFile(folder + QStringLiteral("/cert.pem"), certPem, false)) {
        *why = QStringLiteral("无法保存证书文件：%1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    OPENSSL_cleanse(keyPem.data(), size_t(keyPem.size()));
    if (!readPair(folder, identity)) {
        *why = QStringLiteral("证书文件保存后无法读出：%1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    return true;
}

QString FingerprintText(const QSslCertificate& certificate)
{
    const QByteArray hex = certificate.digest(QCryptographicHash::Sha256).toHex().toUpper();
    QStringList groups;
    // The digest's 64 hex digits give 16 groups, and the second loop joins groups 0 to 3, 4 to 7
    // and so on into four lines.
    for (int i = 0; i + 4 <= hex.size(); i += 4)
        groups << QString::fromLatin1(hex.mid(i, 4));
    QStringList lines;
    for (int i = 0; i < groups.size(); i += 4)
        lines << groups.mid(i, 4).join(QLatin1Char(' '));
    return lines.join(QLatin1Char('\n'));
}

} // namespace PhoneCertificate
