#include "ui/SegmentedControl.h"

#include "ui/LauncherColors.h"
#include "ui/LauncherTypography.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// A native segmented control's regular height; the card's fixed height counts on it.
constexpr int controlHeight = 22;
constexpr int segmentPadding = 12;
constexpr qreal trackRadius = 7;
constexpr int selectionInset = 2;

QFont segmentFont()
{
    return LauncherTypography::font(TextStyle::callout, QFont::Medium);
}

} // namespace

SegmentedControl::SegmentedControl(const QStringList &tags, QWidget *parent)
    : QWidget(parent), m_tags(tags), m_labels(tags)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    setFont(segmentFont());
}

QString SegmentedControl::label(int index) const
{
    return index >= 0 && index < m_labels.size() ? m_labels.at(index) : QString();
}

QString SegmentedControl::tag(int index) const
{
    return index >= 0 && index < m_tags.size() ? m_tags.at(index) : QString();
}

void SegmentedControl::setLabels(const QStringList &labels)
{
    QStringList adjusted = labels.mid(0, m_tags.size());
    while (adjusted.size() < m_tags.size())
        adjusted.append(QString());
    if (adjusted == m_labels)
        return;
    const QStringList before = std::exchange(m_labels, adjusted);
    if (QAccessible::isActive()) {
        for (int index = 0; index < count(); ++index) {
            if (before.at(index) == m_labels.at(index))
                continue;
            QAccessibleEvent renamed(this, QAccessible::NameChanged);
            renamed.setChild(index);
            QAccessible::updateAccessibility(&renamed);
        }
    }
    updateGeometry();
    update();
}

void SegmentedControl::setSelectedIndex(int index)
{
    if (index == m_selected || index < 0 || index >= count())
        return;
    announceSelection(std::exchange(m_selected, index));
    update();
}

QRect SegmentedControl::segmentRect(int index) const
{
    if (count() == 0)
        return {};
    const int width = rect().width() / count();
    const int left = index * width;
    // The last segment takes the pixels the division leaves over.
    const int right = index == count() - 1 ? rect().width() : left + width;
    return QRect(left, 0, right - left, rect().height());
}

QSize SegmentedControl::sizeHint() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString &label : m_labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    return {count() * (widest + 2 * segmentPadding), controlHeight};
}

QSize SegmentedControl::minimumSizeHint() const
{
    return sizeHint();
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.1f), 1));
    painter.setBrush(LauncherColors::segmentTrack);
    painter.drawRoundedRect(track, trackRadius, trackRadius);

    for (int index = 0; index < count(); ++index) {
        const QRect segment = segmentRect(index);
        const bool selected = index == m_selected;
        if (selected) {
            const QRectF selection =
                QRectF(segment).adjusted(selectionInset, selectionInset, -selectionInset, -selectionInset);
            painter.setPen(Qt::NoPen);
            painter.setBrush(enabled ? LauncherColors::gold : QColor::fromRgbF(1, 1, 1, 0.14f));
            painter.drawRoundedRect(selection, trackRadius - selectionInset, trackRadius - selectionInset);
        } else if (enabled && index == m_hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.05f));
            const QRectF hover =
                QRectF(segment).adjusted(selectionInset, selectionInset, -selectionInset, -selectionInset);
            painter.drawRoundedRect(hover, trackRadius - selectionInset, trackRadius - selectionInset);
        }
        // A thin divider between two unselected neighbours, as on a native segmented control.
        if (index > 0 && index != m_selected && index - 1 != m_selected) {
            painter.setPen(QPen(LauncherColors::separator, 1));
            const qreal x = segment.left() + 0.5;
            painter.drawLine(QPointF(x, segment.top() + 6), QPointF(x, segment.bottom() - 5));
        }
        QColor text = selected ? LauncherColors::primaryText : LauncherColors::label;
        if (!enabled)
            text = selected ? QColor::fromRgbF(1, 1, 1, 0.6f) : QColor::fromRgbF(1, 1, 1, 0.35f);
        painter.setPen(text);
        const QRect textRect = segment.adjusted(6, 0, -6, 0);
        const QString elided = fontMetrics().elidedText(label(index), Qt::ElideRight, textRect.width());
        painter.drawText(textRect, Qt::AlignCenter, elided);
    }

    if (hasFocus() && enabled) {
        painter.setPen(QPen(LauncherColors::gold, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), trackRadius, trackRadius);
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    choose(segmentAt(event->position().toPoint()));
}

void SegmentedControl::mouseMoveEvent(QMouseEvent *event)
{
    const int hovered = segmentAt(event->position().toPoint());
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
}

void SegmentedControl::leaveEvent(QEvent *)
{
    m_hovered = -1;
    update();
}

void SegmentedControl::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        choose(m_selected - 1);
        return;
    case Qt::Key_Right:
        choose(m_selected + 1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

int SegmentedControl::segmentAt(const QPoint &position) const
{
    for (int index = 0; index < count(); ++index) {
        if (segmentRect(index).contains(position))
            return index;
    }
    return -1;
}

void SegmentedControl::choose(int index)
{
    const int before = m_selected;
    setSelectedIndex(index);
    if (m_selected != before)
        emit selectionChanged(index);
}

void SegmentedControl::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    announceFocus();
}

void SegmentedControl::announceSelection(int previous)
{
    if (!QAccessible::isActive())
        return;
    // Qt's bridge turns these, not a change of the selected state, into the segments' selected-state events.
    QAccessibleEvent removed(this, QAccessible::SelectionRemove);
    removed.setChild(previous);
    QAccessible::updateAccessibility(&removed);
    QAccessibleEvent added(this, QAccessible::SelectionAdd);
    added.setChild(m_selected);
    QAccessible::updateAccessibility(&added);
    if (hasFocus())
        announceFocus();
}

void SegmentedControl::announceFocus()
{
    // The keyboard is on the selected segment: a screen reader names it rather than the whole row.
    if (!QAccessible::isActive() || m_selected < 0 || m_selected >= count())
        return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(m_selected);
    QAccessible::updateAccessibility(&focus);
}
