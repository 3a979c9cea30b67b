#pragma once

#include "platform/PlatformAccount.h"

// The account the tests sign in as when the platform's answer is not what they check.
inline PlatformAccount testAccount(bool mfaEnabled = false,
                                   const QString &email = QStringLiteral("traveller@preview.morvane.test"))
{
    return {QStringLiteral("11111111-2222-3333-4444-555555555555"), QStringLiteral("traveller"), email,
            QStringLiteral("web_preview"), mfaEnabled};
}
