// The window under the player's keyboard and pointer on the offscreen platform: the Tab order of every screen,
// where the focus goes when the card's content changes, Return in the account forms, line breaks in single-line
// fields and a double click that outlives the content it was meant for.
#include "PreparedModel.h"
#include "WindowFixture.h"
#include "ui/UiTexts.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QSignalSpy>
#include <QStyleHints>

// Receives the addresses that QDesktopServices would hand to the browser.
class OpenedLinks : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

namespace {

const QStringList footer{"social-twitter", "social-instagram", "social-discord"};
const QStringList signedOutTop{"display-language", "authentication-mode"};
const QStringList signedInTop{"sign-out", "launch-game", "security-tab"};

QWidget *findNamed(QWidget *window, const QString &name)
{
    if (QWidget *widget = WindowFixture::find(window, name))
        return widget;
    return WindowFixture::buttonTitled(window, name);
}

// Brings the window to a screen the way the player gets there; each step is one of the words below.
bool reach(QWidget *window, LauncherModel &model, const QStringList &steps)
{
    for (const QString &step : steps) {
        if (step == "account" || step == "account-mfa") {
            prepare(model, [&](PreviewState &state) { state.account = testAccount(step == "account-mfa"); });
        } else if (step.startsWith("tab:")) {
            WindowFixture::choose(window, "security-tab", step.mid(4));
        } else if (step.startsWith("mode:")) {
            WindowFixture::choose(window, "authentication-mode", step.mid(5));
        } else if (step == "enroll") {
            prepare(model, [&](PreviewState &state) {
                state.enrollment = MFAEnrollment{QStringLiteral("QXRT7NVBMW3KLZSA"), QByteArray("no image")};
            });
        } else if (step == "fill") {
            // Every form complete, so that every main button is enabled and takes its place in the chain.
            const QString strong = QStringLiteral("correct-horse-15");
            model.setIdentity("ayse");
            model.setUsername("ayse_01");
            model.setEmail("ayse@example.org");
            model.setPassword(strong);
            model.setPasswordConfirmation(strong);
            model.setCurrentPassword("old password");
            model.setNewPassword(strong);
            model.setNewPasswordConfirmation(strong);
            model.setPasswordCode("123456");
            model.setMfaPassword("secret");
            model.setMfaCode("123456");
        } else if (step == "codes") {
            prepare(model, [&](PreviewState &state) { state.recoveryCodes = {"preview-code-0", "preview-code-1"}; });
        } else if (step == "dismiss" || step == "sign-out") {
            const QString id = step == "dismiss" ? "dismiss-recovery-codes" : "sign-out";
            QWidget *button = WindowFixture::find(window, id);
            if (!button)
                return false;
            QTest::mouseClick(button, Qt::LeftButton);
            if (!QTest::qWaitFor([&] { return !WindowFixture::find(window, id); }))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

class TestLauncherInput : public QObject
{
    Q_OBJECT

    WindowFixture m_fixture;

private slots:
    void init() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(400); }

    void tabFollowsTheVisualOrderOfEveryScreen_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("chain"); // from the first field until Tab comes back to it, forms complete

        const QStringList signIn{"login-identity", "login-password", "login-code", "sign-in"};
        const QStringList registration{"register-username", "register-email", "login-password",
                                       "register-password-confirmation", "register"};
        const QStringList password{"current-password", "new-password", "new-password-confirmation", "change-password"};
        const QStringList passwordWithCode{"current-password", "new-password", "new-password-confirmation",
                                           "password-code", "change-password"};
        const QStringList signedOut = footer + signedOutTop;
        const QStringList signedIn = footer + signedInTop;

        QTest::newRow("sign-in") << QStringList{} << signIn + signedOut;
        QTest::newRow("registration") << QStringList{"mode:register"} << registration + signedOut;
        QTest::newRow("sign-in after registration")
            << QStringList{"mode:register", "mode:signIn"} << signIn + signedOut;
        QTest::newRow("sign-in after sign-out") << QStringList{"account", "sign-out"} << signIn + signedOut;
        QTest::newRow("password") << QStringList{"account"} << password + signedIn;
        QTest::newRow("password with two-step") << QStringList{"account-mfa"} << passwordWithCode + signedIn;
        QTest::newRow("password after the two-step tab")
            << QStringList{"account", "tab:mfa", "tab:password"} << password + signedIn;
        QTest::newRow("set-up") << QStringList{"account", "tab:mfa"}
                                << QStringList{"mfa-password", "setup-mfa"} + signedIn;
        QTest::newRow("enrollment") << QStringList{"account", "tab:mfa", "enroll"}
                                    << QStringList{"mfa-enable-code", "enable-mfa", UiTexts::cancel} + signedIn +
                                           QStringList{"mfa-setup-key"};
        QTest::newRow("recovery codes") << QStringList{"account-mfa", "tab:mfa", "codes"}
                                        << QStringList{UiTexts::copyCodes, "dismiss-recovery-codes"} + signedIn;
        QTest::newRow("switch-off after the recovery codes")
            << QStringList{"account-mfa", "tab:mfa", "codes", "dismiss"}
            << QStringList{"mfa-password", "mfa-disable-code", "disable-mfa"} + signedIn;
    }

    void tabFollowsTheVisualOrderOfEveryScreen()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, chain);
        auto window = m_fixture.makeActiveWindow();
        QVERIFY(window);
        QVERIFY(reach(window.get(), window->view()->model(), steps + QStringList{"fill"}));
        QWidget *first = findNamed(window.get(), chain.first());
        QVERIFY(first);
        first->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), first);

        QStringList walked{WindowFixture::nameOf(first)};
        for (int step = 0; step < 2 * chain.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == first)
                break;
            walked.append(WindowFixture::nameOf(QApplication::focusWidget()));
        }
        QCOMPARE(walked.join(u' '), chain.join(u' '));

        // Shift+Tab walks the same chain backwards.
        QStringList back{WindowFixture::nameOf(first)};
        for (int step = 0; step < 2 * chain.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            if (QApplication::focusWidget() == first)
                break;
            back.prepend(WindowFixture::nameOf(QApplication::focusWidget()));
        }
        back.prepend(back.takeLast());
        QCOMPARE(back.join(u' '), chain.join(u' '));
    }

    // The player typed a name, Tab and a password: the password is in the password field, masked.
    void nameTabPasswordReturnSignsIn()
    {
        auto window = m_fixture.makeActiveWindow();
        QVERIFY(window);
        LauncherModel &model = window->view()->model();
        QCOMPARE(WindowFixture::nameOf(QApplication::focusWidget()), QStringLiteral("login-identity"));
        QTest::keyClicks(QApplication::focusWidget(), "ayse");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), "secret");
        QCOMPARE(model.identity(), QStringLiteral("ayse"));
        QCOMPARE(model.password(), QStringLiteral("secret"));
        QCOMPARE(model.code(), QString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(m_fixture.factoryCalls, 1);
    }

    void focusGoesToTheFirstFieldOfNewContent_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("focused"); // where the player's focus is before the change
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sign-out") << QStringList{"account"} << "sign-out"
                                  << "sign-out"
                                  << "login-identity";
        QTest::newRow("sign-out from the two-step tab") << QStringList{"account", "tab:mfa"} << "mfa-password"
                                                        << "sign-out"
                                                        << "login-identity";
        QTest::newRow("automatic sign-out") << QStringList{"account"} << "current-password"
                                            << "session lost"
                                            << "login-identity";
        QTest::newRow("recovery codes put away")
            << QStringList{"account-mfa", "tab:mfa", "codes"} << "dismiss-recovery-codes"
            << "dismiss"
            << "mfa-password";
        QTest::newRow("failed sign-in") << QStringList{} << "login-password"
                                        << "sign-in"
                                        << "login-password";
    }

    // Never a footer link: typing spaces there would open the link once per space.
    void focusGoesToTheFirstFieldOfNewContent()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, focused);
        QFETCH(QString, change);
        QFETCH(QString, expected);
        OpenedLinks links;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &links, "open");
        auto window = m_fixture.makeActiveWindow();
        QVERIFY(window);
        LauncherModel &model = window->view()->model();
        QVERIFY(reach(window.get(), model, before));
        findNamed(window.get(), focused)->setFocus(Qt::MouseFocusReason);

        if (change == "session lost") {
            model.clearAccount();
        } else if (change == "sign-in") {
            WindowFixture::type(window.get(), "login-identity", "ayse");
            WindowFixture::type(window.get(), "login-password", "secret");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(model.failed());
        } else {
            QVERIFY(reach(window.get(), model, {change}));
        }
        QTRY_COMPARE(WindowFixture::nameOf(QApplication::focusWidget()), expected);
        auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(field);
        const QString held = field->text();
        QTest::keyClicks(field, "   ");
        QCOMPARE(field->text(), held + QStringLiteral("   "));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(links.opened, QList<QUrl>());
        QCOMPARE(QApplication::focusWidget(), field);
    }

    void returnPressesTheMainButtonOfEachForm_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("typed"); // identifier, text, ...; Return is pressed in the last field
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("pressed");
        const QString strong = QStringLiteral("a-new-password-15");
        const QStringList change{"current-password",          "old password", "new-password", strong,
                                 "new-password-confirmation", strong};
        QTest::newRow("password, complete") << QStringList{"account"} << change << "change-password" << true;
        QTest::newRow("password, first field")
            << QStringList{"account"} << change + QStringList{"current-password", "d"} << "change-password" << true;
        QTest::newRow("password, incomplete")
            << QStringList{"account"} << QStringList{"current-password", "old password"} << "change-password" << false;
        QTest::newRow("password with code")
            << QStringList{"account-mfa"} << change + QStringList{"password-code", "123456"} << "change-password"
            << true;
        QTest::newRow("set-up") << QStringList{"account", "tab:mfa"} << QStringList{"mfa-password", "secret"}
                                << "setup-mfa" << true;
        QTest::newRow("set-up, empty") << QStringList{"account", "tab:mfa"} << QStringList{"mfa-password", ""}
                                       << "setup-mfa" << false;
        QTest::newRow("switch-off") << QStringList{"account-mfa", "tab:mfa"}
                                    << QStringList{"mfa-password", "secret", "mfa-disable-code", "123456"}
                                    << "disable-mfa" << true;
        QTest::newRow("switch-off without code")
            << QStringList{"account-mfa", "tab:mfa"} << QStringList{"mfa-password", "secret"} << "disable-mfa" << false;
        QTest::newRow("enrollment") << QStringList{"account", "tab:mfa", "enroll"}
                                    << QStringList{"mfa-enable-code", "123456"} << "enable-mfa" << true;
        QTest::newRow("enrollment, five digits") << QStringList{"account", "tab:mfa", "enroll"}
                                                 << QStringList{"mfa-enable-code", "12345"} << "enable-mfa" << false;
    }

    void returnPressesTheMainButtonOfEachForm()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, typed);
        QFETCH(QString, button);
        QFETCH(bool, pressed);
        auto window = m_fixture.makeWindow();
        QVERIFY(reach(window.get(), window->view()->model(), steps));
        auto *main = WindowFixture::find<QPushButton>(window.get(), button);
        QVERIFY(main);
        QSignalSpy clicks(main, &QPushButton::clicked);
        for (int i = 0; i + 1 < typed.size(); i += 2)
            QVERIFY(WindowFixture::type(window.get(), typed.at(i), typed.at(i + 1)));
        QWidget *field = WindowFixture::find(window.get(), typed.at(typed.size() - 2));
        // With a modifier Return is not the main button's key.
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(clicks.count(), 0);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(clicks.count(), pressed ? 1 : 0);
    }

    void singleLineFieldsKeepTheFirstLine_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("before"); // the field's text; | marks the cursor
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        QTest::newRow("password ending in a line feed") << "login-password"
                                                        << "|"
                                                        << "correct horse\n"
                                                        << "correct horse";
        QTest::newRow("carriage return and line feed") << "login-password"
                                                       << "|"
                                                       << "secret\r\n"
                                                       << "secret";
        QTest::newRow("two lines into the middle") << "login-identity"
                                                   << "ay|e"
                                                   << "s\nsomething else"
                                                   << "ayse";
        QTest::newRow("paragraph separator") << "login-code"
                                             << "|" << QStringLiteral("123456\u2029") << "123456";
        QTest::newRow("no line break") << "login-identity"
                                       << "a|"
                                       << "yse"
                                       << "ayse";
    }

    void singleLineFieldsKeepTheFirstLine()
    {
        QFETCH(QString, id);
        QFETCH(QString, before);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        auto window = m_fixture.makeActiveWindow();
        QVERIFY(window);
        LauncherModel &model = window->view()->model();
        auto *field = WindowFixture::find<QLineEdit>(window.get(), id);
        QVERIFY(field);
        WindowFixture::type(window.get(), id, QString(before).remove(u'|'));
        field->setCursorPosition(int(before.indexOf(u'|')));
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->text(), after);
        const QString held = id == "login-password" ? model.password()
                             : id == "login-code"   ? model.code()
                                                    : model.identity();
        QCOMPARE(held, after);

        // Text set into the field keeps its first line as well.
        field->setText(pasted + pasted);
        QVERIFY(!field->text().contains(u'\n') && !field->text().contains(u'\r'));
        QVERIFY(!field->text().contains(QChar(0x2029)));
    }

    // Sign-out ends at once, and the second click of a double click on it lands on the mode picker that is now
    // under the pointer: it must not choose the registration form.
    void secondClickOfADoubleClickDoesNotActOnNewContent()
    {
        auto window = m_fixture.makeActiveWindow();
        QVERIFY(window);
        LauncherModel &model = window->view()->model();
        prepare(model, [&](PreviewState &state) { state.account = testAccount(false); });
        // Long enough that a loaded machine still counts the second click as part of the double click.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(3000);
        QWidget *signOut = WindowFixture::find(window.get(), "sign-out");
        const QPoint point = signOut->mapTo(window.get(), signOut->rect().center());
        QTest::mouseClick(signOut, Qt::LeftButton, {}, signOut->rect().center());
        QTRY_VERIFY(!model.account());

        auto *picker = WindowFixture::find<SegmentedControl>(window.get(), "authentication-mode");
        QCOMPARE(window->childAt(point), picker);
        const QPoint onPicker = picker->mapFrom(window.get(), point);
        QVERIFY(picker->segmentRect(picker->indexOfTag("register")).contains(onPicker));
        QTest::mousePress(picker, Qt::LeftButton, {}, onPicker);
        QTest::mouseDClick(picker, Qt::LeftButton, {}, onPicker);
        QTest::mouseRelease(picker, Qt::LeftButton, {}, onPicker);
        QCOMPARE(model.authMode(), AuthenticationMode::SignIn);
        QVERIFY(WindowFixture::find(window.get(), "login-identity"));

        // A click elsewhere is no double click, and once the interval is over the picker answers again.
        QWidget *code = WindowFixture::find(window.get(), "login-code");
        QTest::mouseClick(code, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), code);
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(100);
        QTest::qWait(150);
        QTest::mouseClick(picker, Qt::LeftButton, {}, onPicker);
        QCOMPARE(model.authMode(), AuthenticationMode::Register);
    }

    // "Oyunu kapat" turns into "Oyunu başlat" as soon as the client has exited: neither the second click of a double
    // click nor a press held while it exits may start the game again.
    void gameButtonDoesNotStartWhatItJustClosed_data()
    {
        QTest::addColumn<bool>("exitWhileHeld");
        QTest::newRow("exit between the clicks") << false;
        QTest::newRow("exit while the button is held") << true;
    }

    void gameButtonDoesNotStartWhatItJustClosed()
    {
        QFETCH(bool, exitWhileHeld);
        auto window = m_fixture.makeActiveWindow();
        QVERIFY(window);
        LauncherModel &model = window->view()->model();
        prepare(model, [&](PreviewState &state) {
            state.account = testAccount(false);
            state.running = true;
        });
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(3000);
        QWidget *button = WindowFixture::find(window.get(), "stop-game");
        QVERIFY(button);
        const QPoint centre = button->rect().center();
        const StatusText before = model.message();

        if (exitWhileHeld) {
            QTest::mousePress(button, Qt::LeftButton, {}, centre);
            prepare(model, [&](PreviewState &state) { state.running = false; });
            QCOMPARE(button->objectName(), QStringLiteral("launch-game"));
            QTest::mouseMove(button, centre + QPoint(1, 0));
            QTest::mouseRelease(button, Qt::LeftButton, {}, centre);
        } else {
            QTest::mouseClick(button, Qt::LeftButton, {}, centre);
            prepare(model, [&](PreviewState &state) { state.running = false; });
            QCOMPARE(button->objectName(), QStringLiteral("launch-game"));
            QTest::mousePress(button, Qt::LeftButton, {}, centre);
            QTest::mouseDClick(button, Qt::LeftButton, {}, centre);
            QTest::mouseRelease(button, Qt::LeftButton, {}, centre);
        }
        QVERIFY(!model.busy());
        QVERIFY(!model.failed());
        QCOMPARE(model.message(), before);

        // A later click, once the double-click time is over, starts the game.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(100);
        QTest::qWait(150);
        QTest::mouseClick(button, Qt::LeftButton, {}, centre);
        QVERIFY(model.busy() || model.failed());
    }
};

QTEST_MAIN(TestLauncherInput)
#include "tst_launcherinput.moc"
