#include "support/QrCodeImage.h"

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace QrCodeImage {
namespace {

constexpr int quietZoneModules = 4;

} // namespace

QImage render(const QByteArray &data, int modulePixels)
{
    // QRcode_encodeData takes the bytes as they are (8-bit mode), with no text-mode guessing.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char *>(data.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || modulePixels <= 0)
        return {};

    const int modules = code->width;
    const int side = (modules + 2 * quietZoneModules) * modulePixels;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // Bit 0 of each module byte is its colour; the other bits describe what the module is for.
            if (!(code->data[y * modules + x] & 1))
                continue;
            const int left = (x + quietZoneModules) * modulePixels;
            const int top = (y + quietZoneModules) * modulePixels;
            for (int row = top; row < top + modulePixels; ++row)
                std::fill_n(image.scanLine(row) + left, modulePixels, uchar(0));
        }
    }
    return image;
}

} // namespace QrCodeImage
