// The window under the keyboard alone: Return and Enter on a focused button or link, where the focus goes after
// each step of the way (signed in, game started, two-step verification switched on), and that the focus can
// always be seen, however it came.
#include "OpenedAddresses.h"
#include "PreparedModel.h"
#include "WindowFixture.h"
#include "ui/UiTexts.h"

#include <QApplication>
#include <QDesktopServices>

namespace {

// An operation as the runner goes through it: busy, the body's changes, idle again.
template <typename Change> void operation(LauncherModel &model, Change change)
{
    prepare(model, [](PreviewState &state) { state.busy = true; });
    prepare(model, change);
    prepare(model, [](PreviewState &state) { state.busy = false; });
}

} // namespace

class TestLauncherKeyboard : public QObject
{
    Q_OBJECT

    WindowFixture m_fixture;
    OpenedAddresses m_addresses;

    // An active window signed in with two-step verification just switched on: its recovery codes are shown.
    std::unique_ptr<MorvaneLauncher> showingRecoveryCodes()
    {
        auto window = m_fixture.makeActiveWindow();
        if (!window)
            return nullptr;
        LauncherModel &model = window->view()->model();
        prepare(model, [&](PreviewState &state) { state.account = testAccount(true); });
        model.setSecurityTab(SecurityTab::MFA);
        prepare(model, [&](PreviewState &state) {
            state.recoveryCodes = {QStringLiteral("preview-code-0"), QStringLiteral("preview-code-1")};
        });
        return window;
    }

private slots:
    void initTestCase() { QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_addresses, "open"); }

    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    void init() { m_addresses.opened.clear(); }

    // Return and the keypad's Enter do what Space does on the focused control.
    void returnPressesTheFocusedControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::newRow("sign-out, Return") << "sign-out" << int(Qt::Key_Return);
        QTest::newRow("sign-out, Enter") << "sign-out" << int(Qt::Key_Enter);
        QTest::newRow("link, Return") << "social-discord" << int(Qt::Key_Return);
        QTest::newRow("link, Enter") << "social-instagram" << int(Qt::Key_Enter);
        QTest::newRow("codes kept, Return") << "dismiss-recovery-codes" << int(Qt::Key_Return);
    }

    void returnPressesTheFocusedControl()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        auto window = showingRecoveryCodes();
        QVERIFY(window);
        LauncherModel &model = window->view()->model();
        QWidget *widget = WindowFixture::find(window.get(), control);
        QVERIFY(widget);
        widget->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), widget);
        const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(widget, Qt::Key(key), modifiers);

        if (control == "sign-out")
            QTRY_VERIFY(!model.account());
        else if (control.startsWith("social-"))
            QCOMPARE(m_addresses.opened.size(), 1);
        else
            QVERIFY(model.recoveryCodes().isEmpty());
        // Nothing else happened: no other control took the key.
        if (!control.startsWith("social-"))
            QVERIFY(m_addresses.opened.isEmpty());
        QVERIFY(!model.failed());
    }

    // Where the keyboard is after each step: the next thing to do.
    void focusFollowsThePlayersNextStep_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("focus");
        QTest::newRow("signed in") << "sign-in"
                                   << "launch-game";
        QTest::newRow("registered") << "register"
                                    << "launch-game";
        QTest::newRow("game started") << "launch"
                                      << "stop-game";
        QTest::newRow("two-step switched on") << "enable" << UiTexts::copyCodes;
        QTest::newRow("switch-on refused") << "enable-refused"
                                           << "mfa-enable-code";
    }

    void focusFollowsThePlayersNextStep()
    {
        QFETCH(QString, step);
        QFETCH(QString, focus);
        auto window = m_fixture.makeActiveWindow();
        QVERIFY(window);
        LauncherModel &model = window->view()->model();
        if (step == "sign-in" || step == "register") {
            const QString first = step == "sign-in" ? "login-identity" : "register-username";
            if (step == "register")
                model.setAuthMode(AuthenticationMode::Register);
            WindowFixture::find(window.get(), first)->setFocus();
            operation(model, [](PreviewState &state) { state.account = testAccount(false); });
        } else if (step == "launch") {
            prepare(model, [&](PreviewState &state) { state.account = testAccount(false); });
            WindowFixture::find(window.get(), "launch-game")->setFocus();
            operation(model, [](PreviewState &state) { state.running = true; });
        } else {
            prepare(model, [&](PreviewState &state) { state.account = testAccount(false); });
            model.setSecurityTab(SecurityTab::MFA);
            prepare(model, [&](PreviewState &state) {
                state.enrollment = MFAEnrollment{QStringLiteral("QXRT7NVBMW3KLZSA"), QByteArray("no image")};
            });
            WindowFixture::find(window.get(), "mfa-enable-code")->setFocus();
            operation(model, [&](PreviewState &state) {
                if (step == "enable-refused")
                    return;
                state.recoveryCodes = {QStringLiteral("preview-code-0"), QStringLiteral("preview-code-1")};
                state.account = testAccount(true);
                state.enrollment = std::nullopt;
            });
        }
        QCOMPARE(WindowFixture::nameOf(QApplication::focusWidget()), focus);
    }

    // The focused control is drawn otherwise than when it is not focused, whether the keyboard or the pointer
    // brought the focus.
    void focusIsAlwaysVisible_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<Qt::FocusReason>("reason");
        for (const char *control : {"display-language", "social-twitter", "authentication-mode", "sign-in"}) {
            QTest::addRow("%s, Tab", control) << control << Qt::TabFocusReason;
            QTest::addRow("%s, click", control) << control << Qt::MouseFocusReason;
        }
    }

    void focusIsAlwaysVisible()
    {
        QFETCH(QString, control);
        QFETCH(Qt::FocusReason, reason);
        auto window = m_fixture.makeActiveWindow();
        QVERIFY(window);
        // Every form complete, so that the sign-in button is enabled.
        LauncherModel &model = window->view()->model();
        model.setIdentity(QStringLiteral("ayse"));
        model.setPassword(QStringLiteral("secret"));
        QWidget *widget = WindowFixture::find(window.get(), control);
        QVERIFY(widget);
        const QImage before = widget->grab().toImage();
        widget->setFocus(reason);
        QCOMPARE(QApplication::focusWidget(), widget);
        QVERIFY(widget->grab().toImage() != before);
    }

    // A focused button is marked by its border alone, also once the keyboard has moved the focus in the window
    // (when the style would add a focus box of its own inside the button): "Kopyalandı" showed one.
    void focusIsMarkedOnce_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("codes copied") << UiTexts::copyCodes;
        QTest::newRow("codes kept") << "dismiss-recovery-codes";
        QTest::newRow("sign-out") << "sign-out";
    }

    void focusIsMarkedOnce()
    {
        QFETCH(QString, button);
        auto window = showingRecoveryCodes();
        QVERIFY(window);
        QWidget *widget = WindowFixture::find(window.get(), button);
        if (!widget)
            widget = WindowFixture::buttonTitled(window.get(), button);
        QVERIFY(widget);
        if (button == UiTexts::copyCodes) {
            QTest::mouseClick(widget, Qt::LeftButton);
            QCOMPARE(qobject_cast<QPushButton *>(widget)->text(), UiTexts::codesCopied);
        }
        widget->setFocus(Qt::MouseFocusReason);
        QVERIFY(widget->hasFocus());
        window->setAttribute(Qt::WA_KeyboardFocusChange, false);
        const QImage byPointer = widget->grab().toImage();
        window->setAttribute(Qt::WA_KeyboardFocusChange, true);
        QCOMPARE(widget->grab().toImage(), byPointer);
    }
};

QTEST_MAIN(TestLauncherKeyboard)
#include "tst_launcherkeyboard.moc"
