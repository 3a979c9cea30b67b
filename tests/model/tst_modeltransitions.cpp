#include "PreparedModel.h"
#include "TestAccount.h"
#include "model/LauncherModel.h"
#include "model/MemoryPreferences.h"
#include "model/ModelTexts.h"

#include <QTest>

namespace {

const QString typed = QStringLiteral("typed");

void fillSignInFields(LauncherModel &model)
{
    model.setIdentity(QStringLiteral("ayse"));
    model.setUsername(QStringLiteral("ayse_01"));
    model.setEmail(QStringLiteral("a@b.co"));
    model.setPassword(typed);
    model.setPasswordConfirmation(typed);
    model.setCode(QStringLiteral("123456"));
}

void fillSecurityFields(LauncherModel &model)
{
    for (auto setter : {&LauncherModel::setCurrentPassword, &LauncherModel::setNewPassword,
                        &LauncherModel::setNewPasswordConfirmation, &LauncherModel::setPasswordCode,
                        &LauncherModel::setMfaPassword, &LauncherModel::setMfaCode})
        (model.*setter)(typed);
}

bool securityFieldsEmpty(const LauncherModel &model)
{
    for (auto getter :
         {&LauncherModel::currentPassword, &LauncherModel::newPassword, &LauncherModel::newPasswordConfirmation,
          &LauncherModel::passwordCode, &LauncherModel::mfaPassword, &LauncherModel::mfaCode}) {
        if (!(model.*getter)().isEmpty())
            return false;
    }
    return true;
}

bool securityFieldsFilled(const LauncherModel &model)
{
    for (auto getter :
         {&LauncherModel::currentPassword, &LauncherModel::newPassword, &LauncherModel::newPasswordConfirmation,
          &LauncherModel::passwordCode, &LauncherModel::mfaPassword, &LauncherModel::mfaCode}) {
        if ((model.*getter)() != typed)
            return false;
    }
    return true;
}

const MFAEnrollment enrollment{QStringLiteral("QXRT7NVBMW3KLZSA"), QByteArray("qr")};
const QStringList codes{QStringLiteral("code-1"), QStringLiteral("code-2")};

} // namespace

Q_DECLARE_METATYPE(AuthenticationMode)
Q_DECLARE_METATYPE(SecurityTab)

// What happens when the player changes a mode, a tab or a two-step step, and when the forms' buttons may be
// pressed: model functions, tested without a window.
class TestModelTransitions : public QObject
{
    Q_OBJECT

    // No test here reaches the platform or starts the game: the settings stay empty.
    const LauncherSettings m_settings;
    MemoryPreferences m_preferences;

private slots:
    void modeChangeEmptiesTheSecrets_data()
    {
        QTest::addColumn<AuthenticationMode>("from");
        QTest::addColumn<AuthenticationMode>("to");
        QTest::newRow("sign-in to registration") << AuthenticationMode::SignIn << AuthenticationMode::Register;
        QTest::newRow("registration to sign-in") << AuthenticationMode::Register << AuthenticationMode::SignIn;
    }

    void modeChangeEmptiesTheSecrets()
    {
        QFETCH(AuthenticationMode, from);
        QFETCH(AuthenticationMode, to);
        LauncherModel model(m_settings, m_preferences);
        model.setAuthMode(from);
        fillSignInFields(model);
        prepare(model, [&](PreviewState &state) {
            state.failed = true;
            state.message = QStringLiteral("Parola yanlış.");
        });

        model.setAuthMode(to);

        QCOMPARE(model.authMode(), to);
        QVERIFY(model.password().isEmpty() && model.passwordConfirmation().isEmpty() && model.code().isEmpty());
        QCOMPARE(model.identity(), QStringLiteral("ayse"));
        QCOMPARE(model.username(), QStringLiteral("ayse_01"));
        QCOMPARE(model.email(), QStringLiteral("a@b.co"));
        QVERIFY(!model.failed());
        QCOMPARE(model.message(), ModelTexts::initialMessage);
    }

    // The same mode again, or a mode set while signed in (no form is shown), changes nothing else.
    void modeKeptOrSignedInKeepsTheForm_data()
    {
        QTest::addColumn<AuthenticationMode>("to");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("same mode") << AuthenticationMode::Register << false;
        QTest::newRow("signed in") << AuthenticationMode::SignIn << true;
    }

    void modeKeptOrSignedInKeepsTheForm()
    {
        QFETCH(AuthenticationMode, to);
        QFETCH(bool, signedIn);
        LauncherModel model(m_settings, m_preferences);
        model.setAuthMode(AuthenticationMode::Register);
        if (signedIn)
            prepare(model, [&](PreviewState &state) { state.account = testAccount(false); });
        fillSignInFields(model);
        prepare(model, [&](PreviewState &state) {
            state.failed = true;
            state.message = QStringLiteral("Parola yanlış.");
        });

        model.setAuthMode(to);

        QCOMPARE(model.authMode(), to);
        QCOMPARE(model.password(), typed);
        QCOMPARE(model.passwordConfirmation(), typed);
        QCOMPARE(model.code(), QStringLiteral("123456"));
        QVERIFY(model.failed());
        QCOMPARE(model.message(), QStringLiteral("Parola yanlış."));
    }

