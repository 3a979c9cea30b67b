// The launcher window on the offscreen platform: header, language selector, status line, footer and the
// authentication panel, driven through widgets found by their automation identifiers.
#include "NearColour.h"
#include "PreparedModel.h"
#include "WindowFixture.h"
#include "locale/LauncherLocale.h"
#include "model/ModelTexts.h"
#include "support/FileSystemError.h"
#include "ui/BusyIndicator.h"
#include "ui/LauncherColors.h"
#include "ui/SegmentedControl.h"
#include "ui/UiTexts.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

QPushButton *submit(QWidget *window)
{
    auto *button = WindowFixture::find<QPushButton>(window, QStringLiteral("sign-in"));
    return button ? button : WindowFixture::find<QPushButton>(window, QStringLiteral("register"));
}

} // namespace

class TestLauncherWindow : public QObject
{
    Q_OBJECT

private slots:
    void submitFollowsTheFormOfEachMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("typed"); // identifier, text, identifier, text, ...
        QTest::addColumn<bool>("enabled");
        const QString longPassword = QStringLiteral("correct-horse-15");
        QTest::newRow("sign-in empty") << "signIn" << QStringList{} << false;
        QTest::newRow("sign-in without password") << "signIn" << QStringList{"login-identity", "ayse"} << false;
        QTest::newRow("sign-in identity of spaces")
            << "signIn" << QStringList{"login-identity", "   ", "login-password", "secret"} << false;
        QTest::newRow("sign-in complete, code empty")
            << "signIn" << QStringList{"login-identity", " ayse ", "login-password", " "} << true;
        const QStringList registration{"register-username", "ayse_01", "register-email", "a@b.co"};
        QTest::newRow("register valid") << "register"
                                        << registration + QStringList{"login-password", longPassword,
                                                                      "register-password-confirmation", longPassword}
                                        << true;
        QTest::newRow("register password of 14")
            << "register"
            << registration +
                   QStringList{"login-password", "fourteen-chars", "register-password-confirmation", "fourteen-chars"}
            << false;
        QTest::newRow("register confirmation differs")
            << "register"
            << registration +
                   QStringList{"login-password", longPassword, "register-password-confirmation", longPassword + "!"}
            << false;
        QTest::newRow("register user name starting with a digit") << "register"
                                                                  << QStringList{"register-username",
                                                                                 "1ayse",
                                                                                 "register-email",
                                                                                 "a@b.co",
                                                                                 "login-password",
                                                                                 longPassword,
                                                                                 "register-password-confirmation",
                                                                                 longPassword}
                                                                  << false;
    }

    void submitFollowsTheFormOfEachMode()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, typed);
        QFETCH(bool, enabled);
        WindowFixture fixture;
        auto window = fixture.makeWindow();
        WindowFixture::choose(window.get(), "authentication-mode", mode);
        const QString id = mode == "signIn" ? "sign-in" : "register";
        auto *button = WindowFixture::find<QPushButton>(window.get(), id);
        QVERIFY(button);
        QCOMPARE(button->text(), mode == "signIn" ? UiTexts::signIn : UiTexts::createAccount);
        for (int i = 0; i + 1 < typed.size(); i += 2)
            QVERIFY2(WindowFixture::type(window.get(), typed.at(i), typed.at(i + 1)), qPrintable(typed.at(i)));
        QCOMPARE(button->isEnabled(), enabled);

        // Busy: the button and the whole panel are disabled, whatever the form holds.
        prepare(window->view()->model(), [&](PreviewState &state) { state.busy = true; });
        QVERIFY(!button->isEnabled());
        prepare(window->view()->model(), [&](PreviewState &state) { state.busy = false; });
        QCOMPARE(button->isEnabled(), enabled);
    }

    void modeChangeEmptiesTheSecretsOnly()
    {
        WindowFixture fixture;
        auto window = fixture.makeWindow();
        LauncherModel &model = window->view()->model();
        WindowFixture::type(window.get(), "login-identity", "ayse");
        WindowFixture::type(window.get(), "login-password", "secret");
        WindowFixture::type(window.get(), "login-code", "123456");
        prepare(model, [&](PreviewState &state) {
            state.message = QStringLiteral("Sunucuya bağlanılamadı.");
            state.failed = true;
        });

        WindowFixture::choose(window.get(), "authentication-mode", "signIn"); // the chosen mode again: nothing happens
        QCOMPARE(model.password(), QStringLiteral("secret"));
        QCOMPARE(model.code(), QStringLiteral("123456"));
        QVERIFY(model.failed());

        WindowFixture::choose(window.get(), "authentication-mode", "register");
        QCOMPARE(model.authMode(), AuthenticationMode::Register);
        QCOMPARE(model.password(), QString());
        QCOMPARE(model.code(), QString());
        QVERIFY(!model.failed());
        QCOMPARE(model.message(), ModelTexts::initialMessage);
        QCOMPARE(model.identity(), QStringLiteral("ayse"));
        QVERIFY(!WindowFixture::find(window.get(), "login-identity")); // the sign-in rows are gone
        QVERIFY(WindowFixture::find(window.get(), "register-username")->isVisible());
        QVERIFY(WindowFixture::find(window.get(), "register-password-confirmation")->isVisible());
        auto *status = WindowFixture::find<QLabel>(window.get(), "launcher-status");
        QCOMPARE(status->text(), ModelTexts::initialMessage);
        QCOMPARE(status->palette().color(QPalette::WindowText), LauncherColors::secondaryLabel);

        WindowFixture::type(window.get(), "register-username", "ayse_01");
        WindowFixture::type(window.get(), "register-email", "a@b.co");
        WindowFixture::type(window.get(), "login-password", "correct-horse-15");
        WindowFixture::type(window.get(), "register-password-confirmation", "correct-horse-15");
        WindowFixture::choose(window.get(), "authentication-mode", "register");
        QCOMPARE(model.passwordConfirmation(), QStringLiteral("correct-horse-15"));

        // A change made by the model itself counts as well.
        model.setAuthMode(AuthenticationMode::SignIn);
        QCOMPARE(model.password(), QString());
        QCOMPARE(model.passwordConfirmation(), QString());
        QCOMPARE(model.username(), QStringLiteral("ayse_01"));
        QCOMPARE(model.email(), QStringLiteral("a@b.co"));
        QCOMPARE(WindowFixture::find<QLineEdit>(window.get(), "login-identity")->text(), QStringLiteral("ayse"));
        QCOMPARE(WindowFixture::find<QLineEdit>(window.get(), "login-password")->text(), QString());
    }

    // A form, tab panel or card content shown before comes back as it was built, not built again; meanwhile it is
    // out of the window.
    void switchingBackShowsWhatWasBuilt()
    {
        WindowFixture fixture;
        auto window = fixture.makeWindow();
        LauncherModel &model = window->view()->model();
        const auto find = [&window](const char *id) { return WindowFixture::find(window.get(), id); };

        const QPointer<QWidget> identity = find("login-identity");
        QVERIFY(identity);
        WindowFixture::choose(window.get(), "authentication-mode", "register");
        const QPointer<QWidget> username = find("register-username");
        QVERIFY(username && !find("login-identity"));
        WindowFixture::choose(window.get(), "authentication-mode", "signIn");
        QCOMPARE(find("login-identity"), identity.data());
        QVERIFY(!find("register-username"));
        WindowFixture::choose(window.get(), "authentication-mode", "register");
        QCOMPARE(find("register-username"), username.data());

        prepare(model, [&](PreviewState &state) { state.account = testAccount(); });
        const QPointer<QWidget> signOut = find("sign-out");
        const QPointer<QWidget> current = find("current-password");
        QVERIFY(signOut && current && !find("register-username"));
        WindowFixture::choose(window.get(), "security-tab", "mfa");
        const QPointer<QWidget> setup = find("setup-mfa");
        QVERIFY(setup && !find("current-password"));
        WindowFixture::choose(window.get(), "security-tab", "password");
        QCOMPARE(find("current-password"), current.data());
        WindowFixture::choose(window.get(), "security-tab", "mfa");
        QCOMPARE(find("setup-mfa"), setup.data());

        prepare(model, [&](PreviewState &state) { state.account = std::nullopt; });
        QCOMPARE(find("register-username"), username.data());
        QVERIFY(!find("sign-out"));
        prepare(model, [&](PreviewState &state) { state.account = testAccount(); });
        QCOMPARE(find("sign-out"), signOut.data());
        QCOMPARE(find("setup-mfa"), setup.data());
    }

    void busyDisablesTheWholePanel()
    {
        WindowFixture fixture;
        auto window = fixture.makeWindow();
        LauncherModel &model = window->view()->model();
        prepare(model, [&](PreviewState &state) { state.busy = true; });
        auto *picker = WindowFixture::find(window.get(), "authentication-mode");
        auto *identity = WindowFixture::find<QLineEdit>(window.get(), "login-identity");
        QVERIFY(!picker->isEnabled());
        QVERIFY(!identity->isEnabled());
        QVERIFY(!WindowFixture::find(window.get(), "login-password")->isEnabled());
        QVERIFY(WindowFixture::find<BusyIndicator>(window.get(), "launcher-activity")->isVisible());

        QTest::keyClicks(identity, "ayse");
        WindowFixture::choose(window.get(), "authentication-mode", "register");
        QCOMPARE(model.identity(), QString());
        QCOMPARE(model.authMode(), AuthenticationMode::SignIn);

        prepare(model, [&](PreviewState &state) { state.busy = false; });
        QVERIFY(picker->isEnabled());
        QVERIFY(identity->isEnabled());
        QVERIFY(!WindowFixture::find(window.get(), "launcher-activity")->isVisible());
    }

    void returnPressesOnlyAnEnabledSubmit()
    {
        WindowFixture fixture;
        auto window = fixture.makeWindow();
        LauncherModel &model = window->view()->model();
        WindowFixture::type(window.get(), "login-identity", "ayse");
        QTest::keyClick(WindowFixture::find(window.get(), "login-identity"), Qt::Key_Return);
        QTest::keyClick(window.get(), Qt::Key_Return);
        QCOMPARE(fixture.factoryCalls, 0);
        QCOMPARE(model.message(), ModelTexts::initialMessage);

        WindowFixture::type(window.get(), "login-password", "secret");
        QTest::keyClick(WindowFixture::find(window.get(), "login-password"), Qt::Key_Return);
        QTRY_COMPARE(fixture.factoryCalls, 1);
        QTRY_VERIFY(!model.busy());
        QCOMPARE(model.message(), WindowFixture::offline);
        QVERIFY(model.failed());
        auto *status = WindowFixture::find<QLabel>(window.get(), "launcher-status");
        QCOMPARE(status->text(), WindowFixture::offline); // a text no pack knows is shown as it is
        QCOMPARE(status->palette().color(QPalette::WindowText), LauncherColors::failure);

        // With a modifier, Return is not the default button's key, in a field or at the window.
        WindowFixture::type(window.get(), "login-password", "secret");
        QTest::keyClick(WindowFixture::find(window.get(), "login-password"), Qt::Key_Return, Qt::ShiftModifier);
        window->setFocus();
        QTest::keyClick(window.get(), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!model.busy());
        QCOMPARE(fixture.factoryCalls, 1);

        // With no focused widget the window takes the key; the enter key of the keypad counts too.
        QTest::keyClick(window.get(), Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE(fixture.factoryCalls, 2);
    }

    void languageSelectorIsLockedWhileBusyOrSignedIn()
    {
        WindowFixture fixture;
        auto window = fixture.makeWindow();
        LauncherModel &model = window->view()->model();
        auto *selector = WindowFixture::find<SegmentedControl>(window.get(), "display-language");
        QVERIFY(selector);
        QVERIFY(selector->isEnabled());
        QCOMPARE(selector->count(), 3);

        prepare(model, [&](PreviewState &state) { state.busy = true; });
        QVERIFY(!selector->isEnabled());
        prepare(model, [&](PreviewState &state) { state.busy = false; });
        model.setLocale(QStringLiteral("ru"));
        prepare(model, [&](PreviewState &state) { state.account = testAccount(); });
        QVERIFY(!selector->isEnabled());
        QCOMPARE(selector->selectedIndex(), 2);
        WindowFixture::choose(window.get(), "display-language", "en");
        QCOMPARE(model.locale(), QStringLiteral("ru"));

        prepare(model, [&](PreviewState &state) { state.account = std::nullopt; });
        QVERIFY(selector->isEnabled());
        WindowFixture::choose(window.get(), "display-language", "en");
        QCOMPARE(model.locale(), QStringLiteral("en"));
    }

    void languageChangeTranslatesTheWholeWindow_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("expected"); // selector label, field label, submit title, status line
        QTest::newRow("en") << "en"
                            << QStringList{"Display language", "Username or email", "Sign in",
                                           "Sign in to start the game or manage your account."};
        QTest::newRow("ru") << "ru"
                            << QStringList{"Язык интерфейса", "Имя пользователя или эл. почта", "Войти",
                                           "Войдите, чтобы запустить игру или управлять аккаунтом."};
    }

    void languageChangeTranslatesTheWholeWindow()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, expected);
        WindowFixture fixture;
        auto window = fixture.makeWindow();
        WindowFixture::choose(window.get(), "display-language", code);
        QCOMPARE(window->view()->model().locale(), code);
        auto *selector = WindowFixture::find<SegmentedControl>(window.get(), "display-language");
        const QStringList shown{
            selector->accessibleName(), WindowFixture::find(window.get(), "login-identity")->accessibleName(),
            submit(window.get())->text(), WindowFixture::find<QLabel>(window.get(), "launcher-status")->text()};
        QCOMPARE(shown, expected);
        // The language names are shown as written in every language.
        QCOMPARE(QStringList({selector->label(0), selector->label(1), selector->label(2)}),
                 QStringList({"English", "Türkçe", "Русский"}));
    }

    // A failure whose text has an argument is drawn in the language chosen after it, the argument filled in.
    void failureFollowsTheLanguage()
    {
        WindowFixture fixture;
        const QString folder = QStringLiteral("/m/ayse");
        const FileSystemError failure(FileSystemError::Operation::CreateDirectory, folder);
        TestWindow window(WindowFixture::settings(), LauncherSettings(),
                          [failure](const QString &) -> std::shared_ptr<PlatformAPI> { throw failure; });
        LauncherModel &model = window.view()->model();
        model.setLocale(QStringLiteral("tr"));
        window.show();
        QVERIFY(WindowFixture::type(&window, "login-identity", "ayse"));
        QVERIFY(WindowFixture::type(&window, "login-password", "secret"));
        QVERIFY(submit(&window)->isEnabled());
        submit(&window)->click();
        QVERIFY(QTest::qWaitFor([&model] { return !model.busy(); }, 5000));
        QVERIFY(model.failed());

        const auto in = [&failure](const QString &locale) {
            return failure.description(
                [&locale](const QString &source) { return LauncherLocale::text(source, locale); });
        };
        auto *status = WindowFixture::find<QLabel>(&window, "launcher-status");
        QCOMPARE(status->text(), in(QStringLiteral("tr")));
        WindowFixture::choose(&window, "display-language", "en");
        QCOMPARE(model.locale(), QStringLiteral("en"));
        QCOMPARE(status->text(), in(QStringLiteral("en")));
        QVERIFY(status->text() != in(QStringLiteral("tr")));
        QVERIFY(status->text().contains(folder));
    }

    // A server's error text or an account's name is shown character for character, markup included.
    void modelTextsAreShownAsWritten_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("status") << "launcher-status";
        QTest::newRow("account name") << "account-name";
    }

    void modelTextsAreShownAsWritten()
    {
        QFETCH(QString, id);
        WindowFixture fixture;
        auto window = fixture.makeWindow();
        LauncherModel &model = window->view()->model();
        const QString text = QStringLiteral("<b>ayse</b><br>x");
        prepare(model, [&](PreviewState &state) { state.message = text; });
        PlatformAccount named = testAccount();
        named.username = text;
        if (id == QStringLiteral("account-name"))
            prepare(model, [&](PreviewState &state) { state.account = named; });
        auto *label = WindowFixture::find<QLabel>(window.get(), id);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        // As markup the break would give a second line.
        const int height = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        QVERIFY2(height < 2 * label->fontMetrics().height(), qPrintable(QString::number(height)));
    }

    void footerShowsTheVersionLineItIsGiven()
    {
        WindowFixture fixture;
        QTemporaryDir bundle;
        LauncherViewSettings settings = WindowFixture::settings();
        settings.bundleRoot = bundle.path();
        settings.versionLine = QStringLiteral("Morvane Desktop 1.4 (87)");
        auto window = fixture.makeWindow(settings);
        QCOMPARE(WindowFixture::find<QLabel>(window.get(), "launcher-version")->text(), settings.versionLine);
        // Without the bundle's logo the header keeps its place and draws nothing.
        QVERIFY(window->view()->logo().isNull());
        QCOMPARE(WindowFixture::find(window.get(), "morvane-logo")->size(), QSize(262, 56));
    }

    void developmentBadgeExistsOnlyInDevelopmentBuilds()
    {
        WindowFixture fixture;
        auto development = fixture.makeWindow(WindowFixture::settings(true));
        auto *badge = WindowFixture::find<QLabel>(development.get(), "development-badge");
        QVERIFY(badge);
        QCOMPARE(badge->text(), QStringLiteral("DEV"));
        auto player = fixture.makeWindow(WindowFixture::settings(false));
        QVERIFY(!WindowFixture::find(player.get(), "development-badge"));
        QCOMPARE(player->size(), development->size());
    }

    void windowIsSizedToItsContentAndClosingShutsTheModelDown()
    {
        WindowFixture fixture;
        auto window = fixture.makeWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("Morvane"));
        QCOMPARE(window->view()->width(), 540);
        QCOMPARE(window->size(), window->view()->size());
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(!window->view()->logo().isNull());
        QCOMPARE(WindowFixture::find(window.get(), "morvane-logo")->accessibleName(), QStringLiteral("Morvane"));

        LauncherModel &model = window->view()->model();
        prepare(model, [&](PreviewState &state) { state.account = testAccount(); });
        QVERIFY(WindowFixture::find(window.get(), "account-name"));
        window->close();
        QVERIFY(!model.account());
        QVERIFY(WindowFixture::find(window.get(), "sign-in"));
    }

    void rendersEachLanguageAndMode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("mode");
        for (const char *code : {"en", "tr", "ru"}) {
            for (const char *mode : {"signIn", "register"})
                QTest::addRow("%s-%s", code, mode) << code << mode;
        }
    }

    // Pictures to look at; the checks here are only those a picture can fail by itself.
    void rendersEachLanguageAndMode()
    {
        QFETCH(QString, code);
        QFETCH(QString, mode);
        WindowFixture fixture;
        auto window = fixture.makeWindow();
        WindowFixture::choose(window.get(), "display-language", code);
        WindowFixture::choose(window.get(), "authentication-mode", mode);
        const QImage image = WindowFixture::render(window->view());
        QCOMPARE(image.width(), 540);
        QVERIFY(near(image.pixelColor(0, 0), LauncherColors::backgroundStart));
        QVERIFY(near(image.pixelColor(image.width() - 1, image.height() - 1), LauncherColors::backgroundEnd));
        QVERIFY(QDir().mkpath(MORVANE_UI_RENDER_DIR));
        QVERIFY(image.save(QStringLiteral(MORVANE_UI_RENDER_DIR "/window-%1-%2.png").arg(code, mode)));
    }

    // A server's error text too long for the row: the row keeps its height, the text ends in an ellipsis, and the
    // whole text is the tooltip and what a copy takes.
    void longStatusIsElidedButKeptWhole()
    {
        WindowFixture fixture;
        auto window = fixture.makeWindow();
        LauncherModel &model = window->view()->model();
        auto *status = WindowFixture::find<QLabel>(window.get(), "launcher-status");
        const QSize windowSize = window->size();
        const int rowHeight = status->parentWidget()->height();
        QString text;
        for (int part = 1; text.size() < 320; ++part)
            text += QStringLiteral("Sunucu isteği reddetti (bölüm %1, ayrıntı: oturum süresi doldu); ").arg(part);
        prepare(model, [&](PreviewState &state) {
            state.failed = true;
            state.message = text;
        });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

        QCOMPARE(window->size(), windowSize);
        QCOMPARE(status->parentWidget()->height(), rowHeight);
        QVERIFY2(status->text().endsWith(u'…'), qPrintable(status->text()));
        QVERIFY(status->text().size() < text.size());
        // What is shown fits the label: no line is cut through.
        QVERIFY(status->heightForWidth(status->width()) <= status->height());
        QVERIFY(status->height() >= 2 * status->fontMetrics().lineSpacing());
        QCOMPARE(status->toolTip(), text);
        QVERIFY(status->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        QVERIFY(QDir().mkpath(MORVANE_UI_RENDER_DIR));
        QVERIFY(WindowFixture::render(window->view()).save(MORVANE_UI_RENDER_DIR "/window-tr-long-failure.png"));

        QGuiApplication::clipboard()->clear();
        status->setFocus();
        QTest::keyClick(status, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(status, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);

        // A text that fits is shown whole.
        prepare(model, [&](PreviewState &state) { state.message = WindowFixture::offline; });
        QCOMPARE(status->text(), WindowFixture::offline);
        QCOMPARE(status->toolTip(), WindowFixture::offline);
    }

    // During a download the status line has one line: a long path loses its middle, so that both the count and
    // the file's name stay in sight.
    void downloadPathIsElidedInTheMiddle()
    {
        WindowFixture fixture;
        auto window = fixture.makeWindow();
        LauncherModel &model = window->view()->model();
        auto *status = WindowFixture::find<QLabel>(window.get(), "launcher-status");
        const QString head = ModelTexts::preparingGameFiles + QStringLiteral(" 12/240 · ");
        const QString path = QStringLiteral("Assets/tr/client/data/harita/bolge-kuzey/ikinci-orman-katmani/"
                                            "yapilar-ve-statikler/eski-surum-yedekleri/tiledata.mul");
        prepare(model, [&](PreviewState &state) {
            state.busy = true;
            state.downloadBytes = DownloadBytes{1024, 4096, 1024, 3072};
            state.message = head + path;
        });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

        const QString shown = status->text();
        QVERIFY2(shown.startsWith(ModelTexts::preparingGameFiles + QStringLiteral(" 12/240")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("tiledata.mul")), qPrintable(shown));
        QCOMPARE(shown.count(u'…'), 2); // the working text's own and the cut
        QVERIFY(status->fontMetrics().horizontalAdvance(shown) <= status->contentsRect().width());
        QCOMPARE(status->toolTip(), head + path);
        QVERIFY(QDir().mkpath(MORVANE_UI_RENDER_DIR));
        QVERIFY(WindowFixture::render(window->view()).save(MORVANE_UI_RENDER_DIR "/window-tr-long-path.png"));
    }

    // The status line busy, and failed with a long server text that wraps onto a second line.
    void rendersTheStatusLine()
    {
        WindowFixture fixture;
        auto window = fixture.makeWindow();
        LauncherModel &model = window->view()->model();
        model.setLocale(QStringLiteral("ru"));
        prepare(model, [&](PreviewState &state) {
            state.message = ModelTexts::authenticating;
            state.busy = true;
        });
        QVERIFY(QDir().mkpath(MORVANE_UI_RENDER_DIR));
        QVERIFY(WindowFixture::render(window->view()).save(MORVANE_UI_RENDER_DIR "/window-ru-busy.png"));
        auto *status = WindowFixture::find<QLabel>(window.get(), "launcher-status");
        auto *activity = WindowFixture::find<BusyIndicator>(window.get(), "launcher-activity");
        QVERIFY(activity->isVisible());
        QCOMPARE(status->text(), LauncherLocale::text(ModelTexts::authenticating, QStringLiteral("ru")));
        // Beside the indicator, not under it.
        QVERIFY(activity->geometry().right() < status->geometry().left());

        prepare(model, [&](PreviewState &state) {
            state.busy = false;
            state.failed = true;
        });
        const QString refusal = QStringLiteral("Bu hesap geçici olarak kilitlendi; birkaç dakika sonra yeniden deneyin "
                                               "veya parolanızı sıfırlayın.");
        prepare(model, [&](PreviewState &state) { state.message = refusal; });
        const QImage image = WindowFixture::render(window->view());
        QVERIFY(image.save(MORVANE_UI_RENDER_DIR "/window-ru-failed.png"));
        QVERIFY(!activity->isVisible());
        QVERIFY(status->height() <= 40);
        // The whole text, on two lines that the label holds: wrapped, not cut.
        QCOMPARE(status->text(), refusal);
        const QFontMetrics metrics = status->fontMetrics();
        const int wrappedHeight =
            metrics.boundingRect(status->contentsRect(), Qt::TextWordWrap | Qt::AlignLeading, refusal).height();
        QCOMPARE(wrappedHeight, 2 * metrics.lineSpacing());
        QVERIFY(status->heightForWidth(status->width()) <= status->height());
    }
};

QTEST_MAIN(TestLauncherWindow)
#include "tst_launcherwindow.moc"
