#pragma once

#include "model/Preferences.h"

// Preferences that live as long as the object: what a probe or a test chooses is never stored anywhere else.
class MemoryPreferences : public Preferences
{
public:
    explicit MemoryPreferences(std::optional<QString> displayLanguage = std::nullopt);

    std::optional<QString> displayLanguage() const override;
    void setDisplayLanguage(const QString &code) override;

private:
    std::optional<QString> m_displayLanguage;
};
