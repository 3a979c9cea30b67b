// The signed-in side of the card on the offscreen platform: account panel, password panel and the three views
// of the two-step verification panel, driven through widgets found by their automation identifiers.
#include "PreparedModel.h"
#include "WindowFixture.h"
#include "support/QrCodeImage.h"
#include "ui/ElidedLabel.h"
#include "ui/LauncherColors.h"
#include "ui/MfaStatusLabel.h"
#include "ui/QrCodeView.h"
#include "ui/SetupKeyText.h"
#include "ui/UiTexts.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

namespace {

const QString otpauth = QStringLiteral("otpauth://totp/Morvane:preview?secret=QXRT7NVBMW3KLZSA&issuer=Morvane");

MFAEnrollment enrollment(const QByteArray &qr = {})
{
    QByteArray bytes = qr;
    if (bytes.isNull()) {
        // A PNG, as the platform sends it.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QrCodeImage::render(otpauth.toUtf8(), 8).save(&buffer, "PNG");
    }
    return {QStringLiteral("QXRT7NVBMW3KLZSA"), bytes};
}

QStringList previewCodes(int count)
{
    QStringList codes;
    for (int i = 0; i < count; ++i)
        codes.append(QStringLiteral("preview-code-%1").arg(i));
    return codes;
}

bool enabled(QWidget *window, const QString &id)
{
    QWidget *widget = WindowFixture::find(window, id);
    return widget && widget->isEnabled();
}

} // namespace

class TestAccountPanels : public QObject
{
    Q_OBJECT

    WindowFixture m_fixture;

