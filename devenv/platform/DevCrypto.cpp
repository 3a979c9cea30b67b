#include "devenv/platform/DevCrypto.h"

#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace {

// scrypt with 16 MiB of memory: slow enough to make guessing expensive, fast enough for tests.
constexpr quint64 scryptN = 16384;
constexpr quint64 scryptR = 8;
constexpr quint64 scryptP = 1;
constexpr int digestLength = 32;

QByteArray scrypt(const QByteArray &password, const QByteArray &salt, quint64 n, quint64 r, quint64 p)
{
    QByteArray out(digestLength, Qt::Uninitialized);
    const quint64 maxMemory = 64ull * 1024 * 1024;
    if (EVP_PBE_scrypt(password.constData(), size_t(password.size()),
                       reinterpret_cast<const unsigned char *>(salt.constData()), size_t(salt.size()), n, r, p,
                       maxMemory, reinterpret_cast<unsigned char *>(out.data()), size_t(out.size())) != 1) {
        throw std::runtime_error("scrypt failed");
    }
    return out;
}

} // namespace

QByteArray DevCrypto::randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw std::runtime_error("no random bytes");
    return bytes;
}

QString DevCrypto::randomToken(int byteCount)
{
    return QString::fromLatin1(
        randomBytes(byteCount).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray DevCrypto::sha256(QByteArrayView data)
{
    QByteArray out(digestLength, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_Digest(data.data(), size_t(data.size()), reinterpret_cast<unsigned char *>(out.data()), &length,
                   EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("sha256 failed");
    }
    return out;
}

QByteArray DevCrypto::hmacSha1(QByteArrayView key, QByteArrayView message)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha1(), key.data(), int(key.size()), reinterpret_cast<const unsigned char *>(message.data()),
              size_t(message.size()), out, &length)) {
        throw std::runtime_error("hmac failed");
    }
    return QByteArray(reinterpret_cast<const char *>(out), int(length));
}

bool DevCrypto::equalConstantTime(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

QString DevCrypto::hashPassword(const QString &password)
{
    const QByteArray salt = randomBytes(16);
    const QByteArray digest = scrypt(password.toUtf8(), salt, scryptN, scryptR, scryptP);
    return QStringLiteral("scrypt$%1$%2$%3$%4$%5")
        .arg(scryptN)
        .arg(scryptR)
        .arg(scryptP)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(digest.toBase64()));
}

bool DevCrypto::verifyPassword(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 6 || parts[0] != u"scrypt")
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[4].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[5].toLatin1());
    const QByteArray actual =
        scrypt(password.toUtf8(), salt, parts[1].toULongLong(), parts[2].toULongLong(), parts[3].toULongLong());
    return equalConstantTime(actual, expected);
}
