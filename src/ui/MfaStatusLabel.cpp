/*
 * Paints a small shield beside a label's text, with a check mark inside it when the status is on.
 * The constructor reserves a left margin for the shield, setStatus() stores what the painting
 * depends on, and paintEvent() draws the shield before QLabel draws the text.
 */
#include "ui/MfaStatusLabel.h"

#include "ui/LauncherControls.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal iconSize = 12;
constexpr int iconGap = 4;

// The outline in a 12 × 12 box: a flat top with rounded shoulders narrowing to a point at the bottom.
QPainterPath shieldPath()
{
    QPainterPath path;
    path.moveTo(6, 0.9);
    path.cubicTo(7.6, 1.9, 9.3, 2.3, 10.6, 2.3);
    path.lineTo(10.6, 5.6);
    path.cubicTo(10.6, 8.4, 8.6, 10.3, 6, 11.3);
    path.cubicTo(3.4, 10.3, 1.4, 8.4, 1.4, 5.6);
    path.lineTo(1.4, 2.3);
    path.cubicTo(2.7, 2.3, 4.4, 1.9, 6, 0.9);
    path.closeSubpath();
    return path;
}

QPainterPath checkPath()
{
    QPainterPath path;
    path.moveTo(3.9, 6.1);
    path.lineTo(5.4, 7.6);
    path.lineTo(8.2, 4.5);
    return path;
}

} // namespace

MfaStatusLabel::MfaStatusLabel(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("mfa-status"));
    setFont(LauncherTypography::font(TextStyle::caption2));
    // The margin is 12 + 4 = 16, which keeps QLabel's text clear of the shield and the gap after
    // it.
    setContentsMargins(int(iconSize) + iconGap, 0, 0, 0);
    setMinimumHeight(int(iconSize));
}

void MfaStatusLabel::setStatus(bool on, const QString &text, const QColor &colour)
{
    LauncherControls::setText(this, text);
    LauncherControls::setColour(this, colour);
    if (on == m_on && colour == m_colour)
        return;
    m_on = on;
    m_colour = colour;
    // QLabel knows nothing of m_on, so a change of the check mark alone needs this repaint
    // request.
    update();
}

void MfaStatusLabel::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Centres the 12-high box: a label 20 high moves it down by 4. The outline runs from 0.9
        // to 11.3, and half of the 1.2 pen on either side still keeps it within the box, at 0.3 to
        // 11.9.
        painter.translate(0, (height() - iconSize) / 2);
        painter.setPen(QPen(m_colour, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shieldPath());
        if (m_on)
            painter.drawPath(checkPath());
    }
    // The painter above has ended with its block, because QLabel opens its own and a widget takes
    // only one active painter at a time.
    QLabel::paintEvent(event);
}
