#pragma once

#include <QString>

#include <optional>

// Which account-security panel is shown.
enum class SecurityTab {
    Password,
    MFA,
};

// The raw text of a tab: "password" or "mfa".
QString rawValue(SecurityTab tab);

// The tab whose raw text is exactly raw; no value for any other text.
std::optional<SecurityTab> securityTabFromRaw(const QString &raw);
