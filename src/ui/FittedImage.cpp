#include "ui/FittedImage.h"

#include <QPainter>
#include <QPainterPath>

FittedImage::FittedImage(const QImage &image, const QSize &frame, Scaling scaling, QWidget *parent)
    : QWidget(parent), m_image(image), m_scaling(scaling)
{
    setFixedSize(frame);
}

void FittedImage::setBacking(const QColor &colour, qreal cornerRadius)
{
    m_backing = colour;
    m_cornerRadius = cornerRadius;
    update();
}

QRectF FittedImage::imageRect() const
{
    if (m_image.isNull())
        return {};
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return {(width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(), fitted.height()};
}

void FittedImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        painter.setClipPath(clip);
    }
    if (m_backing.alpha() > 0)
        painter.fillRect(rect(), m_backing);
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_scaling == Scaling::smooth);
    painter.drawImage(imageRect(), m_image);
}
