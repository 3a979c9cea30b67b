#pragma once

#include "LauncherModel.h"
#include "LauncherView.h"
#include "MorvaneLauncher.h"
#include "PlatformError.h"

#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// What the window tests share: an isolated preferences store, a window built from the test bundle (whose
// Resources are the real bundle's), and a platform factory that only counts: a submitted form fails at once
// with "offline" and nothing reaches a network.
class WindowFixture
{
public:
    static inline const QString offline = QStringLiteral("offline");

    WindowFixture() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_preferences.path()); }

    int factoryCalls = 0;

    LauncherModel::ApiFactory countingFactory()
    {
        return [this](const QString &) -> std::shared_ptr<PlatformAPI> {
            ++factoryCalls;
            throw PlatformError(offline);
        };
    }

    static LauncherViewSettings settings(bool isDevelopment = true)
    {
        LauncherViewSettings result = LauncherViewSettings::fromBuild();
        result.isDevelopment = isDevelopment;
        return result;
    }

    std::unique_ptr<MorvaneLauncher> makeWindow(const LauncherViewSettings &viewSettings = settings())
    {
        auto window = std::make_unique<MorvaneLauncher>(viewSettings, countingFactory());
        window->view()->model().setLocale(QStringLiteral("tr"));
        window->show();
        return window;
    }

    template <typename T = QWidget> static T *find(QWidget *window, const QString &id)
    {
        return window->findChild<T *>(id);
    }

    // Lets the layouts catch up with the last changes, as the event loop does before the window is drawn.
    static QImage render(QWidget *content)
    {
        QTest::qWait(50);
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
    QTemporaryDir m_preferences;
};
