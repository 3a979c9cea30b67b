/*
 * Draws a ring of twelve fading spokes whose brightest one moves a step with each timer tick; the
 * show and hide events start and stop the timer.
 */
#include "ui/BusyIndicator.h"

#include "ui/LauncherColors.h"

#include <QPainter>

namespace {

constexpr int spokes = 12;
// Twelve steps of 80 ms make a full turn in 960 ms.
constexpr int stepMilliseconds = 80;

} // namespace

BusyIndicator::BusyIndicator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("launcher-activity"));
    setFixedSize(side, side);
    m_timer.setInterval(stepMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % spokes;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    // With side 16, outer is 7; the pixel left over keeps the round pen caps inside the widget.
    const qreal outer = side / 2.0 - 1;
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // The newest spoke is brightest; the trail fades behind it.
        const int age = (m_step - spoke + spokes) % spokes;
        QColor colour = LauncherColors::label;
        // Age 0 gives opacity 1.0 and age 11, the oldest, 1 - 0.75 = 0.25, so no spoke vanishes.
        colour.setAlphaF(float(1.0 - 0.75 * age / (spokes - 1)));
        painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.save();
        painter.rotate(360.0 * spoke / spokes);
        painter.drawLine(QPointF(0, -outer * 0.5), QPointF(0, -outer));
        painter.restore();
    }
}

void BusyIndicator::showEvent(QShowEvent *)
{
    m_timer.start();
}

void BusyIndicator::hideEvent(QHideEvent *)
{
    m_timer.stop();
}
