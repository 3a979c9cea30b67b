#include "QrImage.h"

#include <QBuffer>
#include <QImage>

#include <qrencode.h>

#include <memory>
#include <stdexcept>

QString QrImage::pngDataUri(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code)
        throw std::runtime_error("QR encoding failed");

    // Eight pixels per module and the four-module quiet zone that scanners expect.
    const int scale = 8;
    const int margin = 4;
    const int side = (code->width + 2 * margin) * scale;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            if (!(code->data[y * code->width + x] & 1))
                continue;
            for (int dy = 0; dy < scale; ++dy) {
                uchar *line = image.scanLine((y + margin) * scale + dy);
                std::fill_n(line + (x + margin) * scale, scale, uchar(0));
            }
        }
    }

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw std::runtime_error("PNG encoding failed");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}
