// The rendering probe's prepared screens: fixture state put straight into the model. The preview account has
// no platform client behind it, so nothing here can reach the network or start the game.
#include "model/LauncherModel.h"

#include "app/CommandLine.h"
#include "model/ModelTexts.h"
#include "model/QrCodeImage.h"
#include "platform/PlatformError.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>

#include <algorithm>
#include <array>

namespace {

// English on purpose: the probe reports to the scripts that check a build, not to a player.
const QString unknownScreen = QStringLiteral("Unknown launcher preview screen.");
const QString qrCodeUnavailable = QStringLiteral("Preview QR code could not be generated.");

const QString previewSecret = QStringLiteral("QXRT7NVBMW3KLZSA");
const QByteArray previewOtpauth =
    "otpauth://totp/Morvane:preview?secret=" + previewSecret.toLatin1() + "&issuer=Morvane";
constexpr int qrModulePixels = 5;
constexpr int recoveryCodeCount = 10;

enum class Extra { None, Enrollment, RecoveryCodes };

// The screens that show a signed-in account; "login" and "register" are handled on their own.
struct AccountScreen
{
    QLatin1String name;
    bool mfaEnabled;
    bool mfaTab;
    Extra extra;
};

constexpr std::array accountScreens{
    AccountScreen{QLatin1String("account"), false, false, Extra::None},
    AccountScreen{QLatin1String("account-mfa"), true, false, Extra::None},
    AccountScreen{QLatin1String("mfa-setup"), false, true, Extra::None},
    AccountScreen{QLatin1String("mfa-enroll"), false, true, Extra::Enrollment},
    AccountScreen{QLatin1String("mfa-enabled"), true, true, Extra::None},
    AccountScreen{QLatin1String("mfa-recovery"), true, true, Extra::RecoveryCodes},
};

PlatformAccount previewAccount(bool mfaEnabled)
{
    return {QStringLiteral("11111111-2222-3333-4444-555555555555"), QStringLiteral("traveller"),
            QStringLiteral("traveller@example.com"), QStringLiteral("web_preview"), mfaEnabled};
}

MFAEnrollment previewEnrollment()
{
    const QImage code = QrCodeImage::render(previewOtpauth, qrModulePixels);
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    if (code.isNull() || !QImageWriter(&buffer, "tiff").write(code))
        throw PlatformError(qrCodeUnavailable);
    return {previewSecret, tiff};
}

QStringList previewRecoveryCodes()
{
    QStringList codes;
    for (int counter = 0; counter < recoveryCodeCount; ++counter)
        codes.append(QStringLiteral("preview-code-") + QString::number(counter));
    return codes;
}

} // namespace

void LauncherModel::configurePreview(const QString &screen)
{
    if (!argumentsAskForUiPreview(QCoreApplication::arguments()))
        return;
    if (screen == QLatin1String("login"))
        return;
    if (screen == QLatin1String("register")) {
        setAuthMode(AuthenticationMode::Register);
        return;
    }
    const auto found = std::find_if(accountScreens.begin(), accountScreens.end(),
                                    [&screen](const AccountScreen &candidate) { return screen == candidate.name; });
    if (found == accountScreens.end())
        throw PlatformError(unknownScreen);

    // Built before anything is assigned, so that a failure leaves the model as it was.
    std::optional<MFAEnrollment> enrollment;
    if (found->extra == Extra::Enrollment)
        enrollment = previewEnrollment();

    // The tab first: chosen before anyone is signed in, it leaves the security fields as they are.
    if (found->mfaTab)
        setSecurityTab(SecurityTab::MFA);
    setAccount(previewAccount(found->mfaEnabled));
    setMessage(ModelTexts::signedIn);
    switch (found->extra) {
    case Extra::None:
        break;
    case Extra::Enrollment:
        setEnrollment(enrollment);
        break;
    case Extra::RecoveryCodes:
        setRecoveryCodes(previewRecoveryCodes());
        break;
    }
}
