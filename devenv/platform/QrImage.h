#pragma once

#include <QString>

// The enrollment QR code as a PNG data URI, the form the launcher shows beside the secret.
class QrImage
{
public:
    static QString pngDataUri(const QString &text);
};
