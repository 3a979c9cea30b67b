#include "ui/SegmentAccessible.h"

#include "ui/SegmentedControl.h"

#include <QWidget>

SegmentedControlAccessible::SegmentedControlAccessible(SegmentedControl *control)
    : QAccessibleWidget(control, QAccessible::PageTabList)
{
}

SegmentedControlAccessible::~SegmentedControlAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_segments))
        QAccessible::deleteAccessibleInterface(id);
}

SegmentedControl *SegmentedControlAccessible::control() const
{
    return static_cast<SegmentedControl *>(widget());
}

int SegmentedControlAccessible::childCount() const
{
    return control()->count();
}

QAccessibleInterface *SegmentedControlAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const QAccessible::Id id = m_segments.value(index))
        return QAccessible::accessibleInterface(id);
    auto *segment = new SegmentAccessible(control(), index);
    m_segments.insert(index, QAccessible::registerAccessibleInterface(segment));
    return segment;
}

int SegmentedControlAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (auto it = m_segments.cbegin(); it != m_segments.cend(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key();
    }
    return -1;
}

QAccessibleInterface *SegmentedControlAccessible::childAt(int x, int y) const
{
    const QPoint local = control()->mapFromGlobal(QPoint(x, y));
    for (int index = 0; index < childCount(); ++index) {
        if (control()->segmentRect(index).contains(local))
            return child(index);
    }
    return nullptr;
}

QAccessibleInterface *SegmentedControlAccessible::focusChild() const
{
    // The keyboard moves the selection, so the focused control's selected segment is where the player is.
    return control()->hasFocus() ? child(control()->selectedIndex()) : nullptr;
}

SegmentAccessible::SegmentAccessible(SegmentedControl *control, int index) : m_control(control), m_index(index) {}

bool SegmentAccessible::isValid() const
{
    return m_control && m_index < m_control->count();
}

QWindow *SegmentAccessible::window() const
{
    return m_control ? m_control->window()->windowHandle() : nullptr;
}

QAccessibleInterface *SegmentAccessible::parent() const
{
    return m_control ? QAccessible::queryAccessibleInterface(m_control.data()) : nullptr;
}

QString SegmentAccessible::text(QAccessible::Text type) const
{
    if (!m_control || type != QAccessible::Name)
        return {};
    return m_control->label(m_index);
}

QRect SegmentAccessible::rect() const
{
    if (!m_control)
        return {};
    const QRect local = m_control->segmentRect(m_index);
    return QRect(m_control->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State SegmentAccessible::state() const
{
    QAccessible::State state;
    if (!m_control) {
        state.invalid = true;
        return state;
    }
    // A disabled selector says so on every segment, which cannot be chosen then.
    state.disabled = !m_control->isEnabled();
    state.invisible = !m_control->isVisible();
    state.focusable = true;
    state.selectable = true;
    state.selected = m_index == m_control->selectedIndex();
    state.focused = state.selected && m_control->hasFocus();
    return state;
}

void *SegmentAccessible::interface_cast(QAccessible::InterfaceType type)
{
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
}

QStringList SegmentAccessible::actionNames() const
{
    if (!m_control || !m_control->isEnabled())
        return {};
    return {pressAction(), setFocusAction()};
}

void SegmentAccessible::doAction(const QString &actionName)
{
    if (!m_control || !m_control->isEnabled())
        return;
    if (actionName == pressAction())
        m_control->choose(m_index);
    else if (actionName == setFocusAction())
        m_control->setFocus(Qt::OtherFocusReason);
}
