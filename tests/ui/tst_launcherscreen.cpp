// The window on a screen lower than its content, at the scale the test is registered with (QT_SCALE_FACTOR and
// the offscreen platform's screen): it stays as wide as its content, never taller than the screen, and every
// control stays within reach of the keyboard and the pointer. The enrollment's QR code scans at that scale.
#include "PreparedModel.h"
#include "WindowFixture.h"
#include "support/QrCodeImage.h"
#include "ui/QrCodeView.h"
#include "ui/SetupKeyText.h"

#include <QApplication>
#include <QBuffer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

namespace {

PlatformAccount account(bool mfaEnabled)
{
    return {QStringLiteral("11111111-2222-3333-4444-555555555555"), QStringLiteral("longname_player_2026xyz"),
            QStringLiteral("longname_player_2026xyz@preview.morvane.test"), QStringLiteral("web_preview"), mfaEnabled};
}

// The enrollment the development platform sends for the account: its otpauth text as a PNG at eight pixels per
// module, with the quiet zone the platform draws.
const QString secret = QStringLiteral("JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP");
const QString otpauth = QStringLiteral("otpauth://totp/Morvane:longname_player_2026xyz?secret=") + secret +
                        QStringLiteral("&issuer=Morvane&algorithm=SHA1&digits=6&period=30");

MFAEnrollment enrollment()
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QrCodeImage::render(otpauth.toUtf8(), 8).save(&buffer, "PNG");
    return {secret, png};
}

// Whether the widget lies wholly inside the part of the window that is shown.
bool shown(QWidget *window, QWidget *widget)
{
    const QRect where(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->rect().contains(where);
}

} // namespace

class TestLauncherScreen : public QObject
{
    Q_OBJECT

    WindowFixture m_fixture;

private slots:
    void initTestCase()
    {
        // The registrations put the window on a screen lower than its content; a taller one would test nothing.
        auto window = m_fixture.makeWindow();
        QVERIFY2(window->view()->height() > window->screen()->availableGeometry().height(),
                 qPrintable(QStringLiteral("screen %1 high").arg(window->screen()->availableGeometry().height())));
    }

    void windowFitsTheScreen()
    {
        auto window = m_fixture.makeActiveWindow();
        QVERIFY(window);
        const QRect available = window->screen()->availableGeometry();
        QCOMPARE(window->width(), window->view()->width());
        QCOMPARE(window->width(), 540);
        QVERIFY(window->height() <= available.height());
        QCOMPARE(window->minimumSize(), window->maximumSize());
        auto *bar = window->findChild<QScrollBar *>(QStringLiteral("launcher-scroll-bar"));
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->maximum(), window->view()->height() - window->height());
    }

    // Tab walks every stop of each screen; wherever it stops, the window has scrolled it into view.
    void everyStopIsScrolledIntoView_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("enrolling");
        QTest::newRow("sign-in") << false << false;
        QTest::newRow("account") << true << false;
        QTest::newRow("enrollment") << true << true;
    }

    void everyStopIsScrolledIntoView()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, enrolling);
        auto window = m_fixture.makeActiveWindow();
        QVERIFY(window);
        LauncherModel &model = window->view()->model();
        if (signedIn)
            prepare(model, [&](PreviewState &state) { state.account = account(false); });
        if (enrolling) {
            model.setSecurityTab(SecurityTab::MFA);
            prepare(model, [&](PreviewState &state) { state.enrollment = enrollment(); });
        }
        QWidget *first = QApplication::focusWidget();
        QVERIFY(first);
        QStringList seen;
        for (int step = 0; step < 40; ++step) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY2(shown(window.get(), focus), qPrintable(focus->objectName()));
            seen.append(focus->objectName());
            QTest::keyClick(focus, Qt::Key_Tab);
            if (QApplication::focusWidget() == first)
                break;
        }
        // The footer at the bottom and the top of the card were both reached.
        QVERIFY2(seen.contains(QStringLiteral("social-discord")), qPrintable(seen.join(u' ')));
        QVERIFY2(seen.contains(signedIn ? QStringLiteral("sign-out") : QStringLiteral("authentication-mode")),
                 qPrintable(seen.join(u' ')));
    }

    // The pointer's wheel over the window brings the footer into view, and back to the top.
    void wheelScrollsTheWindow()
    {
        auto window = m_fixture.makeActiveWindow();
        QVERIFY(window);
        QWidget *footerLink = WindowFixture::find(window.get(), "social-discord");
        QWidget *header = WindowFixture::find(window.get(), "morvane-logo");
        QVERIFY(footerLink && header);
        QVERIFY(shown(window.get(), header));
        QVERIFY(!shown(window.get(), footerLink));
        // Sent where Qt delivers a wheel turn that the control under the pointer leaves unused.
        auto *area = window->findChild<QScrollArea *>(QStringLiteral("launcher-scroll"));
        QVERIFY(area);
        const auto wheel = [area](int delta) {
            for (int turn = 0; turn < 20; ++turn) {
                const QPoint inside(area->width() / 2, area->height() - 10);
                QWheelEvent event(inside, area->mapToGlobal(inside), QPoint(), QPoint(0, delta), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(area->viewport(), &event);
            }
        };
        wheel(-120);
        QVERIFY(shown(window.get(), footerLink));
        wheel(120);
        QVERIFY(shown(window.get(), header));
    }

    // A long user name makes a large code: drawn at whole screen pixels per module with a wide white margin, it
    // scans from a picture of the window.
    void qrCodeScansForALongName()
    {
        auto window = m_fixture.makeActiveWindow();
        QVERIFY(window);
        LauncherModel &model = window->view()->model();
        prepare(model, [&](PreviewState &state) { state.account = account(false); });
        model.setSecurityTab(SecurityTab::MFA);
        prepare(model, [&](PreviewState &state) { state.enrollment = enrollment(); });
        auto *code = window->findChild<QrCodeView *>();
        QVERIFY(code);
        const qreal ratio = window->devicePixelRatioF();
        QVERIFY2(code->modulePixels(ratio) >= 2, qPrintable(QString::number(code->modulePixels(ratio))));

        const QImage picture = WindowFixture::render(window->view());
        QCOMPARE(picture.devicePixelRatio(), ratio);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("window.png"));
        QVERIFY(picture.save(path));
        QCOMPARE(WindowFixture::scanned(path), otpauth);
    }
};

QTEST_MAIN(TestLauncherScreen)
#include "tst_launcherscreen.moc"
