#include "ui/QrCodeView.h"

#include "ui/QrModules.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal qrCornerRadius = 8;
// Two points a module at least: a code of one screen pixel a module is more than a phone's camera or a screenshot
// reader can be trusted with. A code with many modules makes the frame larger than it is asked to be.
constexpr int leastModulePoints = 2;

// The frame's width in device pixels, whole ones only.
int framePixels(int width, qreal devicePixelRatio)
{
    return int(std::floor(width * devicePixelRatio + 1e-6));
}

} // namespace

QrCodeView::QrCodeView(const QImage &picture, const QSize &frame, QWidget *parent)
    : QWidget(parent), m_picture(picture), m_modules(QrModules::read(picture))
{
    const int least = m_modules.width() * leastModulePoints;
    setFixedSize(frame.expandedTo(QSize(least, least)));
}

int QrCodeView::modulePixels(qreal devicePixelRatio) const
{
    if (m_modules.isNull())
        return 0;
    return framePixels(width(), devicePixelRatio) / m_modules.width();
}

void QrCodeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), qrCornerRadius, qrCornerRadius);
    painter.setClipPath(clip);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);

    // The painter's device, not the widget, knows the scale: a grab or a render may draw at another one.
    const qreal ratio = painter.device()->devicePixelRatioF();
    const int scale = modulePixels(ratio);
    if (scale < 1) {
        const QSizeF fitted = QSizeF(m_picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted),
                          m_picture);
        return;
    }
    // Modules are placed in screen pixels: the widget's own origin may fall between two of them at a fractional
    // scale, so the code's corner is put on the nearest whole pixel.
    const QTransform toScreen = painter.deviceTransform();
    const QTransform fromScreen = toScreen.inverted();
    const int inset = (framePixels(width(), ratio) - m_modules.width() * scale) / 2;
    const QPointF origin = toScreen.map(QPointF(0, 0));
    const int left = int(std::lround(origin.x())) + inset;
    const int top = int(std::lround(origin.y())) + inset;
    for (int row = 0; row < m_modules.height(); ++row) {
        const uchar *line = m_modules.constScanLine(row);
        for (int column = 0; column < m_modules.width(); ++column) {
            if (line[column] != 0)
                continue;
            const QRectF module(left + column * scale, top + row * scale, scale, scale);
            painter.fillRect(fromScreen.mapRect(module), Qt::black);
        }
    }
}
