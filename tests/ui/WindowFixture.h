#pragma once

#include "TestAccount.h"
#include "TestWindow.h"
#include "model/LauncherModel.h"
#include "platform/PlatformError.h"
#include "support/BundleLocation.h"
#include "support/InfoPlist.h"
#include "ui/LauncherView.h"
#include "ui/MorvaneLauncher.h"
#include "ui/SegmentedControl.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <memory>

// What the window tests share: preferences in memory, a window built from the test bundle (whose
// Resources are the real bundle's), and a platform factory that only counts: a submitted form fails at once
// with "offline" and nothing reaches a network.
class WindowFixture
{
public:
    static inline const QString offline = QStringLiteral("offline");

    int factoryCalls = 0;

    LauncherModel::ApiFactory countingFactory()
    {
        return [this](const QString &) -> std::shared_ptr<PlatformAPI> {
            ++factoryCalls;
            throw PlatformError(offline);
        };
    }

    // The test bundle, with the social links of the development build and the version line of the bundle's
    // information record, as the application gives them.
    static LauncherViewSettings settings(bool isDevelopment = true)
    {
        const QString root = BundleLocation::applicationRoot();
        return {root, isDevelopment,
                SocialLinks{QUrl(QStringLiteral("https://x.com/daduzedadu")),
                            QUrl(QStringLiteral("https://www.instagram.com/daduzedadu")),
                            QUrl(QStringLiteral("https://discord.gg/morvane"))},
                LauncherFooter::versionLine(InfoPlist::read(BundleLocation::infoPlistPath(root)))};
    }

    std::unique_ptr<MorvaneLauncher> makeWindow(const LauncherViewSettings &viewSettings = settings())
    {
        auto window = std::make_unique<TestWindow>(viewSettings, LauncherSettings(), countingFactory());
        window->view()->model().setLocale(QStringLiteral("tr"));
        window->show();
        return window;
    }

    // A window that has the keyboard focus, as the player's window has; null when it never became active.
    std::unique_ptr<MorvaneLauncher> makeActiveWindow()
    {
        auto window = makeWindow();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get()))
            return nullptr;
        return window;
    }

    // How a widget is named in the expectations: its automation identifier, else a button's title.
    static QString nameOf(QWidget *widget)
    {
        if (!widget)
            return QStringLiteral("(nothing)");
        if (!widget->objectName().isEmpty())
            return widget->objectName();
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            return button->text();
        return QString::fromLatin1(widget->metaObject()->className());
    }

    template <typename T = QWidget> static T *find(QWidget *window, const QString &id)
    {
        return window->findChild<T *>(id);
    }

    // Clicks the segment that stands for tag, as the player chooses it.
    static void choose(QWidget *window, const QString &id, const QString &tag)
    {
        auto *control = find<SegmentedControl>(window, id);
        QVERIFY(control);
        QVERIFY(control->indexOfTag(tag) >= 0);
        QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(control->indexOfTag(tag)).center());
    }

    // Buttons the layout gives no identifier are found by their translated title.
    static QPushButton *buttonTitled(QWidget *window, const QString &title)
    {
        for (QPushButton *button : window->findChildren<QPushButton *>()) {
            if (button->text() == title)
                return button;
        }
        return nullptr;
    }

    // What zbarimg reads from the code in a picture, or a text saying it read none.
    static QString scanned(const QString &imagePath)
    {
        QProcess zbar;
        zbar.start(QStandardPaths::findExecutable(QStringLiteral("zbarimg")),
                   {QStringLiteral("--quiet"), QStringLiteral("--raw"), imagePath});
        if (!zbar.waitForFinished(20000) || zbar.exitCode() != 0)
            return QStringLiteral("zbarimg read no code");
        return QString::fromUtf8(zbar.readAllStandardOutput()).chopped(1); // its line feed
    }

    // Lets the layouts catch up with the last changes, as the event loop does before the window is drawn.
    static QImage render(QWidget *content)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return content->grab().toImage();
    }

    // Types into a field as the player does, one key at a time.
    static bool type(QWidget *window, const QString &id, const QString &text)
    {
        auto *field = find<QLineEdit>(window, id);
        if (!field)
            return false;
        field->setFocus();
        // One key event per character, carrying its text, so that characters outside Latin-1 type as well.
        for (const QChar character : text) {
            const auto key = character.isLetterOrNumber() && character.unicode() < 0x80
                                 ? Qt::Key(character.toUpper().unicode())
                                 : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, field, key, QString(character), Qt::NoModifier);
        }
        return true;
    }

private:
};
