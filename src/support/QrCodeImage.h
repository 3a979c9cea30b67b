#pragma once

#include <QByteArray>
#include <QImage>

// QR codes drawn from libqrencode's modules; the only place that sees its header.
namespace QrCodeImage {

// The QR code of data (taken as bytes) at error-correction level M, each module drawn as a square of
// modulePixels × modulePixels black or white pixels, surrounded by the four-module white quiet zone that
// scanners need. A null image when the data does not fit into a QR code.
QImage render(const QByteArray &data, int modulePixels);

} // namespace QrCodeImage
