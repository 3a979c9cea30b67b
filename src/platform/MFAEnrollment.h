#pragma once

#include <QByteArray>
#include <QString>

// A started two-step enrollment: the secret to show beside the QR code and the QR code's encoded image
// (PNG bytes from the server, already checked to decode as an image).
struct MFAEnrollment
{
    QString secret;
    QByteArray qr;
};
