#include "ModelTestCase.h"
#include "PreparedModel.h"

#include "support/NetworkError.h"

#include <QSignalSpy>

class TestModelRunner : public ModelTestCase
{
    Q_OBJECT

private slots:
    void doubleStartRunsOnce()
    {
        auto model = m_fixture->makeModel();
        m_fixture->scriptSignIn();
        model->setIdentity(QStringLiteral("ayse"));
        model->setPassword(QStringLiteral("secret"));
        model->signIn();
        model->signIn();
        QVERIFY(ModelFixture::waitIdle(*model));
        QCOMPARE(m_fixture->clients.size(), 1);
        QCOMPARE(m_fixture->requestTargets(), (QList<QByteArray>{"/api/login", "/api/session"}));
        QVERIFY(model->account());
        QVERIFY(!model->failed());
    }

    void nothingStartsWhileTheClientRuns()
    {
        auto model = m_fixture->makeModel();
        QVERIFY(m_fixture->signIn(*model));
        prepare(*model, [&](PreviewState &state) { state.running = true; });
        const StatusText before = model->message();
        QSignalSpy changed(model.get(), &LauncherModel::changed);
        model->signOut();
        model->setupMFA();
        model->launch();
        QCOMPARE(changed.count(), 0);
        QVERIFY(!model->busy());
        QCOMPARE(model->message(), before);
        QTest::qWait(50);
        QVERIFY(platform().requests().isEmpty());
    }

