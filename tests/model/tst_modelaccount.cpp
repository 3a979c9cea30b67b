#include "ModelTestCase.h"
#include "PreparedModel.h"
#include "platform/PlatformError.h"

#include <QBuffer>
#include <QImage>

namespace {

QJsonObject bodyOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

QByteArray enrollmentAnswer()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QJsonObject answer{{"secret", "JBSWY3DPEHPK3PXP"},
                             {"qr", QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64())}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

enum class Action { ChangePassword, SetupMFA, EnableMFA, DisableMFA };

using Getter = const QString &(LauncherModel::*)() const;
using Setter = void (LauncherModel::*)(const QString &);

struct SecurityField
{
    QString name;
    Getter get;
    Setter set;
    QString typed;
};

const QList<SecurityField> &securityFields()
{
    static const QString newPassword = QStringLiteral("n").repeated(15);
    static const QList<SecurityField> fields{
        {"currentPassword", &LauncherModel::currentPassword, &LauncherModel::setCurrentPassword, "old password"},
        {"newPassword", &LauncherModel::newPassword, &LauncherModel::setNewPassword, newPassword},
        {"newPasswordConfirmation", &LauncherModel::newPasswordConfirmation, &LauncherModel::setNewPasswordConfirmation,
         newPassword},
        {"passwordCode", &LauncherModel::passwordCode, &LauncherModel::setPasswordCode, "111111"},
        {"mfaPassword", &LauncherModel::mfaPassword, &LauncherModel::setMfaPassword, "mfa password"},
        {"mfaCode", &LauncherModel::mfaCode, &LauncherModel::setMfaCode, "222222"},
    };
    return fields;
}

} // namespace

class TestModelAccount : public ModelTestCase
{
    Q_OBJECT

private slots:
    void identityIsTrimmedAndPasswordSentAsTyped()
    {
        auto model = m_fixture->makeModel();
        model->setLocale(QStringLiteral("ru"));
        m_fixture->scriptSignIn();
        model->setIdentity(QStringLiteral(" ayse \n"));
        model->setPassword(QStringLiteral("  pass word  "));
        model->setCode(QStringLiteral("123456"));
        model->signIn();
        QVERIFY(ModelFixture::waitIdle(*model));

        const QJsonObject sent = bodyOf(platform().requests().first());
        QCOMPARE(sent.value("identity").toString(), QStringLiteral("ayse"));
        QCOMPARE(sent.value("password").toString(), QStringLiteral("  pass word  "));
        QCOMPARE(sent.value("code").toString(), QStringLiteral("123456"));
        QCOMPARE(m_fixture->clients.first()->locale(), QStringLiteral("ru"));
        QVERIFY(!model->failed());
        QCOMPARE(model->message(), QStringLiteral("Hesabınız hazır. Hazır olduğunuzda oyunu başlatın."));
        QCOMPARE(model->account()->id, ModelFixture::userId);
        QCOMPARE(model->identity(), QStringLiteral(" ayse \n"));
        QVERIFY(model->password().isEmpty() && model->code().isEmpty());
    }

