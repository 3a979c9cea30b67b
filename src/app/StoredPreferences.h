#pragma once

#include "model/Preferences.h"

// The player's preferences store (QSettings of organisation "Morvane", application "Desktop"), read and written
// on each call so that every part of the application sees the same values.
class StoredPreferences : public Preferences
{
public:
    std::optional<QString> displayLanguage() const override;
    void setDisplayLanguage(const QString &code) override;
};