    void tabChange_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<SecurityTab>("to");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("signed in, other tab") << true << SecurityTab::MFA << true;
        QTest::newRow("signed in, same tab") << true << SecurityTab::Password << false;
        QTest::newRow("before sign-in") << false << SecurityTab::MFA << false;
    }

    void tabChange()
    {
        QFETCH(bool, signedIn);
        QFETCH(SecurityTab, to);
        QFETCH(bool, emptied);
        LauncherModel model(m_settings, m_preferences);
        if (signedIn)
            prepare(model, [&](PreviewState &state) { state.account = testAccount(true); });
        fillSecurityFields(model);
        prepare(model, [&](PreviewState &state) {
            state.enrollment = enrollment;
            state.recoveryCodes = codes;
        });

        model.setSecurityTab(to);

        QCOMPARE(model.securityTab(), to);
        QVERIFY(emptied ? securityFieldsEmpty(model) : securityFieldsFilled(model));
        // The two-step steps in progress survive a look at the other tab.
        QVERIFY(model.enrollment());
        QCOMPARE(model.recoveryCodes(), codes);
    }

    void cancelEnrollmentForgetsItAndItsCode()
    {
        LauncherModel model(m_settings, m_preferences);
        prepare(model, [&](PreviewState &state) { state.account = testAccount(false); });
        model.setSecurityTab(SecurityTab::MFA);
        prepare(model, [&](PreviewState &state) { state.enrollment = enrollment; });
        model.setMfaPassword(typed);
        model.setMfaCode(QStringLiteral("123"));

        model.cancelEnrollment();

        QVERIFY(!model.enrollment());
        QVERIFY(model.mfaCode().isEmpty());
        QVERIFY(!model.busy());
        QVERIFY(!model.api());
        QCOMPARE(model.securityTab(), SecurityTab::MFA);
        QCOMPARE(model.mfaPassword(), typed);
    }

    void dismissRecoveryCodesKeepsTheRest()
    {
        LauncherModel model(m_settings, m_preferences);
        prepare(model, [&](PreviewState &state) {
            state.account = testAccount(true);
            state.recoveryCodes = codes;
            state.enrollment = enrollment;
            state.message = ModelTexts::mfaEnabled;
        });

        model.dismissRecoveryCodes();

        QVERIFY(model.recoveryCodes().isEmpty());
        QVERIFY(model.enrollment());
        QVERIFY(model.account());
        QCOMPARE(model.message(), ModelTexts::mfaEnabled);
    }

    // Without a running client the game button launches: the launch runs and, signed out, fails as a launch does.
    void startOrStopLaunchesWhenNothingRuns()
    {
        LauncherModel model(m_settings, m_preferences);
        model.startOrStop();
        QVERIFY(QTest::qWaitFor([&model] { return !model.busy(); }, 5000));
        QVERIFY(model.failed());
        QCOMPARE(model.message(), QStringLiteral("Önce hesabınıza giriş yapın."));
        QVERIFY(!model.running() && !model.game());
    }

    void enableNeedsSixDigits_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        QTest::newRow("six digits") << "012345" << true;
        QTest::newRow("five digits") << "12345" << false;
        QTest::newRow("seven digits") << "1234567" << false;
        QTest::newRow("leading space") << " 123456" << false;
        QTest::newRow("trailing line break") << "123456\n" << false;
        QTest::newRow("space between") << "123 456" << false;
        QTest::newRow("letter") << "12a456" << false;
        QTest::newRow("Arabic-Indic digits") << "\u0661\u0662\u0663\u0664\u0665\u0666" << false;
        QTest::newRow("full-width digits") << "\uff11\uff12\uff13\uff14\uff15\uff16" << false;
        QTest::newRow("empty") << "" << false;
    }

    void enableNeedsSixDigits()
    {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        LauncherModel model(m_settings, m_preferences);
        model.setMfaCode(code);
        QCOMPARE(model.canEnableMFA(), valid);
    }

    void setupAndSwitchOffNeedTheirFields_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("canSetup");
        QTest::addColumn<bool>("canDisable");
        QTest::newRow("nothing") << ""
                                 << "" << false << false;
        QTest::newRow("password only") << "secret"
                                       << "" << true << false;
        QTest::newRow("code only") << ""
                                   << "123456" << false << false;
        QTest::newRow("both") << "secret"
                              << "123456" << true << true;
        // Emptiness is that of the text as typed: a space counts as filled.
        QTest::newRow("spaces") << " "
                                << " " << true << true;
    }

    void setupAndSwitchOffNeedTheirFields()
    {
        QFETCH(QString, password);
        QFETCH(QString, code);
        LauncherModel model(m_settings, m_preferences);
        model.setMfaPassword(password);
        model.setMfaCode(code);
        QTEST(model.canSetupMFA(), "canSetup");
        QTEST(model.canDisableMFA(), "canDisable");
    }
};

QTEST_GUILESS_MAIN(TestModelTransitions)
#include "tst_modeltransitions.moc"
