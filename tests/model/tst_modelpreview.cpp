// The rendering probe's prepared screens in the model. Built twice: as a process started with the probe's
// argument, where every screen gets its fixtures, and as a player's process, where nothing changes.
#include "model/LauncherModel.h"
#include "model/ModelTexts.h"
#include "platform/PlatformError.h"

#include <QBuffer>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

#ifdef MORVANE_AS_PREVIEW
// This constant picks the branch of expectations at compile time, so both branches still compile
// in either build. initTestCase() checks that the process's real arguments agree with it.
constexpr bool asPreview = true;
#else
constexpr bool asPreview = false;
#endif

// QTest::addColumn() and QFETCH carry test data through Qt's meta-type system, which has to know
// both enums.
Q_DECLARE_METATYPE(SecurityTab)
Q_DECLARE_METATYPE(AuthenticationMode)

namespace {

// The text the QR image must decode to. Its secret is the one screensSetTheirFixtures() expects in
// the enrollment, so the two change together.
const QString otpauth = QStringLiteral("otpauth://totp/Morvane:preview?secret=QXTV5TTTUD2VVGHA&issuer=Morvane");

// What a player may have typed before; the fixtures never touch the form fields.
void fillForms(LauncherModel &model)
{
    model.setIdentity(QStringLiteral("someone"));
    model.setCurrentPassword(QStringLiteral("current password"));
    model.setMfaCode(QStringLiteral("123456"));
}

// A failed QCOMPARE returns from this helper alone: the test is recorded as failed, but the caller
// goes on with its own checks.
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
    // With --raw the tool prints the bare text without the symbology name in front, so the result
    // compares directly with otpauth. If zbarimg is not on the path, findExecutable() gives an
    // empty name, the start fails and the wait below returns false.
    zbar.start(QStandardPaths::findExecutable(QStringLiteral("zbarimg")),
               {QStringLiteral("--quiet"), QStringLiteral("--raw"), path});
    // The exit code means something only once the process has finished, hence the order of the two
    // conditions. A failure comes back as text, so the caller's QCOMPARE prints the reason beside
    // the expected address.
    if (!zbar.waitForFinished(20000) || zbar.exitCode() != 0)
        return QStringLiteral("zbarimg read no code: ") + QString::fromLocal8Bit(zbar.readAllStandardError());
    return QString::fromUtf8(zbar.readAllStandardOutput()).chopped(1); // its line feed
}

} // namespace

// One object serves all the tests in turn, so the directory is shared: it takes the redirected
// settings and the QR image, and is removed with the object.
class TestModelPreview : public QObject
{
    Q_OBJECT

    QTemporaryDir m_directory;

private slots:
    void initTestCase()
    {
        QVERIFY(m_directory.isValid());
        // setPath() affects only QSettings objects created after it, so it has to run before a
        // test builds a model. On Linux this keeps the tests away from the settings of the user
        // who runs them.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_directory.path());
        // If main() and the macro disagreed, the later tests would check the wrong set of
        // expectations, so this fails first.
        QCOMPARE(QCoreApplication::arguments().contains(QStringLiteral("--launcher-ui-probe")), asPreview);
    }

