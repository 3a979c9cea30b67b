#include "devenv/platform/Totp.h"

#include "devenv/platform/DevCrypto.h"

#include <QUrl>

QByteArray Totp::newSecret()
{
    return DevCrypto::randomBytes(20);
}

QString Totp::base32(const QByteArray &secret)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QString out;
    quint32 buffer = 0;
    int bits = 0;
    for (const char byte : secret) {
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5) {
            out += QLatin1Char(alphabet[(buffer >> (bits - 5)) & 31]);
            bits -= 5;
        }
    }
    if (bits > 0)
        out += QLatin1Char(alphabet[(buffer << (5 - bits)) & 31]);
    return out;
}

QString Totp::code(const QByteArray &secret, qint64 step)
{
    QByteArray counter(8, '\0');
    for (int i = 7; i >= 0; --i) {
        counter[i] = char(step & 0xff);
        step >>= 8;
    }
    const QByteArray mac = DevCrypto::hmacSha1(secret, counter);
    const int offset = mac[mac.size() - 1] & 0x0f;
    const quint32 binary = (quint32(quint8(mac[offset]) & 0x7f) << 24) | (quint32(quint8(mac[offset + 1])) << 16) |
                           (quint32(quint8(mac[offset + 2])) << 8) | quint32(quint8(mac[offset + 3]));
    return QStringLiteral("%1").arg(binary % 1000000, 6, 10, QLatin1Char('0'));
}

bool Totp::verify(const QByteArray &secret, const QString &code, qint64 unixSeconds)
{
    const QString trimmed = code.trimmed();
    if (secret.isEmpty() || trimmed.size() != 6)
        return false;
    const qint64 step = unixSeconds / stepSeconds;
    bool matched = false;
    for (qint64 candidate = step - 1; candidate <= step + 1; ++candidate)
        matched |= DevCrypto::equalConstantTime(Totp::code(secret, candidate).toLatin1(), trimmed.toLatin1());
    return matched;
}

QString Totp::provisioningUri(const QByteArray &secret, const QString &accountName)
{
    const QString label = QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("Morvane:") + accountName, ":"));
    return QStringLiteral("otpauth://totp/%1?secret=%2&issuer=Morvane&algorithm=SHA1&digits=6&period=30")
        .arg(label, base32(secret));
}
