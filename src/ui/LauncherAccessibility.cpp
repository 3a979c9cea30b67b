#include "ui/LauncherAccessibility.h"

#include "ui/FooterLink.h"
#include "ui/MaskedPasswordEvents.h"
#include "ui/SegmentAccessible.h"
#include "ui/SegmentedControl.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace LauncherAccessibility {
namespace {

// Where the window keeps its busy state for its interface to read.
constexpr char busyProperty[] = "morvaneBusy";

// A footer link: the link role, its address as the description, and pressing it as its action.
class LinkAccessible : public QAccessibleWidget
{
public:
    explicit LinkAccessible(FooterLink *link) : QAccessibleWidget(link, QAccessible::Link) {}

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name)
            return button()->text();
        if (type == QAccessible::Description)
            return static_cast<FooterLink *>(widget())->address().toString();
        return QAccessibleWidget::text(type);
    }

    QStringList actionNames() const override
    {
        if (!widget()->isEnabled())
            return QAccessibleWidget::actionNames();
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction() && widget()->isEnabled())
            button()->click();
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

// The launcher's window: a window, busy while an action runs.
class WindowAccessible : public QAccessibleWidget
{
public:
    explicit WindowAccessible(QWidget *window) : QAccessibleWidget(window, QAccessible::Window) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.busy = widget()->property(busyProperty).toBool();
        return state;
    }
};

QAccessibleInterface *interfaceFor(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (className == QLatin1String("SegmentedControl"))
        return new SegmentedControlAccessible(static_cast<SegmentedControl *>(widget));
    if (className == QLatin1String("FooterLink"))
        return new LinkAccessible(static_cast<FooterLink *>(widget));
    if (className == QLatin1String("FittedImage") || className == QLatin1String("QrCodeView"))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    if (className == QLatin1String("StatusLabel"))
        return new QAccessibleWidget(widget, QAccessible::StatusBar);
    // Qt exposes a plain frame as one more frame, the role of a window.
    if (className == QLatin1String("QFrame") && widget->objectName() == QLatin1String("launcher-divider"))
        return new QAccessibleWidget(widget, QAccessible::Separator);
    if (className == QLatin1String("MorvaneLauncher"))
        return new WindowAccessible(widget);
    return nullptr;
}

} // namespace

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        MaskedPasswordEvents::install();
        return true;
    }();
    Q_UNUSED(installed);
}

void setBusy(QWidget *window, bool busy)
{
    if (window->property(busyProperty).toBool() == busy)
        return;
    window->setProperty(busyProperty, busy);
    QAccessible::State changed;
    changed.busy = true;
    QAccessibleStateChangeEvent event(window, changed);
    QAccessible::updateAccessibility(&event);
}

void setStatus(QWidget *window, const QString &text)
{
    // Qt signals every setting of the description, which a screen reader speaks for an ancestor of the focus; the
    // window redraws at each keystroke, and only a new text is to be heard.
    if (window->accessibleDescription() != text)
        window->setAccessibleDescription(text);
}

} // namespace LauncherAccessibility
