#pragma once

#include "assets/DownloadBytes.h"
#include "model/AuthenticationMode.h"
#include "model/ModelTexts.h"
#include "model/SecurityTab.h"
#include "model/StatusText.h"
#include "platform/MFAEnrollment.h"
#include "platform/PlatformAccount.h"

#include <QStringList>

#include <optional>

// Everything a launcher model owns besides the form fields, as one value: what the rendering probe's screens and
// the tests put into a model with LauncherModel::configurePreview(). The defaults are a freshly made model's.
struct PreviewState
{
    AuthenticationMode authMode = AuthenticationMode::SignIn;
    SecurityTab securityTab = SecurityTab::Password;
    // An account without a platform client behind it, unless the model was signed in before.
    std::optional<PlatformAccount> account;
    bool busy = false;
    // The native client's state as the window shows it; no client is started.
    bool running = false;
    bool failed = false;
    StatusText message = ModelTexts::initialMessage;
    std::optional<MFAEnrollment> enrollment;
    QStringList recoveryCodes;
    std::optional<DownloadBytes> downloadBytes;
};
