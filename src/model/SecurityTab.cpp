/*
 * Maps each security tab to its raw text and back; the reverse search calls rawValue(), so the
 * spellings exist in one place.
 */
#include "model/SecurityTab.h"

QString rawValue(SecurityTab tab)
{
    switch (tab) {
    case SecurityTab::Password:
        return QStringLiteral("password");
    case SecurityTab::MFA:
        return QStringLiteral("mfa");
    }
    return {};
}

std::optional<SecurityTab> securityTabFromRaw(const QString &raw)
{
    for (const SecurityTab tab : {SecurityTab::Password, SecurityTab::MFA}) {
        if (rawValue(tab) == raw)
            return tab;
    }
    return std::nullopt;
}
