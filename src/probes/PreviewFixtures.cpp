// The rendering probe's prepared screens, put into the model through its preview configuration. The preview account has
// no platform client behind it, so nothing here can reach the network or start the game.
#include "probes/PreviewFixtures.h"

#include "model/LauncherModel.h"
#include "model/ModelTexts.h"
#include "probes/PreviewScreens.h"
#include "probes/ProbeError.h"
#include "support/QrCodeImage.h"

#include <QBuffer>
#include <QImageWriter>

namespace {

// English on purpose: the probe reports to the scripts that check a build, not to a player.
const QString unknownScreen = QStringLiteral("Unknown launcher preview screen.");
const QString previewRefused =
    QStringLiteral("Launcher preview cannot be prepared while an operation or the game runs.");
const QString qrCodeUnavailable = QStringLiteral("Preview QR code could not be generated.");

const QString previewSecret = QStringLiteral("QXRT7NVBMW3KLZSA");
const QByteArray previewOtpauth =
    "otpauth://totp/Morvane:preview?secret=" + previewSecret.toLatin1() + "&issuer=Morvane";
constexpr int qrModulePixels = 5;
constexpr int recoveryCodeCount = 10;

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
        throw ProbeError(qrCodeUnavailable);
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

namespace PreviewFixtures {

PreviewState state(const QString &name)
{
    const PreviewScreen *screen = PreviewScreens::find(name);
    if (!screen)
        throw ProbeError(unknownScreen);
    PreviewState prepared;
    if (screen->registering)
        prepared.authMode = AuthenticationMode::Register;
    if (!screen->signedIn)
        return prepared;
    if (screen->mfaTab)
        prepared.securityTab = SecurityTab::MFA;
    prepared.account = previewAccount(screen->mfaEnabled);
    prepared.message = ModelTexts::signedIn;
    switch (screen->extra) {
    case PreviewScreen::Extra::None:
        break;
    case PreviewScreen::Extra::Enrollment:
        prepared.enrollment = previewEnrollment();
        break;
    case PreviewScreen::Extra::RecoveryCodes:
        prepared.recoveryCodes = previewRecoveryCodes();
        break;
    }
    return prepared;
}

void prepare(LauncherModel &model, const QString &name)
{
    // Built before anything is assigned, so that a failure leaves the model as it was.
    const PreviewState prepared = state(name);
    if (!model.configurePreview(prepared))
        throw ProbeError(previewRefused);
}

} // namespace PreviewFixtures
