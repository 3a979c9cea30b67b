// The model against the development platform and the stand-in native client, with the model's own client
// factory, the bundle's client and a per-user data directory: the account's whole life, then a game start and the
// shutdown.
#include "AuthenticatorApp.h"
#include "DevPlatformNetwork.h"
#include "DevPlatformProcess.h"
#include "model/GameProcess.h"
#include "model/LauncherModel.h"
#include "model/MemoryPreferences.h"
#include "support/BundleLocation.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// One minute in milliseconds, as an upper bound for each wait: a wait returns as soon as its
// condition holds, so a long limit costs time only when something has failed.
constexpr int deadline = 60000;

// Runs one action and waits for its end; the status line's text when it failed.
template <typename Action> QString perform(LauncherModel &model, Action action)
{
    (model.*action)();
    // The wait runs the event loop, without which the action's replies would never be handled. An
    // idle model does not prove that the action did anything, since one that is not allowed ends
    // idle as well; callers therefore check the resulting state too.
    if (!QTest::qWaitFor([&model] { return !model.busy(); }, deadline))
        return QStringLiteral("still busy: ") + model.statusLine();
    // Success is the empty string, so a caller's QCOMPARE with QString() prints the status text
    // when the action failed.
    return model.failed() ? model.statusLine() : QString();
}

} // namespace

// Qt Test runs initTestCase() first and then the slots in their order of declaration, on this one
// object. Both tests use the same platform process and home directory, but each makes a model of
// its own.
class TestModelEndToEnd : public QObject
{
    Q_OBJECT