    // An action refused with 401 or 403 while signed in: the session is re-read, and its outcome decides
    // whether the player stays signed in; the status line shows the action's own error either way.
    void rejectedSession_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("rereadStatus"); // 0: the re-read's connection drops
        QTest::addColumn<bool>("staysSignedIn");
        QTest::addColumn<bool>("mfaAfterwards");
        QTest::newRow("403, re-read refreshes the account") << 403 << 200 << true << true;
        QTest::newRow("401, re-read refreshes the account") << 401 << 200 << true << true;
        QTest::newRow("401, re-read 401") << 401 << 401 << false << false;
        QTest::newRow("403, re-read 401") << 403 << 401 << false << false;
        QTest::newRow("403, re-read 500") << 403 << 500 << true << false;
        QTest::newRow("403, re-read without answer") << 403 << 0 << true << false;
    }

    void rejectedSession()
    {
        QFETCH(int, status);
        QFETCH(int, rereadStatus);
        QFETCH(bool, staysSignedIn);
        QFETCH(bool, mfaAfterwards);
        auto model = m_fixture->makeModel();
        QVERIFY(m_fixture->signIn(*model));
        const QString actionError = QStringLiteral("Parola yanlış.");
        platform().answer("/api/password", ScriptedAnswer::json(status, ModelFixture::error(actionError)));
        if (rereadStatus == 200)
            platform().answer("/api/session", ScriptedAnswer::json(200, ModelFixture::session(true)));
        else if (rereadStatus == 0)
            platform().answer("/api/session", ScriptedAnswer::dropConnection());
        else
            platform().answer("/api/session",
                              ScriptedAnswer::json(rereadStatus, ModelFixture::error(QStringLiteral("Oturum yok."))));
        model->setCurrentPassword(QStringLiteral("old"));
        model->setNewPassword(QStringLiteral("x").repeated(15));
        model->setNewPasswordConfirmation(QStringLiteral("x").repeated(15));
        model->setIdentity(QStringLiteral("ayse"));
        model->changePassword();
        QVERIFY(ModelFixture::waitIdle(*model));

        QVERIFY(model->failed());
        QCOMPARE(model->message(), actionError);
        QCOMPARE(m_fixture->requestTargets().mid(0, 2), (QList<QByteArray>{"/api/password", "/api/session"}));
        QCOMPARE(model->account().has_value(), staysSignedIn);
        QCOMPARE(model->api() != nullptr, staysSignedIn);
        if (staysSignedIn) {
            QCOMPARE(model->account()->mfaEnabled, mfaAfterwards);
        } else {
            QCOMPARE(model->authMode(), AuthenticationMode::SignIn);
            QCOMPARE(model->identity(), QStringLiteral("ayse"));
            QVERIFY(model->password().isEmpty() && model->currentPassword().isEmpty());
        }
    }

    void transportFailureNeverRereads()
    {
        auto model = m_fixture->makeModel();
        QVERIFY(m_fixture->signIn(*model));
        platform().answer("/api/mfa/setup", ScriptedAnswer::dropConnection());
        model->setupMFA();
        QVERIFY(ModelFixture::waitIdle(*model));
        QVERIFY(model->failed());
        QVERIFY(model->account());
        // Qt sends a request again once when a kept-alive connection closes without an answer.
        QVERIFY(m_fixture->requestTargets().contains("/api/mfa/setup"));
        QVERIFY(!m_fixture->requestTargets().contains("/api/session"));
        QCOMPARE(model->message(), NetworkError::sourceText(NetworkError::Kind::ConnectionLost));
    }

    void refusedSignInIsShownWithoutSessionCheck()
    {
        auto model = m_fixture->makeModel();
        platform().answer("/api/login", ScriptedAnswer::json(401, ModelFixture::error(QStringLiteral("Hatalı."))));
        model->setIdentity(QStringLiteral("ayse"));
        model->setPassword(QStringLiteral("wrong"));
        model->signIn();
        QVERIFY(ModelFixture::waitIdle(*model));
        QVERIFY(model->failed());
        QCOMPARE(model->message(), QStringLiteral("Hatalı."));
        QCOMPARE(m_fixture->requestTargets(), (QList<QByteArray>{"/api/login"}));
    }

    void cancellationEndsQuietly()
    {
        auto model = m_fixture->makeModel();
        QVERIFY(m_fixture->signIn(*model));
        platform().answer("/api/mfa/setup", ScriptedAnswer::silent());
        platform().answer("/api/logout", ScriptedAnswer::json(200, "{}"));
        model->setupMFA();
        QVERIFY(QTest::qWaitFor([this] { return !platform().requests().isEmpty(); }, 10000));
        model->shutdown();
        QVERIFY(!model->hasOperationTask());
        QVERIFY(ModelFixture::waitIdle(*model));
        QVERIFY(!model->failed());
        QCOMPARE(model->message(), QStringLiteral("MFA kurulumu hazırlanıyor…"));
    }

    void bodyThatDoesNothingKeepsTheWorkingText()
    {
        auto model = m_fixture->makeModel();
        model->enableMFA();
        QVERIFY(ModelFixture::waitIdle(*model));
        QVERIFY(!model->failed());
        QCOMPARE(model->message(), QStringLiteral("Hesap ayarları güncelleniyor…"));
        QVERIFY(platform().requests().isEmpty());
    }

    // A prepared state keeps the promise that a platform client exists only for a signed-in player: one without an
    // account drops the session's client, one with an account keeps it.
    void preparedStateKeepsTheClientOnlyWithAnAccount_data()
    {
        QTest::addColumn<bool>("withAccount");
        QTest::newRow("without an account") << false;
        QTest::newRow("with an account") << true;
    }

    void preparedStateKeepsTheClientOnlyWithAnAccount()
    {
        QFETCH(bool, withAccount);
        auto model = m_fixture->makeModel();
        QVERIFY(m_fixture->signIn(*model));
        const std::shared_ptr<PlatformAPI> signedIn = model->api();
        PreviewState state;
        if (withAccount)
            state.account = model->account();
        QVERIFY(model->configurePreview(state));
        QCOMPARE(model->account().has_value(), withAccount);
        QCOMPARE(model->api(), withAccount ? signedIn : nullptr);
        QVERIFY(platform().requests().isEmpty());
    }

    // While an operation runs its end would overwrite a prepared state: it is refused and nothing changes.
    void preparedStateIsRefusedWhileAnOperationRuns()
    {
        auto model = m_fixture->makeModel();
        platform().answer("/api/login", ScriptedAnswer::silent());
        platform().answer("/api/logout", ScriptedAnswer::json(200, "{}"));
        model->setIdentity(QStringLiteral("ayse"));
        model->setPassword(QStringLiteral("secret"));
        model->signIn();
        QVERIFY(QTest::qWaitFor([this] { return !platform().requests().isEmpty(); }, 10000));
        QSignalSpy changed(model.get(), &LauncherModel::changed);
        PreviewState state;
        state.account = PlatformAccount{ModelFixture::userId, QStringLiteral("ayse"), {}, {}, false};
        QVERIFY(!model->configurePreview(state));
        QCOMPARE(changed.count(), 0);
        QVERIFY(model->busy());
        QVERIFY(!model->account());
        QVERIFY(model->api());
        QCOMPARE(model->message(), QStringLiteral("Hesabınız doğrulanıyor…"));
        model->shutdown();
        QVERIFY(ModelFixture::waitIdle(*model));
    }

    void droppedModelIsNotTouched()
    {
        auto model = m_fixture->makeModel();
        QVERIFY(m_fixture->signIn(*model));
        platform().answer("/api/mfa/disable",
                          ScriptedAnswer::json(401, ModelFixture::error(QStringLiteral("Oturum yok."))));
        model->disableMFA();
        model.reset();
        // The operation resumes after its model is gone; it must end without touching it (and without a
        // session re-read, which belongs to the dropped model). Once it has ended, nothing but the fixture holds
        // the platform client: the refusal was delivered and handled.
        QTRY_COMPARE_WITH_TIMEOUT(m_fixture->clients.constLast().use_count(), 1L, 20000);
        QCOMPARE(m_fixture->requestTargets(), (QList<QByteArray>{"/api/mfa/disable"}));
    }
};

QTEST_GUILESS_MAIN(TestModelRunner)
#include "tst_modelrunner.moc"
