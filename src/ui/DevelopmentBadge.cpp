#include "ui/DevelopmentBadge.h"

#include "ui/LauncherColors.h"
#include "ui/LauncherControls.h"

#include <QPainter>

DevelopmentBadge::DevelopmentBadge(const QColor &gold, QWidget *parent)
    : QLabel(QStringLiteral("DEV"), parent), m_gold(gold)
{
    setObjectName(QStringLiteral("development-badge"));
    setFont(LauncherTypography::monospaced(10, QFont::Bold));
    LauncherControls::setColour(this, gold);
    setContentsMargins(7, 4, 7, 4);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DevelopmentBadge::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = m_gold;
        fill.setAlphaF(LauncherColors::badgeFillOpacity);
        painter.setBrush(fill);
        const qreal radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    QLabel::paintEvent(event);
}
