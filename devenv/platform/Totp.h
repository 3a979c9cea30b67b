#pragma once

#include <QByteArray>
#include <QString>

// Time-based one-time passwords as authenticator apps make them: HMAC-SHA-1, six digits, 30-second steps.
class Totp
{
public:
    static QByteArray newSecret();
    static QString base32(const QByteArray &secret);
    static QString code(const QByteArray &secret, qint64 step);
    // Accepts the code of the current step and of one step either side, for clocks that drift a little.
    static bool verify(const QByteArray &secret, const QString &code, qint64 unixSeconds);
    static QString provisioningUri(const QByteArray &secret, const QString &accountName);

    static constexpr qint64 stepSeconds = 30;
};
