#include "model/AuthenticationMode.h"

QString rawValue(AuthenticationMode mode)
{
    switch (mode) {
    case AuthenticationMode::SignIn:
        return QStringLiteral("signIn");
    case AuthenticationMode::Register:
        return QStringLiteral("register");
    }
    return {};
}

std::optional<AuthenticationMode> authenticationModeFromRaw(const QString &raw)
{
    for (const AuthenticationMode mode : {AuthenticationMode::SignIn, AuthenticationMode::Register}) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}
