#include "ui/ClickGuard.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

ClickGuard::ClickGuard(QWidget *area) : QObject(area), m_area(area)
{
    // Mouse events go to the widget under the pointer, which may be built after this guard: only the
    // application sees them all.
    qApp->installEventFilter(this);
}

ClickGuard::~ClickGuard()
{
    qApp->removeEventFilter(this);
}

void ClickGuard::contentReplaced()
{
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    if (m_lastPress.time.isValid() && m_lastPress.time.elapsed() < interval)
        m_pressBeforeChange = m_lastPress;
    else
        m_pressBeforeChange = {};
    releaseHeldButton();
}

void ClickGuard::releaseHeldButton()
{
    auto *button = qobject_cast<QAbstractButton *>(m_held.data());
    if (!button || !button->isDown() || !m_area->isAncestorOf(button))
        return;
    // A release away from the button ends the press without a click; the player's own release then finds the
    // button up and does nothing, and moving back over it does not press it again.
    QMouseEvent away(QEvent::MouseButtonRelease, QPointF(-1, -1), button->mapToGlobal(QPointF(-1, -1)), Qt::LeftButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &away);
}

bool ClickGuard::isSecondClick(const QPoint &globalPosition) const
{
    const QStyleHints *hints = QGuiApplication::styleHints();
    return m_pressBeforeChange.time.isValid() &&
           m_pressBeforeChange.time.elapsed() < hints->mouseDoubleClickInterval() &&
           (globalPosition - m_pressBeforeChange.globalPosition).manhattanLength() <= hints->mouseDoubleClickDistance();
}

bool ClickGuard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
        return false;
    QWidget *window = m_area->window();
    const QPoint position = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
    // The window's own event comes first: dropping it there also keeps the press from moving the keyboard focus.
    // Events sent to a widget directly are seen at the widget.
    QWidget *target = nullptr;
    if (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == window)
        target = static_cast<QWidget *>(watched);
    else if (watched == window->windowHandle())
        target = window->childAt(window->mapFromGlobal(position));
    else
        return false;
    const bool inArea = target && m_area->isAncestorOf(target);
    switch (type) {
    case QEvent::MouseButtonPress:
        m_lastPress.time.start();
        m_lastPress.globalPosition = position;
        m_dropping = inArea && isSecondClick(position);
        m_held = m_dropping ? nullptr : target;
        return m_dropping;
    case QEvent::MouseButtonDblClick:
        return inArea && isSecondClick(position);
    case QEvent::MouseButtonRelease:
        m_held = nullptr;
        return std::exchange(m_dropping, false);
    default:
        return false;
    }
}
