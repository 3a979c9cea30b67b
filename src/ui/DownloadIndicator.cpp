#include "ui/DownloadIndicator.h"

#include "ui/BusyIndicator.h"
#include "ui/LauncherColors.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal lineWidth = 2.2;

} // namespace

DownloadIndicator::DownloadIndicator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("launcher-download-indicator"));
    // The size of the indeterminate indicator it replaces, so the status text stays where it was.
    setFixedSize(BusyIndicator::side, BusyIndicator::side);
}

void DownloadIndicator::setProgress(qint64 done, qint64 total)
{
    const double fraction = total > 0 ? std::clamp(double(done) / double(total), 0.0, 1.0) : 0.0;
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    update();
}

void DownloadIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = lineWidth / 2 + 1;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(LauncherColors::separator, lineWidth));
    painter.drawEllipse(ring);
    // Qt's angles are in sixteenths of a degree, counter-clockwise from three o'clock.
    painter.setPen(QPen(LauncherColors::gold, lineWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, 90 * 16, -int(std::lround(m_fraction * 360 * 16)));
}
