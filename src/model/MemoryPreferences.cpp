/*
 * Keeps the display language in one optional member, so it stays absent until the constructor or
 * setter supplies one.
 */
#include "model/MemoryPreferences.h"

MemoryPreferences::MemoryPreferences(std::optional<QString> displayLanguage)
    : m_displayLanguage(std::move(displayLanguage))
{
}

std::optional<QString> MemoryPreferences::displayLanguage() const
{
    return m_displayLanguage;
}

void MemoryPreferences::setDisplayLanguage(const QString &code)
{
    m_displayLanguage = code;
}
