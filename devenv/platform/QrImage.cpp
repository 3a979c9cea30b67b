#include "devenv/platform/QrImage.h"

#include "support/QrCodeImage.h"

#include <QBuffer>
#include <QImage>

#include <stdexcept>

namespace {

// Eight pixels per module: large enough for a phone's camera to read off a screen.
constexpr int modulePixels = 8;

} // namespace

QString QrImage::pngDataUri(const QString &text)
{
    const QImage image = QrCodeImage::render(text.toUtf8(), modulePixels);
    if (image.isNull())
        throw std::runtime_error("QR encoding failed");

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw std::runtime_error("PNG encoding failed");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}
