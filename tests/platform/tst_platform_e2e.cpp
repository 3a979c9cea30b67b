// The whole account life against the development platform: register, session check, password change,
// two-step set-up and switch-on, sign-in with a code, switch-off and logout.
#include "AuthenticatorApp.h"
#include "DevPlatformNetwork.h"
#include "DevPlatformProcess.h"
#include "TaskRunner.h"
#include "platform/PlatformAPI.h"
#include "platform/PlatformError.h"

#include <QImage>
#include <QTest>

namespace {

// The description of an outcome's error, for the failure message of a check.
template <typename T> QString failure(const TaskRunner::Outcome<T> &outcome)
{
    const auto error = outcome.template errorAs<LauncherError>();
    return error ? error->description() : QStringLiteral("no launcher error");
}

// Gives a client with a fresh ephemeral session, so cookies and tokens of an earlier client do not
// carry over.
std::shared_ptr<PlatformAPI> newClient()
{
    return PlatformAPI::create(QStringLiteral("tr"), SessionConfiguration::ephemeral(),
                               QStringLiteral("https://platform.morvane.test"), QStringLiteral("cdn.morvane.test"));
}

} // namespace

class TestPlatformEndToEnd : public QObject
{
    Q_OBJECT

    DevPlatformProcess m_platform;

private slots:
    void initTestCase()
    {
        // Started without a demo password: the test registers the account it uses.
        QVERIFY2(m_platform.start(), qPrintable(m_platform.error()));
        QVERIFY(DevPlatformNetwork::useInThisProcess(m_platform));
    }

    void accountLife()
    {
        // The two passwords differ in their last character. The first is used to register and must
        // be refused after the change.
        const QString firstPassword = QStringLiteral("correct horse battery 1");
        const QString password = QStringLiteral("correct horse battery 2");
        auto api = newClient();

        const auto registered = TaskRunner::run(
            api->registerAccount(QStringLiteral("e2e_player"), QStringLiteral("e2e@example.org"), firstPassword));
        QVERIFY2(registered.succeeded(), qPrintable(failure(registered)));
        QCOMPARE(registered.value->username, QStringLiteral("e2e_player"));
        QCOMPARE(registered.value->email, QStringLiteral("e2e@example.org"));
        QVERIFY(!registered.value->mfaEnabled);
        // Registering also signs the client in, so the user id and the CSRF token are there
        // without a signIn() call.
        QCOMPARE(api->userID(), registered.value->id);
        QVERIFY(!api->csrf().isEmpty());

        const auto refreshed = TaskRunner::run(api->refreshAccount());
        QVERIFY(refreshed.succeeded());
        // Compares whole accounts: the session check must describe the same account as the
        // registration did.
        QCOMPARE(*refreshed.value, *registered.value);

        // The code is empty because two-step sign-in is still off.
        QVERIFY(TaskRunner::run(api->changePassword(firstPassword, password, QString())).succeeded());

        const auto enrollment = TaskRunner::run(api->setupMFA(password));
        QVERIFY(enrollment.succeeded());
        // QImage::fromData() gives a null image for bytes it cannot decode, so this proves that
        // the QR code can be shown.
        QVERIFY(!QImage::fromData(enrollment.value->qr).isNull());
        // Kept for the whole test, since codes are computed from it again after the client is
        // replaced.
        const QString secret = enrollment.value->secret;

        const auto recoveryCodes = TaskRunner::run(api->enableMFA(AuthenticatorApp::code(secret)));
        QVERIFY2(recoveryCodes.succeeded(), qPrintable(failure(recoveryCodes)));
        QVERIFY(!recoveryCodes.value->isEmpty());
        // enableMFA() updates the account held by the client; no refresh is made in between.
        QVERIFY(api->account()->mfaEnabled);

        QVERIFY(TaskRunner::run(api->logout()).succeeded());
        QVERIFY(!api->account() && api->csrf().isEmpty());

        // A new client, as after a restart: the old password is gone and the code is now asked for.
        api = newClient();
        const auto oldPassword = TaskRunner::run(api->signIn(QStringLiteral("e2e_player"), firstPassword, QString()));
        QCOMPARE(oldPassword.errorAs<PlatformError>()->statusCode(), std::optional(401));
        // Signs in by e-mail address, while the other sign-ins use the username. A correct
        // password without a code gets the same 401 as a wrong password.
        const auto withoutCode = TaskRunner::run(api->signIn(QStringLiteral("e2e@example.org"), password, QString()));
        QCOMPARE(withoutCode.errorAs<PlatformError>()->statusCode(), std::optional(401));
        const auto signedIn =
            TaskRunner::run(api->signIn(QStringLiteral("e2e_player"), password, AuthenticatorApp::code(secret)));
        QVERIFY2(signedIn.succeeded(), qPrintable(failure(signedIn)));
        QVERIFY(signedIn.value->mfaEnabled);
        QCOMPARE(signedIn.value->id, registered.value->id);

        // Switching off takes both the password and a current code.
        QVERIFY(TaskRunner::run(api->disableMFA(password, AuthenticatorApp::code(secret))).succeeded());
        QVERIFY(!api->account()->mfaEnabled);
        // The line above checked the client's own copy; this asks the platform whether the change
        // was stored.
        const auto afterDisable = TaskRunner::run(api->refreshAccount());
        QVERIFY(afterDisable.succeeded());
        QVERIFY(!afterDisable.value->mfaEnabled);

        QVERIFY(TaskRunner::run(api->logout()).succeeded());
        QVERIFY(!api->account() && api->userID().isEmpty() && api->csrf().isEmpty());
        // Logout closes the network session too, so another sign-in would need a new client, as
        // after the first logout.
        QVERIFY(api->session().isShutDown());
    }
};

QTEST_GUILESS_MAIN(TestPlatformEndToEnd)
#include "tst_platform_e2e.moc"
