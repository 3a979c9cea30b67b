#include "PreparedModel.h"
#include "model/LauncherModel.h"
#include "model/MemoryPreferences.h"

#include <QSignalSpy>
#include <QTest>

#include <numeric>

namespace {

QString repeated(const QString &unit, int count)
{
    return unit.repeated(count);
}

// An address of exactly count user-perceived characters, each local-part character a letter with a combining
// accent (two UTF-16 units), so that only a grapheme count gets the length right.
QString accentedAddress(int count)
{
    return repeated(QStringLiteral("e\u0301"), count - 4) + QStringLiteral("@b.c");
}

const QString validPassword = QStringLiteral("x").repeated(15);
const QString emoji = QStringLiteral("\U0001F600");

} // namespace

class TestModelFields : public QObject
{
    Q_OBJECT

    // No test here reaches the platform or starts the game: the settings stay empty.
    const LauncherSettings m_settings;
    MemoryPreferences m_preferences;

private slots:
    // Each value and the text that stands for it, both ways; a text of no value in any other spelling.
    void authenticationModeRawValues_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("mode"); // -1: no mode
        QTest::newRow("signIn") << "signIn" << int(AuthenticationMode::SignIn);
        QTest::newRow("register") << "register" << int(AuthenticationMode::Register);
        QTest::newRow("SignIn") << "SignIn" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void authenticationModeRawValues()
    {
        QFETCH(QString, raw);
        QFETCH(int, mode);
        const std::optional<AuthenticationMode> parsed = authenticationModeFromRaw(raw);
        QCOMPARE(parsed.has_value(), mode >= 0);
        if (parsed) {
            QCOMPARE(int(*parsed), mode);
            QCOMPARE(rawValue(*parsed), raw);
        }
    }

    void securityTabRawValues_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("tab"); // -1: no tab
        QTest::newRow("password") << "password" << int(SecurityTab::Password);
        QTest::newRow("mfa") << "mfa" << int(SecurityTab::MFA);
        QTest::newRow("MFA") << "MFA" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void securityTabRawValues()
    {
        QFETCH(QString, raw);
        QFETCH(int, tab);
        const std::optional<SecurityTab> parsed = securityTabFromRaw(raw);
        QCOMPARE(parsed.has_value(), tab >= 0);
        if (parsed) {
            QCOMPARE(int(*parsed), tab);
            QCOMPARE(rawValue(*parsed), raw);
        }
    }

    void initialState()
    {
        const LauncherModel model(m_settings, m_preferences);
        QCOMPARE(model.authMode(), AuthenticationMode::SignIn);
        QCOMPARE(model.securityTab(), SecurityTab::Password);
        QCOMPARE(model.message(),
                 QStringLiteral("Giriş yaptıktan sonra oyunu başlatabilir veya hesabınızı yönetebilirsiniz."));
        QVERIFY(!model.busy() && !model.running() && !model.failed());
        QVERIFY(!model.account() && !model.enrollment() && model.recoveryCodes().isEmpty());
        QVERIFY(!model.api() && !model.game() && !model.hasOperationTask());
    }

    // Every assignment notifies its own area, whether or not the value differs, and then the whole model; no
    // other area hears of it.
    void everyAssignmentNotifiesItsArea_data()
    {
        QTest::addColumn<QString>("assignment");
        QTest::addColumn<QList<int>>("expected"); // locale, fields, operation, account, game, download
        QTest::newRow("same identity twice") << "identity" << QList<int>{0, 2, 0, 0, 0, 0};
        QTest::newRow("a security field") << "mfaCode" << QList<int>{0, 1, 0, 0, 0, 0};
        QTest::newRow("same language") << "locale" << QList<int>{1, 0, 0, 0, 0, 0};
        QTest::newRow("same mode") << "authMode" << QList<int>{0, 0, 0, 1, 0, 0};
        QTest::newRow("same tab") << "securityTab" << QList<int>{0, 0, 0, 1, 0, 0};
        // The mode, the tab, the account, the enrollment and the codes; busy, failed and the status line.
        QTest::newRow("prepared state") << "preview" << QList<int>{0, 0, 3, 5, 1, 1};
    }

