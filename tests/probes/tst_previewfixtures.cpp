// The rendering probe's prepared screens, put into a model through its preview configuration.
#include "model/LauncherModel.h"
#include "model/MemoryPreferences.h"
#include "model/ModelTexts.h"
#include "platform/PlatformError.h"
#include "probes/PreviewFixtures.h"
#include "probes/PreviewScreens.h"
#include "probes/ProbeError.h"

#include <QBuffer>
#include <QImageReader>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(PreviewScreen)

namespace {

const QString otpauth = QStringLiteral("otpauth://totp/Morvane:preview?secret=QXRT7NVBMW3KLZSA&issuer=Morvane");

// What a player may have typed before; the fixtures never touch the form fields.
void fillForms(LauncherModel &model)
{
    model.setIdentity(QStringLiteral("someone"));
    model.setCurrentPassword(QStringLiteral("current password"));
    model.setMfaCode(QStringLiteral("123456"));
}

void checkFormsKept(const LauncherModel &model)
{
    QCOMPARE(model.identity(), QStringLiteral("someone"));
    QCOMPARE(model.currentPassword(), QStringLiteral("current password"));
    QCOMPARE(model.mfaCode(), QStringLiteral("123456"));
}

// The text zbarimg reads from an image, or the reason it read nothing.
QString scanned(const QImage &image, const QString &directory)
{
    const QString path = directory + QStringLiteral("/qr.png");
    if (!image.save(path, "PNG"))
        return QStringLiteral("cannot save the QR image");
    QProcess zbar;
    zbar.start(QStandardPaths::findExecutable(QStringLiteral("zbarimg")),
               {QStringLiteral("--quiet"), QStringLiteral("--raw"), path});
    if (!zbar.waitForFinished(20000) || zbar.exitCode() != 0)
        return QStringLiteral("zbarimg read no code: ") + QString::fromLocal8Bit(zbar.readAllStandardError());
    return QString::fromUtf8(zbar.readAllStandardOutput()).chopped(1); // its line feed
}

} // namespace

class TestPreviewFixtures : public QObject
{
    Q_OBJECT

    QTemporaryDir m_directory;
    const LauncherSettings m_settings;
    MemoryPreferences m_preferences;

private slots:
    void initTestCase() { QVERIFY(m_directory.isValid()); }

    // The one table the probe reads names the eight screens of the probe's contract, in its order.
    void tableNamesTheScreens()
    {
        QStringList names;
        for (const PreviewScreen &screen : PreviewScreens::all)
            names.append(screen.name);
        QCOMPARE(names, (QStringList{"login", "register", "account", "account-mfa", "mfa-setup", "mfa-enroll",
                                     "mfa-enabled", "mfa-recovery"}));
        QCOMPARE(PreviewScreens::find(QStringLiteral("mfa-enroll")), &PreviewScreens::all[5]);
        QCOMPARE(PreviewScreens::find(QStringLiteral("Account")), nullptr);
    }

    void screensSetTheirFixtures_data()
    {
        QTest::addColumn<PreviewScreen>("screen");
        for (const PreviewScreen &screen : PreviewScreens::all)
            QTest::newRow(screen.name.data()) << screen;
    }

    void screensSetTheirFixtures()
    {
        QFETCH(PreviewScreen, screen);
        const bool signedIn = screen.signedIn;
        const bool enrollment = screen.extra == PreviewScreen::Extra::Enrollment;
        const bool recoveryCodes = screen.extra == PreviewScreen::Extra::RecoveryCodes;

        int factoryCalls = 0;
        LauncherModel model(m_settings, m_preferences,
                            [&factoryCalls](const QString &) -> std::shared_ptr<PlatformAPI> {
                                ++factoryCalls;
                                throw PlatformError(QStringLiteral("offline"));
                            });
        fillForms(model);
        PreviewFixtures::prepare(model, screen.name);

        checkFormsKept(model);
        QCOMPARE(factoryCalls, 0);
        QVERIFY(!model.api());
        QVERIFY(!model.game());
        QVERIFY(!model.busy());
        QVERIFY(!model.running());
        QVERIFY(!model.failed());

        QCOMPARE(model.authMode(), screen.registering ? AuthenticationMode::Register : AuthenticationMode::SignIn);
        QCOMPARE(model.securityTab(), screen.mfaTab ? SecurityTab::MFA : SecurityTab::Password);
        QCOMPARE(model.account().has_value(), signedIn);
        QCOMPARE(model.message(), signedIn ? ModelTexts::signedIn : ModelTexts::initialMessage);
        if (signedIn) {
            const PlatformAccount &account = *model.account();
            QCOMPARE(account.id, QStringLiteral("11111111-2222-3333-4444-555555555555"));
            QCOMPARE(account.username, QStringLiteral("traveller"));
            QVERIFY2(account.email.endsWith(QStringLiteral("@example.com")), qPrintable(account.email));
            QCOMPARE(account.gameAccount, QStringLiteral("web_preview"));
            QCOMPARE(account.mfaEnabled, screen.mfaEnabled);
        }
        QCOMPARE(model.enrollment().has_value(), enrollment);
        if (enrollment)
            QCOMPARE(model.enrollment()->secret, QStringLiteral("QXRT7NVBMW3KLZSA"));
        QStringList expectedCodes;
        if (recoveryCodes) {
            for (int counter = 0; counter <= 9; ++counter)
                expectedCodes.append(QStringLiteral("preview-code-%1").arg(counter));
        }
        QCOMPARE(model.recoveryCodes(), expectedCodes);
    }

    void enrollmentIsATiffQrCodeOfFivePixelModules()
    {
        LauncherModel model(m_settings, m_preferences);
        PreviewFixtures::prepare(model, QStringLiteral("mfa-enroll"));
        QVERIFY(model.enrollment());

        QByteArray bytes = model.enrollment()->qr;
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        QCOMPARE(reader.format(), QByteArray("tiff"));
        const QImage image = reader.read().convertToFormat(QImage::Format_Grayscale8);
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), image.height());
        QCOMPARE(image.width() % 5, 0);
        // Every 5 × 5 block is one module: a single colour, black or white.
        for (int top = 0; top < image.height(); top += 5) {
            for (int left = 0; left < image.width(); left += 5) {
                const int module = image.pixelColor(left, top).value();
                QVERIFY(module == 0 || module == 255);
                for (int y = top; y < top + 5; ++y)
                    for (int x = left; x < left + 5; ++x)
                        QVERIFY2(image.pixelColor(x, y).value() == module,
                                 qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
        QCOMPARE(scanned(image, m_directory.path()), otpauth);
    }

    void unknownScreenChangesNothing_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("settings") << "settings";
        QTest::newRow("letter case") << "Account";
        QTest::newRow("empty") << "";
    }

    void unknownScreenChangesNothing()
    {
        QFETCH(QString, screen);
        LauncherModel model(m_settings, m_preferences);
        fillForms(model);
        QSignalSpy changes(&model, &LauncherModel::changed);
        try {
            PreviewFixtures::prepare(model, screen);
            QFAIL("an unknown screen was accepted");
        } catch (const ProbeError &error) {
            QCOMPARE(error.message(), QStringLiteral("Unknown launcher preview screen."));
            QVERIFY(error.arguments().isEmpty());
        }
        QCOMPARE(changes.count(), 0);
        QVERIFY(!model.account());
        checkFormsKept(model);
    }
};

QTEST_GUILESS_MAIN(TestPreviewFixtures)
#include "tst_previewfixtures.moc"
