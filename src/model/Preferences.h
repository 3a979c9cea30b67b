#pragma once

#include <QString>

#include <optional>

// The player's remembered choices. The application decides where they are kept (the preferences store of a
// player's window, memory for a probe), so the model never touches the process's settings itself.
class Preferences
{
public:
    virtual ~Preferences() = default;

    // The stored display language code as it was stored, unchecked; absent when none is stored.
    virtual std::optional<QString> displayLanguage() const = 0;
    virtual void setDisplayLanguage(const QString &code) = 0;
};