    DevPlatformProcess m_platform;
    // Holds the data directory and the marker file; the directory is removed with this object.
    QTemporaryDir m_home;
    LauncherSettings m_settings;
    MemoryPreferences m_preferences;

private slots:
    // A failed check here keeps Qt Test from running the tests at all, so they can rely on a
    // started platform and filled settings.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Has to come before the two network calls below, which are handed the platform.
        QVERIFY2(m_platform.start(), qPrintable(m_platform.error()));
        QVERIFY(DevPlatformNetwork::useInThisProcess(m_platform));
        // What the stand-in client inherits to reach the platform.
        DevPlatformNetwork::handToChildren(m_platform);
        // The development build's origin and content host, the bundle's client and a data folder below this home.
        m_settings.origin = QStringLiteral("https://platform.morvane.test");
        m_settings.contentHost = QStringLiteral("cdn.morvane.test");
        m_settings.clientExecutable =
            BundleLocation::applicationRoot() + QStringLiteral("/Contents/Resources/Client/cuo");
        // gameStartAndShutdown() builds the same relative path again to look for the client's
        // files, so both places must change together.
        m_settings.dataDirectory = m_home.filePath(QStringLiteral("share/Morvane/Desktop"));
    }

    // One account passes through every step, and each step needs the one before it: the password
    // set at registration is the one changed, and the recovery codes of the switch-on open the
    // later session.
    void accountLife()
    {
        const QString firstPassword = QStringLiteral("correct horse battery 1");
        const QString password = QStringLiteral("correct horse battery 2");
        LauncherModel model(m_settings, m_preferences);

        model.setAuthMode(AuthenticationMode::Register);
        model.setUsername(QStringLiteral("model_player"));
        model.setEmail(QStringLiteral("model@example.org"));
        model.setPassword(firstPassword);
        model.setPasswordConfirmation(firstPassword);
        // signIn() serves both modes: with Register set it creates the account and leaves it
        // signed in.
        QCOMPARE(perform(model, &LauncherModel::signIn), QString());
        QCOMPARE(model.account()->username, QStringLiteral("model_player"));
        QCOMPARE(model.identity(), QStringLiteral("model_player"));

        QCOMPARE(perform(model, &LauncherModel::signOut), QString());
        QVERIFY(!model.account());

        // Only the password is typed again. The identity was filled in by the registration and
        // outlives the sign-out, while a sign-in empties the password field.
        model.setPassword(firstPassword);
        QCOMPARE(perform(model, &LauncherModel::signIn), QString());
        QVERIFY(model.account());

        model.setCurrentPassword(firstPassword);
        model.setNewPassword(password);
        model.setNewPasswordConfirmation(password);
        QCOMPARE(perform(model, &LauncherModel::changePassword), QString());
        QCOMPARE(model.message(), QStringLiteral("Parolanız değiştirildi. Diğer oturumlarınız kapatıldı."));

        model.setMfaPassword(password);
        QCOMPARE(perform(model, &LauncherModel::setupMFA), QString());
        QVERIFY(model.enrollment());
        // Copied now because the enrollment is gone once enableMFA() succeeds, and the switch-off
        // further down needs another code from the same secret.
        const QString secret = model.enrollment()->secret;

        model.setMfaCode(AuthenticatorApp::code(secret));
        QCOMPARE(perform(model, &LauncherModel::enableMFA), QString());
        QVERIFY(model.account()->mfaEnabled);
        QVERIFY(!model.enrollment());
        const QStringList recoveryCodes = model.recoveryCodes();
        QVERIFY(!recoveryCodes.isEmpty());

        QCOMPARE(perform(model, &LauncherModel::signOut), QString());
        // Signing in with the new password shows that the platform really took the change over.
        model.setPassword(password);
        // A recovery code goes into the same field as a code from the authenticator.
        model.setCode(recoveryCodes.first());
        QCOMPARE(perform(model, &LauncherModel::signIn), QString());
        QVERIFY(model.account()->mfaEnabled);

        model.setMfaPassword(password);
        model.setMfaCode(AuthenticatorApp::code(secret));
        QCOMPARE(perform(model, &LauncherModel::disableMFA), QString());
        QVERIFY(!model.account()->mfaEnabled);

        QCOMPARE(perform(model, &LauncherModel::signOut), QString());
        QVERIFY(!model.account() && !model.api());
        QCOMPARE(model.message(), QStringLiteral("Oturumunuz kapatıldı."));
    }

    void gameStartAndShutdown()
    {
        const QString marker = m_home.filePath(QStringLiteral("character-screen"));
        // Set before launch(), because a child process gets the environment as it is when it
        // starts.
        qputenv("CLASSICUO_PLATFORM_PROBE", marker.toUtf8());
        LauncherModel model(m_settings, m_preferences);
        model.setIdentity(QStringLiteral("demo"));
        model.setPassword(QStringLiteral("morvane-demo-2026"));
        QCOMPARE(perform(model, &LauncherModel::signIn), QString());
        // Kept for the log path below, which has a folder named by the account's id; after
        // shutdown() there is no account to ask.
        const QString userId = model.account()->id;

        QCOMPARE(perform(model, &LauncherModel::launch), QString());
        QCOMPARE(model.message(), QStringLiteral("Oyun açılıyor. Karakterinizi oyun penceresinde seçin."));
        QVERIFY(model.running() && model.game());
        // Taken while the model still holds the game. The check after the shutdown sends signal 0
        // to this id, which delivers nothing and only tells whether the process exists.
        const qint64 pid = model.game()->processId();
        // launch() may end before the client has got as far as writing the marker, so the file is
        // polled for.
        QVERIFY(QTest::qWaitFor([&marker] { return QFile::exists(marker); }, deadline));
        const QString desktop = m_home.filePath(QStringLiteral("share/Morvane/Desktop"));
        QVERIFY(QFile::exists(desktop + QLatin1Char('/') + userId + QStringLiteral("/client.log")));
        // QDir counts "." and ".." as entries, so a count of 3 means one real entry and an empty
        // folder would give 2.
        QVERIFY(QDir(desktop + QStringLiteral("/Assets/tr")).count() > 2);

        // The game and the account are gone from the model as soon as this returns; the logout
        // request goes on in the background.
        model.shutdown();
        QVERIFY(!model.running() && !model.game() && !model.account());
        // A spy sees only signals emitted after it was made. This works because the logout ends
        // later, while wait() runs the event loop.
        QSignalSpy logoutEnded(&model, &LauncherModel::backgroundLogoutsEnded);
        QVERIFY(logoutEnded.wait(deadline));
        // The client ends on the termination request, which closes its game connection; the platform logs a
        // request when it has ended.
        QVERIFY(QTest::qWaitFor([pid] { return ::kill(pid_t(pid), 0) != 0; }, deadline));
        QVERIFY(QTest::qWaitFor([this] { return m_platform.output().contains("GET /transport"); }, deadline));
        QVERIFY2(m_platform.output().contains("POST /api/logout 200"), qPrintable(m_platform.output()));
        // Neither the shutdown nor the background logout writes to the status line, so the text of
        // the launch is still there.
        QCOMPARE(model.message(), QStringLiteral("Oyun açılıyor. Karakterinizi oyun penceresinde seçin."));
    }
};

QTEST_GUILESS_MAIN(TestModelEndToEnd)
#include "tst_model_e2e.moc"
