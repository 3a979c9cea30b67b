#include "ui/MaskedPasswordEvents.h"

#include <QAccessible>
#include <QLineEdit>
#include <QStyle>

// Qt offers a public hook for accessibility updates, but none to hand an update on to the platform's bridge once the
// hook has seen it: that takes the platform integration, which only Qt's private headers name.
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace MaskedPasswordEvents {
namespace {

void toPlatform(QAccessibleEvent *event)
{
    QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration();
    if (QPlatformAccessibility *accessibility = integration ? integration->accessibility() : nullptr)
        accessibility->notifyAccessibilityUpdate(event);
}

// What the field shows for text it hides: one password character for each character, or nothing at all.
QString masked(const QLineEdit *field, const QString &text)
{
    if (field->echoMode() == QLineEdit::NoEcho)
        return {};
    const QChar mask(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field));
    return QString(text.size(), mask);
}

// A masked copy of a text event, with the original's caret.
void toPlatform(QAccessibleTextCursorEvent &&copy, const QAccessibleEvent *original)
{
    copy.setCursorPosition(static_cast<const QAccessibleTextCursorEvent *>(original)->cursorPosition());
    toPlatform(&copy);
}

void filter(QAccessibleEvent *event)
{
    const auto *field = qobject_cast<const QLineEdit *>(event->object());
    if (!field || field->echoMode() == QLineEdit::Normal)
        return toPlatform(event);
    // The masked copies name the same field and change position as the originals.
    QAccessibleInterface *const interface = event->accessibleInterface();
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto *inserted = static_cast<const QAccessibleTextInsertEvent *>(event);
        return toPlatform(
            QAccessibleTextInsertEvent(interface, inserted->changePosition(), masked(field, inserted->textInserted())),
            event);
    }
    case QAccessible::TextRemoved: {
        const auto *removed = static_cast<const QAccessibleTextRemoveEvent *>(event);
        return toPlatform(
            QAccessibleTextRemoveEvent(interface, removed->changePosition(), masked(field, removed->textRemoved())),
            event);
    }
    case QAccessible::TextUpdated: {
        const auto *updated = static_cast<const QAccessibleTextUpdateEvent *>(event);
        return toPlatform(QAccessibleTextUpdateEvent(interface, updated->changePosition(),
                                                     masked(field, updated->textRemoved()),
                                                     masked(field, updated->textInserted())),
                          event);
    }
    case QAccessible::ValueChanged: {
        QAccessibleValueChangeEvent copy(
            interface, masked(field, static_cast<const QAccessibleValueChangeEvent *>(event)->value().toString()));
        return toPlatform(&copy);
    }
    default:
        return toPlatform(event);
    }
}

} // namespace

void install()
{
    QAccessible::installUpdateHandler(filter);
}

} // namespace MaskedPasswordEvents
