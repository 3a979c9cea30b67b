#pragma once

#include <QImage>

// The modules of a QR code read back from its picture, as the platform sends it: any number of pixels per module,
// any margin. Knowing the modules, the window can draw each one as a whole number of screen pixels, which a
// scanner needs and a smooth or fractional scaling of the picture does not give.
namespace QrModules {

// Quiet zone around the code that scanners expect, in modules.
constexpr int quietZone = 4;

// The code at one pixel per module, black on white, with a white border of exactly quietZone modules. A null image
// when the picture is not a square grid of equal square modules (a scaled or smoothed picture, or no QR code).
QImage read(const QImage &picture);

} // namespace QrModules