    // All columns but the first describe the model after configurePreview() in the preview
    // process; the player's process reads only the screen name. Neighbouring rows often differ in
    // one value: mfa-setup and mfa-enroll only in the enrollment, mfa-enabled and mfa-recovery
    // only in the recovery codes.
    void screensSetTheirFixtures_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("mfaEnabled");
        QTest::addColumn<SecurityTab>("tab");
        QTest::addColumn<AuthenticationMode>("mode");
        QTest::addColumn<bool>("enrollment");
        QTest::addColumn<bool>("recoveryCodes");
        const auto password = SecurityTab::Password;
        const auto mfa = SecurityTab::MFA;
        const auto signIn = AuthenticationMode::SignIn;
        QTest::newRow("login") << "login" << false << false << password << signIn << false << false;
        QTest::newRow("register") << "register" << false << false << password << AuthenticationMode::Register << false
                                  << false;
        QTest::newRow("account") << "account" << true << false << password << signIn << false << false;
        QTest::newRow("account-mfa") << "account-mfa" << true << true << password << signIn << false << false;
        QTest::newRow("mfa-setup") << "mfa-setup" << true << false << mfa << signIn << false << false;
        QTest::newRow("mfa-enroll") << "mfa-enroll" << true << false << mfa << signIn << true << false;
        QTest::newRow("mfa-enabled") << "mfa-enabled" << true << true << mfa << signIn << false << false;
        QTest::newRow("mfa-recovery") << "mfa-recovery" << true << true << mfa << signIn << false << true;
    }

    void screensSetTheirFixtures()
    {
        QFETCH(QString, screen);
        QFETCH(bool, signedIn);
        QFETCH(bool, mfaEnabled);
        QFETCH(SecurityTab, tab);
        QFETCH(AuthenticationMode, mode);
        QFETCH(bool, enrollment);
        QFETCH(bool, recoveryCodes);

        int factoryCalls = 0;
        // The fixtures must appear without a platform client. The counter reveals a request for
        // one even if the model swallowed the exception thrown here.
        LauncherModel model([&factoryCalls](const QString &) -> std::shared_ptr<PlatformAPI> {
            ++factoryCalls;
            throw PlatformError(QStringLiteral("offline"));
        });
        fillForms(model);
        // The spy starts after the forms are filled, so signals from those setters do not count.
        QSignalSpy changes(&model, &LauncherModel::changed);
        model.configurePreview(screen);

        // These checks hold in both processes and therefore come before the early return below.
        checkFormsKept(model);
        QCOMPARE(factoryCalls, 0);
        QVERIFY(!model.api());
        QVERIFY(!model.game());
        QVERIFY(!model.busy());
        QVERIFY(!model.running());
        QVERIFY(!model.failed());
        // In a player's process even a known screen name is ignored: no signal, no account, and
        // the form stays on sign-in.
        if (!asPreview) {
            QCOMPARE(changes.count(), 0);
            QVERIFY(!model.account());
            QCOMPARE(model.authMode(), AuthenticationMode::SignIn);
            return;
        }

        QCOMPARE(model.authMode(), mode);
        QCOMPARE(model.securityTab(), tab);
        // A mismatch here ends the test, so the account below is dereferenced only when it exists.
        // The enrollment check further down protects its secret in the same way.
        QCOMPARE(model.account().has_value(), signedIn);
        QCOMPARE(model.message(), signedIn ? ModelTexts::signedIn : ModelTexts::initialMessage);
        if (signedIn) {
            const PlatformAccount &account = *model.account();
            QCOMPARE(account.id, QStringLiteral("11111111-2222-3333-4444-555555555555"));
            QCOMPARE(account.username, QStringLiteral("traveller"));
            QVERIFY2(account.email.endsWith(QStringLiteral("@example.com")), qPrintable(account.email));
            QCOMPARE(account.gameAccount, QStringLiteral("web_preview"));
            QCOMPARE(account.mfaEnabled, mfaEnabled);
        }
        QCOMPARE(model.enrollment().has_value(), enrollment);
        if (enrollment)
            QCOMPARE(model.enrollment()->secret, QStringLiteral("QXTV5TTTUD2VVGHA"));
        // The list stays empty for the other screens, so the comparison also proves that they show
        // no codes. For mfa-recovery it runs from preview-code-0 to preview-code-9, in that order.
        QStringList expectedCodes;
        if (recoveryCodes) {
            for (int counter = 0; counter <= 9; ++counter)
                expectedCodes.append(QStringLiteral("preview-code-%1").arg(counter));
        }
        QCOMPARE(model.recoveryCodes(), expectedCodes);
    }

    void enrollmentIsATiffQrCodeOfFivePixelModules()
    {
        if (!asPreview)
            QSKIP("the fixtures exist only under the probe's argument");
        LauncherModel model;
        model.configurePreview(QStringLiteral("mfa-enroll"));
        QVERIFY(model.enrollment());

        // QBuffer works on this array through a pointer, so the array is a named copy that
        // outlives the reader. QImageReader opens the buffer itself.
        QByteArray bytes = model.enrollment()->qr;
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        // The format is detected from the content, which needs Qt's TIFF image plugin; without it
        // this comparison fails before anything is decoded.
        QCOMPARE(reader.format(), QByteArray("tiff"));
        // In 8-bit greyscale the value() of a pixel is its grey level, so black is 0 and white is
        // 255.
        const QImage image = reader.read().convertToFormat(QImage::Format_Grayscale8);
        QVERIFY(!image.isNull());
        // A square image whose width divides by 5 lets the loops below step in whole blocks
        // without leaving it. At a width of 10 the blocks start at 0 and 5, and the last pixel
        // read is 9.
        QCOMPARE(image.width(), image.height());
        QCOMPARE(image.width() % 5, 0);
        // Every 5 × 5 block is one module: a single colour, black or white.
        for (int top = 0; top < image.height(); top += 5) {
            for (int left = 0; left < image.width(); left += 5) {
                // The top left pixel sets the colour that the other 24 pixels of its block must
                // match.
                const int module = image.pixelColor(left, top).value();
                QVERIFY(module == 0 || module == 255);
                for (int y = top; y < top + 5; ++y)
                    for (int x = left; x < left + 5; ++x)
                        QVERIFY2(image.pixelColor(x, y).value() == module,
                                 qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
        // Clean blocks alone do not make a readable code, so an independent decoder has the last
        // word.
        QCOMPARE(scanned(image, m_directory.path()), otpauth);
    }

    void unknownScreenChangesNothing_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("settings") << "settings";
        // The known screen is "account", so this row shows that names are compared with their
        // letter case.
        QTest::newRow("letter case") << "Account";
        QTest::newRow("empty") << "";
    }

    void unknownScreenChangesNothing()
    {
        QFETCH(QString, screen);
        LauncherModel model;
        fillForms(model);
        QSignalSpy changes(&model, &LauncherModel::changed);
        // Each process has one right outcome. The preview process must throw, so reaching the line
        // after the call fails there; the player's process must return quietly, so landing in the
        // handler fails there.
        try {
            model.configurePreview(screen);
            QVERIFY2(!asPreview, "an unknown screen was accepted");
        } catch (const PlatformError &error) {
            QVERIFY(asPreview);
            QCOMPARE(error.message(), QStringLiteral("Unknown launcher preview screen."));
            // The error comes from the model and not from a platform answer, so it carries no HTTP
            // status.
            QCOMPARE(error.statusCode(), std::nullopt);
        }
        // The name is refused before anything changes: no signal, no account, and the typed text
        // is still there.
        QCOMPARE(changes.count(), 0);
        QVERIFY(!model.account());
        checkFormsKept(model);
    }
};

int main(int argc, char **argv)
{
    // The application sees the probe's argument; the test runner gets the command line as it came.
    std::vector<char *> arguments(argv, argv + argc);
    // A writable array, because argv holds pointers to non-const characters.
    char previewArgument[] = "--launcher-ui-probe";
    if (asPreview)
        arguments.push_back(previewArgument);
    // The count is taken before the closing null pointer is added: with argc 1 the preview build
    // counts 2 while the vector holds 3 entries. QCoreApplication keeps a reference to the count
    // and uses the array later, so both must outlive app. data() is read only after the last
    // push_back(), which may move the storage.
    int applicationArgc = int(arguments.size());
    arguments.push_back(nullptr);
    QCoreApplication app(applicationArgc, arguments.data());
    TestModelPreview test;
    // QTest stops at an option it does not know, so the added argument must not reach it.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_modelpreview.moc"
