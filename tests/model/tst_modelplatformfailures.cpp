// A platform that stops answering, breaks off an answer or redirects: every account action ends with the
// failure in the status line, the launcher keeps running and the player can act again.
#include "ModelTestCase.h"
#include "support/NetworkError.h"

#include <QNetworkProxy>
#include <QScopeGuard>
#include <QTcpServer>

#include <chrono>

using namespace std::chrono_literals;

namespace {

enum class Action { SignIn, Register, SignOut, ChangePassword, SetupMFA, EnableMFA, DisableMFA, SessionReread };
// NoAnswer: the platform takes the request and never answers; ProxyStopped: the proxy (the development
// platform's own, stopped) takes the connection and never answers the tunnel request.
enum class Fault { NoAnswer, ProxyStopped, ClosedMidAnswer, Redirect };

const QString newPassword = QStringLiteral("n").repeated(15);

ScriptedAnswer faulty(Fault fault)
{
    switch (fault) {
    case Fault::NoAnswer:
        return ScriptedAnswer::silent();
    case Fault::ProxyStopped:
        return ScriptedAnswer::json(200, ModelFixture::session()); // never reached
    case Fault::ClosedMidAnswer: {
        ScriptedAnswer answer = ScriptedAnswer::json(200, ModelFixture::session());
        answer.cut = ScriptedAnswer::Cut::Drop;
        answer.cutAfterBytes = 10;
        return answer;
    }
    case Fault::Redirect:
        return ScriptedAnswer::redirect(302, "https://platform.morvane.test/elsewhere");
    }
    return {};
}

NetworkError::Kind failureOf(Fault fault)
{
    switch (fault) {
    case Fault::NoAnswer:
    case Fault::ProxyStopped:
        return NetworkError::Kind::TimedOut;
    case Fault::ClosedMidAnswer:
        return NetworkError::Kind::ConnectionLost;
    case Fault::Redirect:
        return NetworkError::Kind::Cancelled; // a refused redirect
    }
    return NetworkError::Kind::Other;
}

} // namespace

