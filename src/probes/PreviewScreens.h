#pragma once

#include <QLatin1String>
#include <QString>

#include <array>

// The rendering probe's prepared screens: what each one shows. The probe, its fixtures and their tests all
// read this one table.
struct PreviewScreen
{
    // What a screen shows beside the account.
    enum class Extra { None, Enrollment, RecoveryCodes };

    QLatin1String name;
    bool registering;
    bool signedIn;
    bool mfaEnabled;
    // The security panel shows its two-step verification tab.
    bool mfaTab;
    Extra extra;
};

namespace PreviewScreens {

using Extra = PreviewScreen::Extra;

inline constexpr std::array all{
    PreviewScreen{QLatin1String("login"), false, false, false, false, Extra::None},
    PreviewScreen{QLatin1String("register"), true, false, false, false, Extra::None},
    PreviewScreen{QLatin1String("account"), false, true, false, false, Extra::None},
    PreviewScreen{QLatin1String("account-mfa"), false, true, true, false, Extra::None},
    PreviewScreen{QLatin1String("mfa-setup"), false, true, false, true, Extra::None},
    PreviewScreen{QLatin1String("mfa-enroll"), false, true, false, true, Extra::Enrollment},
    PreviewScreen{QLatin1String("mfa-enabled"), false, true, true, true, Extra::None},
    PreviewScreen{QLatin1String("mfa-recovery"), false, true, true, true, Extra::RecoveryCodes},
};

// The screen of that exact name (letter case counts), or null.
const PreviewScreen *find(const QString &name);

} // namespace PreviewScreens