    std::unique_ptr<MorvaneLauncher> signedIn(bool mfaEnabled)
    {
        auto window = m_fixture.makeWindow();
        prepare(window->view()->model(), [&](PreviewState &state) { state.account = testAccount(mfaEnabled); });
        return window;
    }

private slots:
    void accountPanelFollowsBusyAndRunning_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("signOut");
        QTest::addColumn<QString>("gameId");
        QTest::addColumn<bool>("game");
        QTest::addColumn<bool>("security");
        QTest::newRow("idle") << false << false << true << "launch-game" << true << true;
        QTest::newRow("busy") << true << false << false << "launch-game" << false << false;
        QTest::newRow("running") << false << true << false << "stop-game" << true << false;
        QTest::newRow("running while busy") << true << true << false << "stop-game" << true << false;
    }

    void accountPanelFollowsBusyAndRunning()
    {
        QFETCH(bool, busy);
        QFETCH(bool, running);
        auto window = signedIn(false);
        LauncherModel &model = window->view()->model();
        prepare(model, [&](PreviewState &state) {
            state.busy = busy;
            state.running = running;
        });
        QTEST(enabled(window.get(), "sign-out"), "signOut");
        QFETCH(QString, gameId);
        auto *game = WindowFixture::find<QPushButton>(window.get(), gameId);
        QVERIFY(game);
        QCOMPARE(game->text(), running ? UiTexts::stopGame : UiTexts::startGame);
        QTEST(game->isEnabled(), "game");
        QTEST(enabled(window.get(), "current-password"), "security");
        QVERIFY(enabled(window.get(), "security-tab"));
        QVERIFY(!enabled(window.get(), "display-language"));
    }

    void accountRowNamesTheAccount()
    {
        auto window = signedIn(false);
        LauncherModel &model = window->view()->model();
        const QString longEmail = QString(80, u'e') + QStringLiteral("@example.org");
        prepare(model, [&](PreviewState &state) { state.account = testAccount(false, longEmail); });
        QCOMPARE(WindowFixture::find<QLabel>(window.get(), "account-name")->text(), QStringLiteral("traveller"));
        auto *email = window->findChild<ElidedLabel *>();
        QVERIFY(email);
        QCOMPARE(email->toolTip(), longEmail);
        QVERIFY2(email->shownText().endsWith(u'…'), qPrintable(email->shownText()));
        QVERIFY(email->height() < 2 * email->fontMetrics().height());

        auto *status = WindowFixture::find<MfaStatusLabel>(window.get(), "mfa-status");
        QCOMPARE(status->text(), UiTexts::mfaOff);
        QCOMPARE(status->colour(), LauncherColors::gold);
        QVERIFY(!status->isOn());
        prepare(model, [&](PreviewState &state) { state.account = testAccount(true); });
        QCOMPARE(status->text(), UiTexts::mfaOn);
        QCOMPARE(status->colour(), LauncherColors::green);
        QVERIFY(status->isOn());
    }

    void tabChangeEmptiesTheSecurityFields()
    {
        auto window = m_fixture.makeWindow();
        LauncherModel &model = window->view()->model();
        const auto fill = [&model] {
            model.setCurrentPassword("a");
            model.setNewPassword("b");
            model.setNewPasswordConfirmation("c");
            model.setPasswordCode("d");
            model.setMfaPassword("e");
            model.setMfaCode("f");
        };
        const auto fieldsEmpty = [&model] {
            return model.currentPassword().isEmpty() && model.newPassword().isEmpty() &&
                   model.newPasswordConfirmation().isEmpty() && model.passwordCode().isEmpty() &&
                   model.mfaPassword().isEmpty() && model.mfaCode().isEmpty();
        };
        fill();
        model.setSecurityTab(SecurityTab::MFA);
        prepare(model, [&](PreviewState &state) {
            state.account = testAccount(true);
        }); // first shown on the two-step tab: nothing is emptied
        QVERIFY(!fieldsEmpty());
        prepare(model, [&](PreviewState &state) {
            state.enrollment = enrollment();
            state.recoveryCodes = previewCodes(2);
        });

        WindowFixture::choose(window.get(), "security-tab", "mfa");
        QVERIFY(!fieldsEmpty());
        WindowFixture::choose(window.get(), "security-tab", "password");
        QVERIFY(fieldsEmpty());
        QVERIFY(model.enrollment());
        QCOMPARE(model.recoveryCodes(), previewCodes(2));

        // While busy the tab still changes; the area under it stays disabled.
        fill();
        prepare(model, [&](PreviewState &state) { state.busy = true; });
        WindowFixture::choose(window.get(), "security-tab", "mfa");
        QCOMPARE(model.securityTab(), SecurityTab::MFA);
        QVERIFY(fieldsEmpty());
        QVERIFY(!enabled(window.get(), "dismiss-recovery-codes"));
        QVERIFY(WindowFixture::find(window.get(), "dismiss-recovery-codes")->isVisible());
    }

    void passwordPanelAsksForACodeOnlyWithTwoStep_data()
    {
        QTest::addColumn<bool>("mfaEnabled");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("off, valid") << false << "a-new-password-15"
                                    << "" << true;
        QTest::newRow("off, 14 characters") << false << "new-password14"
                                            << "" << false;
        QTest::newRow("on, no code") << true << "a-new-password-15"
                                     << "" << false;
        QTest::newRow("on, code") << true << "a-new-password-15"
                                  << "123456" << true;
    }

    void passwordPanelAsksForACodeOnlyWithTwoStep()
    {
        QFETCH(bool, mfaEnabled);
        QFETCH(QString, newPassword);
        QFETCH(QString, code);
        auto window = signedIn(mfaEnabled);
        QCOMPARE(WindowFixture::find(window.get(), "password-code") != nullptr, mfaEnabled);
        QVERIFY(!enabled(window.get(), "change-password"));
        WindowFixture::type(window.get(), "current-password", "old password");
        WindowFixture::type(window.get(), "new-password", newPassword);
        WindowFixture::type(window.get(), "new-password-confirmation", newPassword);
        if (!code.isEmpty())
            QVERIFY(WindowFixture::type(window.get(), "password-code", code));
        QTEST(enabled(window.get(), "change-password"), "enabled");
        if (mfaEnabled)
            QVERIFY(WindowFixture::find(window.get(), "password-code")->isVisible());
    }

    void enableNeedsExactlySixAsciiDigits_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("five digits") << "12345" << false;
        QTest::newRow("six digits") << "123456" << true;
        QTest::newRow("seven digits") << "1234567" << false;
        QTest::newRow("space inside") << "123 456" << false;
        QTest::newRow("space in front") << " 123456" << false;
        QTest::newRow("space behind") << "123456 " << false;
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("٠١٢٣٤٥") << false;
        QTest::newRow("six zeros") << "000000" << true;
    }

    void enableNeedsExactlySixAsciiDigits()
    {
        QFETCH(QString, code);
        auto window = signedIn(false);
        LauncherModel &model = window->view()->model();
        model.setSecurityTab(SecurityTab::MFA);
        prepare(model, [&](PreviewState &state) { state.enrollment = enrollment(); });
        QVERIFY(!enabled(window.get(), "enable-mfa"));
        QVERIFY(WindowFixture::type(window.get(), "mfa-enable-code", code));
        QCOMPARE(model.mfaCode(), code);
        QTEST(enabled(window.get(), "enable-mfa"), "enabled");
    }

    void setUpAndSwitchOffNeedTheirFields_data()
    {
        QTest::addColumn<bool>("mfaEnabled");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("set-up, nothing") << false << ""
                                         << "" << false;
        QTest::newRow("set-up, a space") << false << " "
                                         << "" << true;
        QTest::newRow("switch-off, password only") << true << "secret"
                                                   << "" << false;
        QTest::newRow("switch-off, code of a space") << true << "secret"
                                                     << " " << true;
    }

    void setUpAndSwitchOffNeedTheirFields()
    {
        QFETCH(bool, mfaEnabled);
        QFETCH(QString, password);
        QFETCH(QString, code);
        auto window = signedIn(mfaEnabled);
        window->view()->model().setSecurityTab(SecurityTab::MFA);
        const QString button = mfaEnabled ? "disable-mfa" : "setup-mfa";
        QVERIFY(WindowFixture::find(window.get(), button));
        QVERIFY(!WindowFixture::find(window.get(), mfaEnabled ? "setup-mfa" : "disable-mfa"));
        QCOMPARE(WindowFixture::find(window.get(), "mfa-disable-code") != nullptr, mfaEnabled);
        WindowFixture::type(window.get(), "mfa-password", password);
        if (mfaEnabled)
            WindowFixture::type(window.get(), "mfa-disable-code", code);
        QTEST(enabled(window.get(), button), "enabled");
    }

    void recoveryCodesComeFirstAndCancelSendsNothing()
    {
        auto window = signedIn(true);
        LauncherModel &model = window->view()->model();
        model.setSecurityTab(SecurityTab::MFA);
        prepare(model, [&](PreviewState &state) {
            state.enrollment = enrollment();
            state.recoveryCodes = previewCodes(3);
        });
        QVERIFY(WindowFixture::find(window.get(), "dismiss-recovery-codes"));
        QVERIFY(!WindowFixture::find(window.get(), "enable-mfa"));

        QTest::mouseClick(WindowFixture::find(window.get(), "dismiss-recovery-codes"), Qt::LeftButton);
        QVERIFY(model.recoveryCodes().isEmpty());
        QVERIFY(WindowFixture::find(window.get(), "enable-mfa"));

        WindowFixture::type(window.get(), "mfa-enable-code", "123456");
        const StatusText message = model.message();
        QPushButton *cancel = WindowFixture::buttonTitled(window.get(), UiTexts::cancel);
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(!model.enrollment());
        QCOMPARE(model.mfaCode(), QString());
        QVERIFY(!model.busy());
        QCOMPARE(model.message(), message); // no operation started
        QCOMPARE(m_fixture.factoryCalls, 0);
        QVERIFY(WindowFixture::find(window.get(), "disable-mfa"));
    }

    void recoveryCodesFillTwoColumnsRowByRow()
    {
        auto window = signedIn(true);
        LauncherModel &model = window->view()->model();
        model.setSecurityTab(SecurityTab::MFA);
        prepare(model, [&](PreviewState &state) { state.recoveryCodes = previewCodes(5); });
        auto *grid = qobject_cast<QGridLayout *>(WindowFixture::find(window.get(), "recovery-code-grid")->layout());
        QVERIFY(grid);
        const auto cell = [grid](int row, int column) {
            QLayoutItem *item = grid->itemAtPosition(row, column);
            auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
            return label ? label->text() : QString();
        };
        QCOMPARE(QStringList({cell(0, 0), cell(0, 1), cell(1, 0), cell(1, 1), cell(2, 0)}), previewCodes(5));
        QVERIFY(!grid->itemAtPosition(2, 1));
        auto *first = qobject_cast<QLabel *>(grid->itemAtPosition(0, 0)->widget());
        QVERIFY(first->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        const QFontMetrics metrics(first->font()); // monospaced: every letter as wide as any other
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiii")), metrics.horizontalAdvance(QStringLiteral("WWWW")));
        // The two columns are equally wide.
        QCOMPARE(grid->cellRect(0, 0).width(), grid->cellRect(0, 1).width());

        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
        QPushButton *copy = WindowFixture::buttonTitled(window.get(), UiTexts::copyCodes);
        QVERIFY(copy);
        prepare(model, [&](PreviewState &state) { state.recoveryCodes = previewCodes(3); });
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("preview-code-0\npreview-code-1\npreview-code-2"));
    }

    // The copy button says for a moment that it worked, in the display language, and then reads as before.
    void copyingTheCodesIsConfirmed()
    {
        auto window = signedIn(true);
        LauncherModel &model = window->view()->model();
        model.setLocale(QStringLiteral("en"));
        model.setSecurityTab(SecurityTab::MFA);
        prepare(model, [&](PreviewState &state) { state.recoveryCodes = previewCodes(2); });
        QPushButton *copy = WindowFixture::buttonTitled(window.get(), model.t(UiTexts::copyCodes));
        QVERIFY(copy);
        auto *dismiss = WindowFixture::find(window.get(), "dismiss-recovery-codes");
        WindowFixture::render(window->view());
        const QRect copyPlace = copy->geometry();
        const QRect dismissPlace = dismiss->geometry();
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("preview-code-0\npreview-code-1"));
        QCOMPARE(copy->text(), QStringLiteral("Copied"));
        QVERIFY(QDir().mkpath(MORVANE_UI_RENDER_DIR));
        QVERIFY(WindowFixture::render(window->view()).save(MORVANE_UI_RENDER_DIR "/account-en-codes-copied.png"));
        // Nothing moves: a second click lands on the copy button again, not on the one beside it.
        QCOMPARE(copy->geometry(), copyPlace);
        QCOMPARE(dismiss->geometry(), dismissPlace);
        prepare(model, [&](PreviewState &state) {
            state.message = QStringLiteral("x");
        }); // a redraw meanwhile keeps the confirmation
        QCOMPARE(copy->text(), QStringLiteral("Copied"));
        QTRY_COMPARE_WITH_TIMEOUT(copy->text(), QStringLiteral("Copy codes"), 10000);
    }

    // While the game runs the security fields are disabled, and look it: their captions and frames are dimmed.
    void disabledFieldsLookDisabled()
    {
        auto window = signedIn(false);
        LauncherModel &model = window->view()->model();
        auto *field = WindowFixture::find<QLineEdit>(window.get(), "current-password");
        QVERIFY(field);
        QWidget *labelled = field->parentWidget();
        const auto brightest = [](const QImage &image, const QRect &area) {
            int result = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x)
                    result = std::max(result, qGray(image.pixel(x, y)));
            }
            return result;
        };
        const auto look = [&] {
            const QImage image = WindowFixture::render(labelled);
            const QRect caption(0, 0, labelled->width(), field->y() - 1);
            // The frame's left edge, away from the rounded corners.
            const QRect frame(field->x(), field->y() + 8, 1, field->height() - 16);
            return std::pair(brightest(image, caption), brightest(image, frame));
        };
        const auto [enabledCaption, enabledFrame] = look();
        prepare(model, [&](PreviewState &state) { state.running = true; });
        QVERIFY(!field->isEnabled());
        const auto [disabledCaption, disabledFrame] = look();
        QVERIFY2(disabledCaption + 30 < enabledCaption,
                 qPrintable(QStringLiteral("%1 %2").arg(disabledCaption).arg(enabledCaption)));
        QVERIFY2(disabledFrame + 10 < enabledFrame,
                 qPrintable(QStringLiteral("%1 %2").arg(disabledFrame).arg(enabledFrame)));
        QVERIFY(QDir().mkpath(MORVANE_UI_RENDER_DIR));
        QVERIFY(WindowFixture::render(window->view()).save(MORVANE_UI_RENDER_DIR "/account-tr-running.png"));
        prepare(model, [&](PreviewState &state) { state.running = false; });
        QCOMPARE(look(), std::pair(enabledCaption, enabledFrame));
    }

    void qrCodeIsDrawnSharpOnlyWhenItDecodes()
    {
        auto window = signedIn(false);
        LauncherModel &model = window->view()->model();
        model.setSecurityTab(SecurityTab::MFA);
        const auto qrCode = [&window] { return window->findChild<QrCodeView *>(); };
        prepare(model, [&](PreviewState &state) { state.enrollment = enrollment("not an image"); });
        QVERIFY(!qrCode());
        QVERIFY(WindowFixture::find(window.get(), "mfa-setup-key"));

        prepare(model, [&](PreviewState &state) { state.enrollment = enrollment(); });
        QrCodeView *qr = qrCode();
        QVERIFY(qr);
        QCOMPARE(qr->size(), QSize(110, 110));
        QCOMPARE(qr->accessibleName(), UiTexts::qrCodeImage);
        // Without smoothing every pixel inside the rounded corners is black or white, never a blend.
        const QImage drawn = qr->grab().toImage();
        for (int y = 8; y < drawn.height() - 8; ++y) {
            for (int x = 8; x < drawn.width() - 8; ++x) {
                const int grey = qGray(drawn.pixel(x, y));
                QVERIFY2(grey < 8 || grey > 247, qPrintable(QStringLiteral("%1 at %2,%3").arg(grey).arg(x).arg(y)));
            }
        }
    }

    // The setup key is read in groups of four; what is copied is the key as the platform sent it.
    void setupKeyIsGroupedButCopiedPlain_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("from"); // the part of the shown text selected
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("copied");
        QTest::newRow("whole key") << "QXRT7NVBMW3KLZSA"
                                   << "QXRT 7NVB MW3K LZSA" << 0 << 19 << "QXRT7NVBMW3KLZSA";
        QTest::newRow("short last group") << "JBSWY3DPEHPK3PXPA"
                                          << "JBSW Y3DP EHPK 3PXP A" << 0 << 21 << "JBSWY3DPEHPK3PXPA";
        QTest::newRow("across a space") << "QXRT7NVBMW3KLZSA"
                                        << "QXRT 7NVB MW3K LZSA" << 2 << 7 << "RT7N";
        QTest::newRow("a space of the key's own") << "AB CDEFG"
                                                  << "AB C DEFG" << 0 << 9 << "AB CDEFG";
    }

    void setupKeyIsGroupedButCopiedPlain()
    {
        QFETCH(QString, key);
        QFETCH(QString, shown);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, copied);
        auto window = signedIn(false);
        LauncherModel &model = window->view()->model();
        model.setSecurityTab(SecurityTab::MFA);
        prepare(model, [&](PreviewState &state) { state.enrollment = MFAEnrollment{key, QByteArray("no image")}; });
        auto *text = WindowFixture::find<SetupKeyText>(window.get(), "mfa-setup-key");
        QVERIFY(text);
        QCOMPARE(text->toPlainText(), shown);
        QTextCursor selection = text->textCursor();
        selection.setPosition(from);
        selection.setPosition(to, QTextCursor::KeepAnchor);
        text->setTextCursor(selection);
        QGuiApplication::clipboard()->clear();
        text->setFocus();
        QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    }

    void rendersEveryState_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("screen");
        for (const char *code : {"en", "tr", "ru"}) {
            for (const char *screen :
                 {"account", "account-mfa", "mfa-setup", "mfa-enroll", "mfa-enabled", "mfa-recovery"})
                QTest::addRow("%s-%s", code, screen) << code << screen;
        }
    }

    // Pictures to look at; the enrollment pictures must scan.
    void rendersEveryState()
    {
        QFETCH(QString, code);
        QFETCH(QString, screen);
        auto window = m_fixture.makeWindow();
        LauncherModel &model = window->view()->model();
        model.setLocale(code);
        const bool on = screen == "account-mfa" || screen == "mfa-enabled" || screen == "mfa-recovery";
        prepare(model, [&](PreviewState &state) {
            state.account = testAccount(on);
            state.message = QStringLiteral("Hesabınız hazır. Hazır olduğunuzda oyunu başlatın.");
        });
        if (screen.startsWith("mfa"))
            model.setSecurityTab(SecurityTab::MFA);
        if (screen == "mfa-enroll")
            prepare(model, [&](PreviewState &state) { state.enrollment = enrollment(); });
        if (screen == "mfa-recovery")
            prepare(model, [&](PreviewState &state) { state.recoveryCodes = previewCodes(10); });
        const QImage image = WindowFixture::render(window->view());
        QCOMPARE(image.width(), 540);
        QVERIFY(QDir().mkpath(MORVANE_UI_RENDER_DIR));
        const QString path = QStringLiteral(MORVANE_UI_RENDER_DIR "/account-%1-%2.png").arg(code, screen);
        QVERIFY(image.save(path));
        if (screen == "mfa-enroll")
            QCOMPARE(WindowFixture::scanned(path), otpauth);
    }
};

QTEST_MAIN(TestAccountPanels)
#include "tst_accountpanels.moc"
