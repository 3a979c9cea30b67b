#pragma once

#include <QImage>
#include <QString>

namespace PngImage {

// The PNG file at path decoded by libpng, which Qt's own reader uses too; a null image when it cannot be read.
// Qt's image reader first reads the descriptions of every image-format plugin installed, even for a format it
// decodes itself: a few milliseconds of the window's first appearance for its one picture.
QImage read(const QString &path);

} // namespace PngImage
