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

void filter(QAccessibleEvent *event)
{
    const auto *field = qobject_cast<const QLineEdit *>(event->object());
    if (!field || field->echoMode() == QLineEdit::Normal) {
        toPlatform(event);
        return;
    }
    // The masked copies name the same field, change position and caret as the originals.
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto *inserted = static_cast<const QAccessibleTextInsertEvent *>(event);
        QAccessibleTextInsertEvent copy(event->accessibleInterface(), inserted->changePosition(),
                                        masked(field, inserted->textInserted()));
        copy.setCursorPosition(inserted->cursorPosition());
        toPlatform(&copy);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto *removed = static_cast<const QAccessibleTextRemoveEvent *>(event);
        QAccessibleTextRemoveEvent copy(event->accessibleInterface(), removed->changePosition(),
                                        masked(field, removed->textRemoved()));
        copy.setCursorPosition(removed->cursorPosition());
        toPlatform(&copy);
        return;
    }
    case QAccessible::TextUpdated: {
        const auto *updated = static_cast<const QAccessibleTextUpdateEvent *>(event);
        QAccessibleTextUpdateEvent copy(event->accessibleInterface(), updated->changePosition(),
                                        masked(field, updated->textRemoved()), masked(field, updated->textInserted()));
        copy.setCursorPosition(updated->cursorPosition());
        toPlatform(&copy);
        return;
    }
    case QAccessible::ValueChanged: {
        const auto *changed = static_cast<const QAccessibleValueChangeEvent *>(event);
        QAccessibleValueChangeEvent copy(event->accessibleInterface(), masked(field, changed->value().toString()));
        toPlatform(&copy);
        return;
    }
    default:
        toPlatform(event);
        return;
    }
}

} // namespace

void install()
{
    QAccessible::installUpdateHandler(filter);
}

} // namespace MaskedPasswordEvents
