/*
 * Frames one content widget at a time and tells a click guard when the controls inside have
 * changed. setContent() swaps the widget; once it has been redrawn, contentRedrawn() compares a
 * new list from controls() with the one kept from last time, and only a difference reaches the
 * guard.
 */
#include "ui/LauncherCard.h"

#include "ui/ClickGuard.h"
#include "ui/LauncherColors.h"
#include "ui/LauncherControls.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int padding = 18;
constexpr int contentHeight = 362;
constexpr qreal cardCornerRadius = 14;

} // namespace

LauncherCard::LauncherCard(QWidget *parent) : QWidget(parent), m_clickGuard(new ClickGuard(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    // 362 + 2 * 18 makes the card 398 high.
    setFixedHeight(contentHeight + 2 * padding);
}

void LauncherCard::setContent(QWidget *content)
{
    if (content == m_content)
        return;
    // Setting the old content aside takes away its parent, which also removes it from the layout
    // and leaves the room to the new one.
    if (m_content)
        LauncherControls::setAside(m_content);
    m_content = content;
    content->setParent(this);
    content->setFixedHeight(contentHeight);
    layout()->addWidget(content);
    content->show();
}

void LauncherCard::contentRedrawn()
{
    QList<std::pair<const QWidget *, QString>> shown = controls();
    if (shown == m_controls)
        return;
    m_controls = std::move(shown);
    m_clickGuard->contentReplaced();
}

QList<std::pair<const QWidget *, QString>> LauncherCard::controls() const
{
    QList<std::pair<const QWidget *, QString>> shown;
    for (const QWidget *widget : findChildren<QWidget *>()) {
        if (widget->focusPolicy() != Qt::NoFocus && widget->isVisibleTo(this))
            shown.append({widget, widget->objectName()});
    }
    return shown;
}

void LauncherCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on every side, so that the 1-pixel outline falls on whole pixels and is not
    // cut off at the edge.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(LauncherColors::cardFill);
    painter.setPen(QPen(LauncherColors::cardOutline, 1));
    painter.drawRoundedRect(shape, cardCornerRadius, cardCornerRadius);
}
