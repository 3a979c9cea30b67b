#include "ui/PngImage.h"

#include <QFile>

#include <png.h>

namespace PngImage {

QImage read(const QString &path)
{
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, QFile::encodeName(path).constData()))
        return {};
    // Qt's 32-bit ARGB in memory order on a little-endian processor: blue, green, red, alpha; not premultiplied,
    // as Qt reads a PNG with an alpha channel.
    png.format = PNG_FORMAT_BGRA;
    QImage image(int(png.width), int(png.height), QImage::Format_ARGB32);
    if (image.isNull() || !png_image_finish_read(&png, nullptr, image.bits(), image.bytesPerLine(), nullptr)) {
        png_image_free(&png);
        return {};
    }
    return image;
}

} // namespace PngImage
