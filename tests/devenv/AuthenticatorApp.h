/*
 * Computes the six-digit code for the current moment: code() counts the 30-second steps since the
 * epoch, keys a MAC over that count with the bytes from base32Decode(), and reduces the MAC to
 * decimal digits.
 */
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QString>

// What an authenticator app shows for a two-step secret: HMAC-SHA-1 over 30-second steps, six digits.
namespace AuthenticatorApp {

inline QByteArray base32Decode(const QString &text)
{
    static const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QByteArray bytes;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : text) {
        const qsizetype value = alphabet.indexOf(char(c.toUpper().toLatin1()));
        if (value < 0)
            continue;
        // Eight characters carry 40 bits, so they give five bytes. Bits already written out stay
        // in the buffer and are masked off below.
        buffer = (buffer << 5) | quint32(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            bytes.append(char((buffer >> bits) & 0xff));
        }
    }
    return bytes;
}

inline QString code(const QString &secret)
{
    qint64 step = QDateTime::currentSecsSinceEpoch() / 30;
    QByteArray counter(8, '\0');
    // The counter goes in with its most significant byte first.
    for (int i = 7; i >= 0; --i, step >>= 8)
        counter[i] = char(step & 0xff);
    const QByteArray mac = QMessageAuthenticationCode::hash(counter, base32Decode(secret), QCryptographicHash::Sha1);
    // The offset is 0 to 15, so the four bytes read end at index 18 at most, inside the 20-byte
    // MAC.
    const int offset = mac[19] & 0x0f;
    const quint32 value = (quint32(uchar(mac[offset]) & 0x7f) << 24) | (quint32(uchar(mac[offset + 1])) << 16) |
                          (quint32(uchar(mac[offset + 2])) << 8) | quint32(uchar(mac[offset + 3]));
    return QStringLiteral("%1").arg(value % 1000000, 6, 10, QLatin1Char('0'));
}

} // namespace AuthenticatorApp