    void everyAssignmentNotifiesItsArea()
    {
        QFETCH(QString, assignment);
        QFETCH(QList<int>, expected);
        LauncherModel model(m_settings, m_preferences);
        QSignalSpy locale(&model, &LauncherModel::localeChanged);
        QSignalSpy fields(&model, &LauncherModel::fieldsChanged);
        QSignalSpy operation(&model, &LauncherModel::operationChanged);
        QSignalSpy account(&model, &LauncherModel::accountChanged);
        QSignalSpy game(&model, &LauncherModel::gameChanged);
        QSignalSpy download(&model, &LauncherModel::downloadChanged);
        QSignalSpy changed(&model, &LauncherModel::changed);
        if (assignment == "identity") {
            model.setIdentity(QStringLiteral("ayse"));
            model.setIdentity(QStringLiteral("ayse"));
        } else if (assignment == "mfaCode") {
            model.setMfaCode(QStringLiteral("123456"));
        } else if (assignment == "locale") {
            model.setLocale(model.locale());
        } else if (assignment == "authMode") {
            model.setAuthMode(AuthenticationMode::SignIn);
        } else if (assignment == "securityTab") {
            model.setSecurityTab(SecurityTab::Password);
        } else {
            QVERIFY(model.configurePreview(PreviewState()));
        }
        const QList<int> counts{int(locale.count()),  int(fields.count()), int(operation.count()),
                                int(account.count()), int(game.count()),   int(download.count())};
        QCOMPARE(counts, expected);
        QCOMPARE(int(changed.count()), std::accumulate(expected.begin(), expected.end(), 0));
    }

    void signInValidity_data()
    {
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("valid");
        QTest::newRow("name and password") << "ayse"
                                           << "p" << true;
        QTest::newRow("identity of spaces") << "   "
                                            << "p" << false;
        QTest::newRow("identity of Unicode spaces") << "\u2003\u00a0"
                                                    << "p" << false;
        QTest::newRow("surrounded name") << " name "
                                         << "p" << true;
        QTest::newRow("trailing line break") << "name\n"
                                             << "p" << true;
        QTest::newRow("empty identity") << ""
                                        << "p" << false;
        QTest::newRow("password of spaces") << "name"
                                            << "   " << true;
        QTest::newRow("empty password") << "name"
                                        << "" << false;
    }

    void signInValidity()
    {
        QFETCH(QString, identity);
        QFETCH(QString, password);
        QFETCH(bool, valid);
        LauncherModel model(m_settings, m_preferences);
        model.setIdentity(identity);
        model.setPassword(password);
        QCOMPARE(model.canAuthenticate(), valid);
    }

