#include "app/StoredPreferences.h"

#include <QSettings>

namespace {

// Fixed names, so that every part of the application reads and writes the same preferences store.
const QString organisation = QStringLiteral("Morvane");
const QString application = QStringLiteral("Desktop");
const QString displayLanguageKey = QStringLiteral("displayLanguage");

} // namespace

std::optional<QString> StoredPreferences::displayLanguage() const
{
    const QVariant stored = QSettings(organisation, application).value(displayLanguageKey);
    if (!stored.isValid())
        return std::nullopt;
    return stored.toString();
}

void StoredPreferences::setDisplayLanguage(const QString &code)
{
    QSettings(organisation, application).setValue(displayLanguageKey, code);
}
