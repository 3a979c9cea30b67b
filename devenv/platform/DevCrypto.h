#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The platform's cryptographic primitives, all from OpenSSL's libcrypto.
class DevCrypto
{
public:
    static QByteArray randomBytes(int count);
    // A random token fit for a cookie or header value (URL-safe base64 without padding).
    static QString randomToken(int byteCount = 32);
    static QByteArray sha256(QByteArrayView data);
    static QByteArray hmacSha1(QByteArrayView key, QByteArrayView message);
    static bool equalConstantTime(QByteArrayView a, QByteArrayView b);

    // Salted scrypt digest in the self-describing form "scrypt$N$r$p$salt$digest".
    static QString hashPassword(const QString &password);
    static bool verifyPassword(const QString &password, const QString &stored);
};