    void registrationValidity_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<bool>("valid");
        const QString p = validPassword;
        QTest::newRow("three letters") << "abc"
                                       << "a@b.c" << p << p << true;
        QTest::newRow("24 characters") << "a" + QStringLiteral("b1_").repeated(7) + "xx"
                                       << "a@b.c" << p << p << true;
        QTest::newRow("two letters") << "ab"
                                     << "a@b.c" << p << p << false;
        QTest::newRow("25 characters") << "a" + QStringLiteral("b").repeated(24) << "a@b.c" << p << p << false;
        QTest::newRow("leading digit") << "1abc"
                                       << "a@b.c" << p << p << false;
        QTest::newRow("leading underscore") << "_abc"
                                            << "a@b.c" << p << p << false;
        QTest::newRow("hyphen") << "ab-c"
                                << "a@b.c" << p << p << false;
        QTest::newRow("c cedilla") << "abç"
                                   << "a@b.c" << p << p << false;
        QTest::newRow("leading space") << " abc"
                                       << "a@b.c" << p << p << false;
        QTest::newRow("trailing line break") << "abc\n"
                                             << "a@b.c" << p << p << false;
        QTest::newRow("254 clusters") << "abc" << accentedAddress(254) << p << p << true;
        QTest::newRow("255 clusters") << "abc" << accentedAddress(255) << p << p << false;
        QTest::newRow("no dot after at") << "abc"
                                         << "a.b@c" << p << p << false;
        QTest::newRow("space") << "abc"
                               << "a b@c.d" << p << p << false;
        QTest::newRow("Unicode space") << "abc"
                                       << "a@b.c\u2003" << p << p << false;
        QTest::newRow("two at signs") << "abc"
                                      << "a@b@c.d" << p << p << false;
        QTest::newRow("14 units") << "abc"
                                  << "a@b.c" << p.left(14) << p.left(14) << false;
        QTest::newRow("128 units") << "abc"
                                   << "a@b.c" << repeated("x", 128) << repeated("x", 128) << true;
        QTest::newRow("129 units") << "abc"
                                   << "a@b.c" << repeated("x", 129) << repeated("x", 129) << false;
        QTest::newRow("emoji makes 15") << "abc"
                                        << "a@b.c" << repeated("x", 13) + emoji << repeated("x", 13) + emoji << true;
        QTest::newRow("emoji makes 14") << "abc"
                                        << "a@b.c" << repeated("x", 12) + emoji << repeated("x", 12) + emoji << false;
        QTest::newRow("emoji makes 129") << "abc"
                                         << "a@b.c" << repeated("x", 127) + emoji << repeated("x", 127) + emoji
                                         << false;
        QTest::newRow("composed and decomposed") << "abc"
                                                 << "a@b.c" << repeated("ç", 15) << repeated("c\u0327", 15) << true;
        QTest::newRow("different confirmation") << "abc"
                                                << "a@b.c" << p << p + "y" << false;
    }

    void registrationValidity()
    {
        QFETCH(QString, username);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(bool, valid);
        LauncherModel model(m_settings, m_preferences);
        model.setAuthMode(AuthenticationMode::Register);
        model.setUsername(username);
        model.setEmail(email);
        model.setPassword(password);
        model.setPasswordConfirmation(confirmation);
        QCOMPARE(model.canAuthenticate(), valid);
    }

    void passwordChangeValidity_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("mfa"); // -1: not signed in, 0: two-step off, 1: on
        QTest::addColumn<bool>("valid");
        const QString p = validPassword;
        QTest::newRow("not signed in, no code") << "old" << p << p << "" << -1 << true;
        QTest::newRow("two-step off, no code") << "old" << p << p << "" << 0 << true;
        QTest::newRow("two-step on, no code") << "old" << p << p << "" << 1 << false;
        QTest::newRow("two-step on, code") << "old" << p << p << "123456" << 1 << true;
        QTest::newRow("no current password") << "" << p << p << "" << 0 << false;
        QTest::newRow("14 units") << "old" << p.left(14) << p.left(14) << "" << 0 << false;
        QTest::newRow("128 units") << "old" << repeated("x", 128) << repeated("x", 128) << "" << 0 << true;
        QTest::newRow("129 units") << "old" << repeated("x", 129) << repeated("x", 129) << "" << 0 << false;
        QTest::newRow("composed and decomposed")
            << "old" << repeated("ç", 15) << repeated("c\u0327", 15) << "" << 0 << true;
        QTest::newRow("different confirmation") << "old" << p << p + "y"
                                                << "" << 0 << false;
    }

    void passwordChangeValidity()
    {
        QFETCH(QString, current);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(QString, code);
        QFETCH(int, mfa);
        QFETCH(bool, valid);
        LauncherModel model(m_settings, m_preferences);
        if (mfa >= 0)
            prepare(model, [&](PreviewState &state) {
                state.account = PlatformAccount{QStringLiteral("id"), {}, {}, {}, mfa == 1};
            });
        model.setCurrentPassword(current);
        model.setNewPassword(newPassword);
        model.setNewPasswordConfirmation(confirmation);
        model.setPasswordCode(code);
        QCOMPARE(model.canChangePassword(), valid);
    }

    void clearAccountKeepsTheForm()
    {
        LauncherModel model(m_settings, m_preferences);
        model.setAuthMode(AuthenticationMode::Register);
        model.setSecurityTab(SecurityTab::MFA);
        const QString text = QStringLiteral("t");
        for (auto setter : {&LauncherModel::setIdentity, &LauncherModel::setUsername, &LauncherModel::setEmail,
                            &LauncherModel::setPassword, &LauncherModel::setPasswordConfirmation,
                            &LauncherModel::setCode, &LauncherModel::setCurrentPassword, &LauncherModel::setNewPassword,
                            &LauncherModel::setNewPasswordConfirmation, &LauncherModel::setPasswordCode,
                            &LauncherModel::setMfaPassword, &LauncherModel::setMfaCode})
            (model.*setter)(text);
        prepare(model, [&](PreviewState &state) {
            state.message = text;
            state.account = PlatformAccount{QStringLiteral("id"), {}, {}, {}, true};
            state.enrollment = MFAEnrollment{QStringLiteral("secret"), QByteArray("png")};
            state.recoveryCodes = {QStringLiteral("r1")};
            state.failed = true;
        });

        model.clearAccount();

        QVERIFY(!model.account() && !model.api() && !model.enrollment() && model.recoveryCodes().isEmpty());
        QCOMPARE(model.authMode(), AuthenticationMode::SignIn);
        for (auto getter :
             {&LauncherModel::password, &LauncherModel::passwordConfirmation, &LauncherModel::code,
              &LauncherModel::currentPassword, &LauncherModel::newPassword, &LauncherModel::newPasswordConfirmation,
              &LauncherModel::passwordCode, &LauncherModel::mfaPassword, &LauncherModel::mfaCode})
            QVERIFY((model.*getter)().isEmpty());
        for (auto getter : {&LauncherModel::identity, &LauncherModel::username, &LauncherModel::email})
            QCOMPARE((model.*getter)(), text);
        QCOMPARE(model.message(), text);
        QCOMPARE(model.securityTab(), SecurityTab::MFA);
        QVERIFY(model.failed());
    }
};

QTEST_GUILESS_MAIN(TestModelFields)
#include "tst_modelfields.moc"
