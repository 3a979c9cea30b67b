/*
 * Paints an image at the largest size that fits a fixed frame; imageRect() works out the place and
 * paintEvent() draws there.
 */
#include "ui/FittedImage.h"

#include <QPainter>

FittedImage::FittedImage(const QImage &image, const QSize &frame, QWidget *parent) : QWidget(parent), m_image(image)
{
    setFixedSize(frame);
}

QRectF FittedImage::imageRect() const
{
    if (m_image.isNull())
        return {};
    // A 200 x 100 image in a 110 x 110 frame becomes 110 x 55, with 27.5 left above and below.
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return {(width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(), fitted.height()};
}

void FittedImage::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRect(), m_image);
}
