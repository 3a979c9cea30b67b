// The real window against the development platform and the stand-in client, driven offscreen by the
// widgets' identifiers only: sign in, switch two-step verification on and off, start and stop the game,
// sign out.
#include "AuthenticatorApp.h"
#include "DevPlatformNetwork.h"
#include "DevPlatformProcess.h"
#include "WindowFixture.h"
#include "model/ModelTexts.h"
#include "ui/MfaStatusLabel.h"
#include "ui/SetupKeyText.h"
#include "ui/UiTexts.h"

#include <QClipboard>
#include <QDirIterator>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyleHints>

namespace {

const QString password = QStringLiteral("a-long-test-password-1");
constexpr int networkDeadline = 30000;
constexpr int gameStartDeadline = 180000;

} // namespace

class TestLauncherEndToEnd : public QObject
{
    Q_OBJECT

    DevPlatformProcess m_platform;
    QTemporaryDir m_data;
    LauncherSettings m_settings;
    WindowFixture m_fixture;

    QWidget *find(QWidget *window, const char *id) { return WindowFixture::find(window, QString::fromLatin1(id)); }

    void click(QWidget *window, const char *id)
    {
        QWidget *widget = find(window, id);
        QVERIFY2(widget, id);
        QVERIFY2(widget->isEnabled(), id);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    void type(QWidget *window, const char *id, const QString &text)
    {
        QVERIFY2(WindowFixture::type(window, QString::fromLatin1(id), text), id);
    }

    // The status line, for the message of a failed wait.
    static QByteArray status(QWidget *window)
    {
        return WindowFixture::find<QLabel>(window, QStringLiteral("launcher-status"))->text().toUtf8();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_platform.start({QStringLiteral("--demo-password"), password}), qPrintable(m_platform.error()));
        QVERIFY(DevPlatformNetwork::useInThisProcess(m_platform));
        // What the started client inherits: the way to the platform's transport, and where the data goes.
        DevPlatformNetwork::handToChildren(m_platform);
        m_settings.origin = QStringLiteral("https://platform.morvane.test");
        m_settings.contentHost = QStringLiteral("cdn.morvane.test");
        m_settings.clientExecutable =
            BundleLocation::applicationRoot() + QStringLiteral("/Contents/Resources/Client/cuo");
        m_settings.dataDirectory = m_data.path();
    }

    void playerGoesThroughTheWholeWindow()
    {
        auto window = std::make_unique<TestWindow>(WindowFixture::settings(), m_settings);
        window->show();
        QWidget *w = window.get();

        type(w, "login-identity", QStringLiteral("demo"));
        type(w, "login-password", password);
        click(w, "sign-in");
        QTRY_VERIFY2_WITH_TIMEOUT(find(w, "account-name"), status(w), networkDeadline);
        QCOMPARE(WindowFixture::find<QLabel>(w, "account-name")->text(), QStringLiteral("demo"));
        QVERIFY(!find(w, "login-password"));

        // Two-step set-up: the secret is read from the window, the code computed as an app would.
        WindowFixture::choose(w, "security-tab", "mfa");
        type(w, "mfa-password", password);
        click(w, "setup-mfa");
        QTRY_VERIFY2_WITH_TIMEOUT(find(w, "mfa-setup-key"), status(w), networkDeadline);
        // Copied, as the player takes it to an app that cannot scan.
        auto *key = WindowFixture::find<SetupKeyText>(w, "mfa-setup-key");
        key->selectAll();
        key->copy();
        const QString secret = QGuiApplication::clipboard()->text();
        QVERIFY(!secret.isEmpty());
        QVERIFY(!find(w, "setup-mfa")); // the set-up form is gone
        QVERIFY(!find(w, "mfa-password"));

        // The platform's QR code, as drawn in the window, scans to the same secret.
        const QString picture = m_data.filePath(QStringLiteral("enrollment.png"));
        QVERIFY(WindowFixture::render(window->view()).save(picture));
        QVERIFY2(WindowFixture::scanned(picture).contains(QStringLiteral("secret=") + secret),
                 "the QR code does not scan to the shown secret");

        type(w, "mfa-enable-code", AuthenticatorApp::code(secret));
        click(w, "enable-mfa");
        QTRY_VERIFY2_WITH_TIMEOUT(find(w, "dismiss-recovery-codes"), status(w), networkDeadline);
        QVERIFY(WindowFixture::find<MfaStatusLabel>(w, "mfa-status")->isOn());

        QPushButton *copy = WindowFixture::buttonTitled(w, UiTexts::copyCodes);
        QVERIFY(copy);
        QTest::mouseClick(copy, Qt::LeftButton);
        const QStringList codes = QGuiApplication::clipboard()->text().split(u'\n');
        QVERIFY2(codes.size() >= 2 && !codes.last().isEmpty(), qPrintable(codes.join(u'|')));
        click(w, "dismiss-recovery-codes");
        QVERIFY(find(w, "disable-mfa"));

        // Switched off with a recovery code from the clipboard.
        type(w, "mfa-password", password);
        type(w, "mfa-disable-code", codes.first());
        click(w, "disable-mfa");
        QTRY_VERIFY2_WITH_TIMEOUT(find(w, "setup-mfa"), status(w), networkDeadline);
        QVERIFY(!WindowFixture::find<MfaStatusLabel>(w, "mfa-status")->isOn());

        // The game: data prepared, the stand-in client started, then stopped from the window.
        click(w, "launch-game");
        QTRY_VERIFY2_WITH_TIMEOUT(find(w, "stop-game"), status(w), gameStartDeadline);
        QVERIFY(!find(w, "sign-out")->isEnabled());
        QVERIFY(!find(w, "mfa-password")->isEnabled());
        QDirIterator logs(m_data.path(), {QStringLiteral("client.log")}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(logs.hasNext(), "the client was not started with its log");
        // A press on the spot of the one that started the game, within the double-click time, is the second click
        // of a double click, which the window ignores; a quick start would otherwise swallow this one.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        click(w, "stop-game");
        QTRY_VERIFY2_WITH_TIMEOUT(find(w, "launch-game"), status(w), networkDeadline);
        QCOMPARE(window->view()->model().message(), ModelTexts::gameClosed);

        click(w, "sign-out");
        QTRY_VERIFY2_WITH_TIMEOUT(find(w, "sign-in"), status(w), networkDeadline);
        QVERIFY(!window->view()->model().failed());
        QVERIFY(find(w, "display-language")->isEnabled());
        window->close();
    }
};

QTEST_MAIN(TestLauncherEndToEnd)
#include "tst_launcher_e2e.moc"