    void failedSignInLeavesNoClient()
    {
        auto model = m_fixture->makeModel();
        // The refusal sets a cookie: the next attempt must not carry it.
        ScriptedAnswer refusal = ScriptedAnswer::json(401, ModelFixture::error(QStringLiteral("Parola yanlış.")));
        refusal.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "trace=1; Path=/; Secure; HttpOnly"));
        platform().answer("/api/login", refusal);
        model->setIdentity(QStringLiteral("ayse"));
        model->setPassword(QStringLiteral("wrong"));
        model->setCode(QStringLiteral("123"));
        model->signIn();
        QVERIFY(ModelFixture::waitIdle(*model));

        QVERIFY(model->failed());
        QCOMPARE(model->message(), QStringLiteral("Parola yanlış."));
        QCOMPARE(model->identity(), QStringLiteral("ayse"));
        QVERIFY(model->password().isEmpty() && model->code().isEmpty());
        QVERIFY(!model->api() && !model->account());
        QVERIFY(m_fixture->clients.first()->session().isShutDown());

        model->setPassword(QStringLiteral("wrong again"));
        model->signIn();
        QVERIFY(ModelFixture::waitIdle(*model));
        QCOMPARE(m_fixture->clients.size(), 2);
        QCOMPARE(platform().requests().size(), 2);
        QVERIFY(!platform().requests().last().hasHeader("Cookie"));
    }

    void registrationNamesTheIdentity()
    {
        auto model = m_fixture->makeModel();
        platform().answer("/api/register", ScriptedAnswer::json(200, "{}"));
        platform().answer("/api/session", ScriptedAnswer::json(200, ModelFixture::session()));
        const QString password = QStringLiteral("p").repeated(15);
        model->setAuthMode(AuthenticationMode::Register);
        model->setIdentity(QStringLiteral("old identity"));
        model->setUsername(QStringLiteral("Ayse_1"));
        model->setEmail(QStringLiteral("ayse@example.org"));
        model->setPassword(password);
        model->setPasswordConfirmation(password);
        model->signIn();
        QVERIFY(ModelFixture::waitIdle(*model));

        const QJsonObject sent = bodyOf(platform().requests().first());
        QCOMPARE(platform().requests().first().target, QByteArray("/api/register"));
        QCOMPARE(sent.value("username").toString(), QStringLiteral("Ayse_1"));
        QCOMPARE(sent.value("email").toString(), QStringLiteral("ayse@example.org"));
        QCOMPARE(sent.value("password").toString(), password);
        QCOMPARE(model->identity(), QStringLiteral("Ayse_1"));
        QCOMPARE(model->username(), QStringLiteral("Ayse_1"));
        QVERIFY(model->password().isEmpty() && model->passwordConfirmation().isEmpty());
        QCOMPARE(model->message(),
                 QStringLiteral("Hesabınız oluşturuldu. Oyunu başlatabilir veya hesap ayarlarınızı yapabilirsiniz."));
    }

    void factoryFailureKeepsTheForm()
    {
        LauncherModel model(m_fixture->settings, m_fixture->preferences,
                            [](const QString &) -> std::shared_ptr<PlatformAPI> {
                                throw PlatformError(QStringLiteral("Invalid display language"));
                            });
        model.setIdentity(QStringLiteral("ayse"));
        model.setPassword(QStringLiteral("secret"));
        model.setCode(QStringLiteral("123456"));
        model.signIn();
        QVERIFY(ModelFixture::waitIdle(model));
        QVERIFY(model.failed());
        QCOMPARE(model.message(), QStringLiteral("Invalid display language"));
        QCOMPARE(model.password(), QStringLiteral("secret"));
        QCOMPARE(model.code(), QStringLiteral("123456"));
        QVERIFY(!model.api() && !model.account());
    }

    void signInNotAllowedChangesNothingButTheStatus()
    {
        auto model = m_fixture->makeModel();
        model->setIdentity(QStringLiteral("   "));
        model->setPassword(QStringLiteral("secret"));
        model->signIn();
        QVERIFY(ModelFixture::waitIdle(*model));
        QVERIFY(m_fixture->clients.isEmpty());
        QCOMPARE(model->password(), QStringLiteral("secret"));
        QCOMPARE(model->message(), QStringLiteral("Hesabınız doğrulanıyor…"));
        QVERIFY(!model->failed());
    }

    void sessionOpenedDuringShutdownIsEnded()
    {
        auto model = m_fixture->makeModel();
        platform().answer("/api/login", ScriptedAnswer::json(200, R"({"csrf":"c-1"})"));
        platform().answer("/api/session", ScriptedAnswer::silent());
        platform().answer("/api/logout", ScriptedAnswer::json(200, "{}"));
        model->setIdentity(QStringLiteral("ayse"));
        model->setPassword(QStringLiteral("secret"));
        model->signIn();
        QVERIFY(QTest::qWaitFor([this] { return platform().requests().size() == 2; }, 10000));
        model->shutdown();
        QVERIFY(QTest::qWaitFor([this] { return m_fixture->requestTargets().contains("/api/logout"); }, 10000));
        QVERIFY(ModelFixture::waitIdle(*model));
        QVERIFY(!model->account() && !model->api() && !model->failed());
        QVERIFY(model->password().isEmpty());
    }

    // Which security fields each action empties, on success and on failure; the others keep what was typed.
    void securityFieldsAfterEachAction_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QByteArray>("endpoint");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("emptied");
        const QStringList all{"currentPassword", "newPassword", "newPasswordConfirmation",
                              "passwordCode",    "mfaPassword", "mfaCode"};
        const QByteArray refusal = ModelFixture::error(QStringLiteral("Kod yanlış."));
        QTest::newRow("password change") << int(Action::ChangePassword) << QByteArray("/api/password") << 200
                                         << QByteArray("{}") << all;
        QTest::newRow("password change refused")
            << int(Action::ChangePassword) << QByteArray("/api/password") << 400 << refusal << all;
        QTest::newRow("set-up") << int(Action::SetupMFA) << QByteArray("/api/mfa/setup") << 200 << enrollmentAnswer()
                                << QStringList{"mfaPassword", "mfaCode"};
        QTest::newRow("set-up refused") << int(Action::SetupMFA) << QByteArray("/api/mfa/setup") << 400 << refusal
                                        << QStringList{"mfaPassword"};
        QTest::newRow("switch-on") << int(Action::EnableMFA) << QByteArray("/api/mfa/enable") << 200
                                   << QByteArray(R"({"recoveryCodes":["r-1","r-2"]})") << QStringList{"mfaCode"};
        QTest::newRow("switch-on refused")
            << int(Action::EnableMFA) << QByteArray("/api/mfa/enable") << 400 << refusal << QStringList{"mfaCode"};
        QTest::newRow("switch-off") << int(Action::DisableMFA) << QByteArray("/api/mfa/disable") << 200
                                    << QByteArray("{}") << all;
        QTest::newRow("switch-off refused")
            << int(Action::DisableMFA) << QByteArray("/api/mfa/disable") << 400 << refusal << all;
    }

    void securityFieldsAfterEachAction()
    {
        QFETCH(int, action);
        QFETCH(QByteArray, endpoint);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, emptied);
        auto model = m_fixture->makeModel();
        const bool mfaBefore = Action(action) == Action::DisableMFA;
        QVERIFY(m_fixture->signIn(*model, mfaBefore));
        const MFAEnrollment earlier{QStringLiteral("EARLIER"), QByteArray("png")};
        prepare(*model, [&](PreviewState &state) {
            state.enrollment = earlier;
            state.recoveryCodes = {QStringLiteral("old-code")};
        });
        for (const SecurityField &field : securityFields())
            (model.get()->*field.set)(field.typed);
        platform().answer(endpoint, ScriptedAnswer::json(status, answer));

        switch (Action(action)) {
        case Action::ChangePassword:
            model->changePassword();
            break;
        case Action::SetupMFA:
            model->setupMFA();
            break;
        case Action::EnableMFA:
            model->enableMFA();
            break;
        case Action::DisableMFA:
            model->disableMFA();
            break;
        }
        QVERIFY(ModelFixture::waitIdle(*model));

        QCOMPARE(m_fixture->requestTargets(), QList<QByteArray>{endpoint});
        for (const SecurityField &field : securityFields()) {
            const QString now = (model.get()->*field.get)();
            QVERIFY2(now == (emptied.contains(field.name) ? QString() : field.typed), qPrintable(field.name));
        }
        const bool succeeded = status == 200;
        QCOMPARE(model->failed(), !succeeded);
        QVERIFY(model->account());
        if (!succeeded) {
            QCOMPARE(model->message(), QStringLiteral("Kod yanlış."));
            QCOMPARE(model->enrollment()->secret, earlier.secret);
            return;
        }
        switch (Action(action)) {
        case Action::ChangePassword:
            QCOMPARE(model->message(), QStringLiteral("Parolanız değiştirildi. Diğer oturumlarınız kapatıldı."));
            break;
        case Action::SetupMFA:
            QCOMPARE(model->enrollment()->secret, QStringLiteral("JBSWY3DPEHPK3PXP"));
            break;
        case Action::EnableMFA:
            QVERIFY(model->account()->mfaEnabled);
            QVERIFY(!model->enrollment());
            QCOMPARE(model->recoveryCodes(), (QStringList{"r-1", "r-2"}));
            break;
        case Action::DisableMFA:
            QVERIFY(!model->account()->mfaEnabled);
            QVERIFY(!model->enrollment());
            QVERIFY(model->recoveryCodes().isEmpty());
            break;
        }
    }

    void passwordChangeNeedsTheCodeWithTwoStepOn()
    {
        auto model = m_fixture->makeModel();
        QVERIFY(m_fixture->signIn(*model, true));
        const QString password = QStringLiteral("n").repeated(15);
        model->setCurrentPassword(QStringLiteral("old"));
        model->setNewPassword(password);
        model->setNewPasswordConfirmation(password);
        const StatusText before = model->message();
        model->changePassword();
        QVERIFY(!model->busy());
        QCOMPARE(model->message(), before);
        QCOMPARE(model->currentPassword(), QStringLiteral("old"));
        QTest::qWait(50);
        QVERIFY(platform().requests().isEmpty());
    }

    void signOutKeepsTheForm()
    {
        auto model = m_fixture->makeModel();
        QVERIFY(m_fixture->signIn(*model));
        platform().answer("/api/logout", ScriptedAnswer::json(200, "{}"));
        model->setUsername(QStringLiteral("yeni"));
        model->setEmail(QStringLiteral("yeni@example.org"));
        prepare(*model, [&](PreviewState &state) { state.recoveryCodes = {QStringLiteral("r-1")}; });
        const std::shared_ptr<PlatformAPI> client = model->api();
        model->signOut();
        QVERIFY(ModelFixture::waitIdle(*model));

        QCOMPARE(m_fixture->requestTargets(), QList<QByteArray>{"/api/logout"});
        QCOMPARE(platform().requests().first().header("X-CSRF-Token"), QByteArray("csrf-1"));
        QVERIFY(client->session().isShutDown());
        QVERIFY(!model->account() && !model->api() && model->recoveryCodes().isEmpty());
        QCOMPARE(model->identity(), QStringLiteral("ayse"));
        QCOMPARE(model->username(), QStringLiteral("yeni"));
        QCOMPARE(model->email(), QStringLiteral("yeni@example.org"));
        QCOMPARE(model->message(), QStringLiteral("Oturumunuz kapatıldı."));
    }
};

QTEST_MAIN(TestModelAccount)
#include "tst_modelaccount.moc"
