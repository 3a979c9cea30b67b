/*
 * Draws a button as plain coloured text and opens its address when clicked. The pointer handlers
 * just ask for a repaint; paintEvent() works out the underline and the opacity from the button's
 * state at that moment.
 */
#include "ui/FooterLink.h"

#include "ui/LauncherColors.h"
#include "ui/LauncherTypography.h"

#include <QDesktopServices>
#include <QPainter>

FooterLink::FooterLink(const QString &label, const QUrl &address, const QString &toolTip, const QString &id,
                       QWidget *parent)
    : QAbstractButton(parent), m_address(address)
{
    setText(label);
    setToolTip(toolTip);
    setObjectName(id);
    setAccessibleName(label);
    setFont(LauncherTypography::font(TextStyle::callout));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // The clicked signal also comes from the keyboard, so Space opens the link while it has the
    // focus.
    connect(this, &QAbstractButton::clicked, this, [this] { QDesktopServices::openUrl(m_address); });
}

void FooterLink::enterEvent(QEnterEvent *event)
{
    update(); // the underline follows the pointer
    QAbstractButton::enterEvent(event);
}

void FooterLink::leaveEvent(QEvent *event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

QSize FooterLink::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The 2 extra pixels leave one on either side of the centred text.
    return {metrics.horizontalAdvance(text()) + 2, metrics.height()};
}

void FooterLink::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A local copy: changing the widget's own font here would ask for another repaint from within
    // the paint.
    QFont font = this->font();
    // Under the pointer, or holding the focus however it came: the focus is always shown.
    font.setUnderline(underMouse() || hasFocus());
    painter.setFont(font);
    QColor colour = LauncherColors::gold;
    if (isDown())
        colour.setAlphaF(0.7f);
    painter.setPen(colour);
    painter.drawText(rect(), Qt::AlignCenter, text());
}