class TestModelPlatformFailures : public ModelTestCase
{
    Q_OBJECT

private slots:
    void launcherOutlivesTheFailure_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QByteArray>("endpoint");
        QTest::addColumn<Fault>("fault");
        const QList<std::tuple<const char *, Action, QByteArray>> actions{
            {"sign-in", Action::SignIn, "/api/login"},
            {"registration", Action::Register, "/api/register"},
            {"sign-out", Action::SignOut, "/api/logout"},
            {"password change", Action::ChangePassword, "/api/password"},
            {"two-step set-up", Action::SetupMFA, "/api/mfa/setup"},
            {"two-step switch-on", Action::EnableMFA, "/api/mfa/enable"},
            {"two-step switch-off", Action::DisableMFA, "/api/mfa/disable"},
            {"session re-read", Action::SessionReread, "/api/session"},
        };
        const QList<std::pair<const char *, Fault>> faults{
            {"no answer", Fault::NoAnswer},
            {"proxy stopped", Fault::ProxyStopped},
            {"closed mid-answer", Fault::ClosedMidAnswer},
            {"302", Fault::Redirect},
        };
        for (const auto &[actionName, action, endpoint] : actions) {
            for (const auto &[faultName, fault] : faults) {
                // The refused password change that leads to the re-read needs a working proxy.
                if (action == Action::SessionReread && fault == Fault::ProxyStopped)
                    continue;
                QTest::addRow("%s, %s", actionName, faultName) << action << endpoint << fault;
            }
        }
    }

    void launcherOutlivesTheFailure()
    {
        QFETCH(Action, action);
        QFETCH(QByteArray, endpoint);
        QFETCH(Fault, fault);
        // The model holds the only reference to each client, as in the window: the failure path drops it.
        auto model =
            std::make_unique<LauncherModel>(m_fixture->settings, m_fixture->preferences, [](const QString &locale) {
                auto api = PlatformAPI::create(locale, SessionConfiguration::ephemeral(),
                                               QStringLiteral("https://platform.morvane.test"),
                                               QStringLiteral("cdn.morvane.test"));
                // Long enough for a loaded machine, short enough for a table of silent servers.
                api->setRequestTimeout(1500ms);
                return api;
            });
        const bool signedInFirst = action != Action::SignIn && action != Action::Register;
        if (signedInFirst)
            QVERIFY(m_fixture->signIn(*model, action == Action::DisableMFA));
        platform().answer(endpoint, faulty(fault));
        // Connections made from now on go to a proxy that accepts them and never says a word.
        QTcpServer stoppedProxy;
        QVERIFY(stoppedProxy.listen(QHostAddress::LocalHost));
        const QNetworkProxy workingProxy = QNetworkProxy::applicationProxy();
        const auto restoreProxy = qScopeGuard([&workingProxy] { QNetworkProxy::setApplicationProxy(workingProxy); });
        if (fault == Fault::ProxyStopped)
            QNetworkProxy::setApplicationProxy(
                QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), stoppedProxy.serverPort()));

        switch (action) {
        case Action::SignIn:
            model->setIdentity(QStringLiteral("ayse"));
            model->setPassword(QStringLiteral("secret"));
            model->signIn();
            break;
        case Action::Register:
            model->setAuthMode(AuthenticationMode::Register);
            model->setUsername(QStringLiteral("ayse01"));
            model->setEmail(QStringLiteral("ayse@example.org"));
            model->setPassword(newPassword);
            model->setPasswordConfirmation(newPassword);
            model->signIn();
            break;
        case Action::SignOut:
            model->signOut();
            break;
        case Action::ChangePassword:
        case Action::SessionReread:
            // A refused password change makes the launcher re-read the session, which then fails.
            if (action == Action::SessionReread)
                platform().answer("/api/password", ScriptedAnswer::json(401, ModelFixture::error("Oturum geçersiz.")));
            model->setCurrentPassword(QStringLiteral("old password"));
            model->setNewPassword(newPassword);
            model->setNewPasswordConfirmation(newPassword);
            model->changePassword();
            break;
        case Action::SetupMFA:
            model->setMfaPassword(QStringLiteral("mfa password"));
            model->setupMFA();
            break;
        case Action::EnableMFA:
            model->setMfaCode(QStringLiteral("222222"));
            model->enableMFA();
            break;
        case Action::DisableMFA:
            model->setMfaPassword(QStringLiteral("mfa password"));
            model->setMfaCode(QStringLiteral("222222"));
            model->disableMFA();
            break;
        }
        QVERIFY(model->busy());
        QVERIFY(ModelFixture::waitIdle(*model));
        // What Qt queued for the failed reply runs now; a client destroyed under it would crash here.
        QTest::qWait(100);
        QVERIFY(fault == Fault::ProxyStopped || m_fixture->requestTargets().contains(endpoint));
        QNetworkProxy::setApplicationProxy(workingProxy);

        switch (action) {
        case Action::SignOut:
            // Signing out locally does not depend on the server hearing of it.
            QVERIFY(!model->failed());
            QCOMPARE(model->message(), QStringLiteral("Oturumunuz kapatıldı."));
            QVERIFY(!model->account());
            break;
        case Action::SessionReread:
            // A re-read that fails changes nothing: the refusal is shown and the player stays signed in.
            QVERIFY(model->failed());
            QCOMPARE(model->message(), QStringLiteral("Oturum geçersiz."));
            QVERIFY(model->account());
            break;
        default:
            QVERIFY(model->failed());
            QCOMPARE(model->message(), NetworkError::sourceText(failureOf(fault)));
            QCOMPARE(model->account().has_value(), signedInFirst);
            break;
        }

        // The platform answers again: the player signs out if still signed in, then signs in.
        m_fixture->network().reset();
        if (model->account()) {
            platform().answer("/api/logout", ScriptedAnswer::json(200, "{}"));
            model->signOut();
            QVERIFY(ModelFixture::waitIdle(*model));
            QVERIFY(!model->failed() && !model->account());
        }
        model->setAuthMode(AuthenticationMode::SignIn);
        QVERIFY(m_fixture->signIn(*model));
        QVERIFY(!model->failed());
    }
};

QTEST_MAIN(TestModelPlatformFailures)
#include "tst_modelplatformfailures.moc"
