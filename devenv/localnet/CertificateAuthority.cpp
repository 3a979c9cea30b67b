#include "devenv/localnet/CertificateAuthority.h"

#include "support/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

void check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(std::string("certificate authority: ") + what);
}

Key newKey()
{
    Key key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    check(key != nullptr, "key generation failed");
    return key;
}

QByteArray keyPem(EVP_PKEY *key)
{
    Bio bio(BIO_new(BIO_s_mem()), &BIO_free);
    check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "key export");
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(length));
}

QByteArray certificatePem(X509 *certificate)
{
    Bio bio(BIO_new(BIO_s_mem()), &BIO_free);
    check(PEM_write_bio_X509(bio.get(), certificate) == 1, "certificate export");
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(length));
}

Key readKey(const QByteArray &pem)
{
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), &BIO_free);
    Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    check(key != nullptr, "unreadable CA key");
    return key;
}

Certificate readCertificate(const QByteArray &pem)
{
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), &BIO_free);
    Certificate certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr), &X509_free);
    check(certificate != nullptr, "unreadable CA certificate");
    return certificate;
}

void addExtension(X509 *certificate, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr, "extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// Valid from an hour ago (slack for clocks that run a little behind) for validDays; an expired one ended a day ago.
Certificate newCertificate(EVP_PKEY *key, const char *commonName, long validDays, bool expired = false)
{
    Certificate certificate(X509_new(), &X509_free);
    X509_set_version(certificate.get(), 2);
    unsigned char serial[16];
    check(RAND_bytes(serial, sizeof serial) == 1, "serial");
    serial[0] &= 0x7f;
    BIGNUM *number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
    BN_free(number);
    constexpr long day = 24 * 3600;
    const long notBefore = expired ? -(validDays + 1) * day : -3600;
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), notBefore);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), expired ? -day : validDays * day);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME *name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Morvane Development"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName), -1, -1,
                               0);
    return certificate;
}

void writeFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    QSaveFile file(path);
    check(file.open(QIODevice::WriteOnly), "cannot write a certificate file");
    file.setPermissions(permissions);
    file.write(bytes);
    check(file.commit(), "cannot write a certificate file");
}

} // namespace

CertificateAuthority CertificateAuthority::loadOrCreate(const QString &directory)
{
    check(QDir().mkpath(directory), "cannot create the CA folder");
    const QByteArray lockPath = QFile::encodeName(directory + QStringLiteral("/ca.lock"));
    // Released on every way out, a failure included.
    UniqueFd lock(::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    check(lock.isValid() && ::flock(lock.get(), LOCK_EX) == 0, "cannot lock the CA folder");

    CertificateAuthority authority;
    authority.m_certificatePath = directory + QStringLiteral("/ca.pem");
    const QString keyPath = directory + QStringLiteral("/ca-key.pem");
    QFile certificateFile(authority.m_certificatePath);
    QFile keyFile(keyPath);
    if (certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly)) {
        authority.m_certificatePem = certificateFile.readAll();
        authority.m_keyPem = keyFile.readAll();
    } else {
        Key key = newKey();
        Certificate certificate = newCertificate(key.get(), "Morvane Development CA", 3650);
        X509_set_issuer_name(certificate.get(), X509_get_subject_name(certificate.get()));
        addExtension(certificate.get(), certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate.get(), certificate.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(certificate.get(), certificate.get(), NID_subject_key_identifier, "hash");
        check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "signing");
        authority.m_keyPem = keyPem(key.get());
        authority.m_certificatePem = certificatePem(certificate.get());
        writeFile(keyPath, authority.m_keyPem, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        writeFile(authority.m_certificatePath, authority.m_certificatePem,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    lock.reset();
    // Fail now rather than at the first TLS handshake when the files were damaged.
    readKey(authority.m_keyPem);
    readCertificate(authority.m_certificatePem);
    return authority;
}

void CertificateAuthority::issueServerCertificate(const QStringList &hosts, const QString &certificatePath,
                                                  const QString &keyPath, Validity validity) const
{
    check(!hosts.isEmpty(), "no host names");
    const Key caKey = readKey(m_keyPem);
    const Certificate caCertificate = readCertificate(m_certificatePem);
    Key key = newKey();
    const QByteArray commonName = hosts.first().toLatin1();
    Certificate certificate = newCertificate(key.get(), commonName.constData(), 365, validity == Validity::Expired);
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(caCertificate.get()));
    QStringList names;
    for (const QString &host : hosts)
        names << QStringLiteral("DNS:") + host;
    addExtension(certificate.get(), caCertificate.get(), NID_subject_alt_name, names.join(u',').toLatin1().constData());
    addExtension(certificate.get(), caCertificate.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate.get(), caCertificate.get(), NID_key_usage, "critical,digitalSignature");
    addExtension(certificate.get(), caCertificate.get(), NID_ext_key_usage, "serverAuth");
    addExtension(certificate.get(), caCertificate.get(), NID_subject_key_identifier, "hash");
    addExtension(certificate.get(), caCertificate.get(), NID_authority_key_identifier, "keyid:always");
    check(X509_sign(certificate.get(), caKey.get(), EVP_sha256()) > 0, "signing");
    writeFile(keyPath, keyPem(key.get()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    writeFile(certificatePath, certificatePem(certificate.get()),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}
