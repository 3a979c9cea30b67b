#pragma once

#include <QString>

#include <optional>

// Which authentication form is shown and submitted; the mode picker lists the cases in this order.
enum class AuthenticationMode {
    SignIn,
    Register,
};

// The raw text of a mode: "signIn" or "register".
QString rawValue(AuthenticationMode mode);

// The mode whose raw text is exactly raw; no value for any other text.
std::optional<AuthenticationMode> authenticationModeFromRaw(const QString &raw);
