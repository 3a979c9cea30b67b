/*
 * Picks the message for a reason and gives the base class the key path as its one argument.
 */
#include "support/JsonDecodingError.h"

#include "support/SupportTexts.h"

JsonDecodingError::JsonDecodingError(Reason reason, const QString &keyPath)
    : LauncherError(sourceText(reason), {keyPath}), m_reason(reason), m_keyPath(keyPath)
{
}

QString JsonDecodingError::sourceText(Reason reason)
{
    switch (reason) {
    case Reason::KeyMissing:
        return SupportTexts::keyMissing;
    case Reason::ValueNull:
        return SupportTexts::valueNull;
    case Reason::TypeMismatch:
        return SupportTexts::typeMismatch;
    case Reason::NotAnInteger:
        return SupportTexts::notAnInteger;
    }
    // The switch has no default, so a new Reason without a case ends here with an empty text.
    return {};
}
