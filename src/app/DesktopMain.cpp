#include "app/DesktopMain.h"

#include "app/BuildInformation.h"
#include "app/CommandLine.h"
#include "app/ProcessSettings.h"
#include "app/QtMessageLog.h"
#include "app/SingleInstance.h"
#include "app/WindowSetup.h"
#include "assets/DesktopAssetDownloader.h"
#include "model/LauncherModel.h"
#include "probes/DesktopProbe.h"
#include "probes/PreviewCapture.h"
#include "support/BundleLocation.h"
#include "support/NetworkDefaults.h"
#include "ui/LauncherAccessibility.h"
#include "ui/MorvaneLauncher.h"

#include <morvane/BuildSettings.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <thread>

#ifdef MORVANE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace DesktopMain {
namespace {

QStringList argumentList(int argc, char **argv)
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

int printBuildInformation()
{
    const QByteArray line =
        buildInformationLine(QString::fromUtf8(BuildSettings::origin), BuildSettings::isDevelopment);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
    return 0;
}

// Passes the event loop's exit status on once no pass runs any more: a pass still running would otherwise
// outlive the application, waiting for a progress call forever.
int stopPassesAfter(int status)
{
    DesktopAssetDownloader::stopAllPasses();
    return status;
}

QByteArray readStandardInput()
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return {};
    return input.readAll();
}

std::optional<QString> probeMarker()
{
    if (!qEnvironmentVariableIsSet("CLASSICUO_PLATFORM_PROBE"))
        return std::nullopt;
    return qEnvironmentVariable("CLASSICUO_PLATFORM_PROBE");
}

int runProbe(int argc, char **argv, const QStringList &arguments)
{
    QCoreApplication app(argc, argv);
    const LauncherSettings settings = ProcessSettings::launcherSettings();
    const std::unique_ptr<Preferences> preferences = ProcessSettings::preferences(arguments);
    NetworkDefaults::installLazily(settings.extraCaFile);
    // Started from the event loop so that the probe's main-thread work interleaves with the platform's callbacks.
    QTimer::singleShot(0, &app, [&settings, &preferences] {
        runDesktopProbe(settings, *preferences, readStandardInput(), probeMarker());
    });
    return stopPassesAfter(app.exec());
}

// fontconfig reads its configuration and the system's font list (some 9 ms) when the window's first font is set
// up; begun on a second thread, that overlaps the application object's connection to the display. macOS has
// its own font system: nothing to start there.
std::jthread startFontConfiguration()
{
#ifdef MORVANE_FONTCONFIG
    return std::jthread([] { FcInit(); });
#else
    return std::jthread();
#endif
}

// Brings the window to the front, out of the task bar if it was minimised, as far as the desktop allows a program to.
void bringToFront(QWidget &window)
{
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

int runWindowed(int argc, char **argv, const QStringList &arguments)
{
    std::jthread fontConfig = startFontConfiguration();
    QApplication app(argc, argv);
    if (fontConfig.joinable())
        fontConfig.join();
    // Before any widget exists: Qt keeps the first interface it makes for a widget.
    LauncherAccessibility::install();
    // A player's window is the user's only one: a second start hands over to the first. Probes and test harnesses
    // run beside it.
    std::optional<SingleInstance> instance;
    if (!isProbe(arguments)) {
        instance.emplace(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
                         QString::fromLatin1(BuildSettings::applicationId));
        if (instance->claim() == SingleInstance::Role::Later) {
            if (instance->askFirstToRaise())
                return 0;
            std::fputs("Morvane is already running but does not answer.\n", stderr);
            return 1;
        }
    }
    // Lets the desktop match the window to the installed desktop entry (its name, icon and launcher button).
    QGuiApplication::setDesktopFileName(QString::fromLatin1(BuildSettings::applicationId));
    const LauncherSettings settings = ProcessSettings::launcherSettings();
    const std::unique_ptr<Preferences> preferences = ProcessSettings::preferences(arguments);
    const std::optional<PreviewRequest> preview = ProcessSettings::previewRequest(arguments);
    NetworkDefaults::installLazily(settings.extraCaFile);
    WindowSetup::installAppearance(settings.bundleRoot);
    LauncherModel model(settings, *preferences);
    MorvaneLauncher launcher(model, WindowSetup::viewSettings(settings));
    if (instance)
        QObject::connect(&*instance, &SingleInstance::raiseRequested, &launcher,
                         [&launcher] { bringToFront(launcher); });
    launcher.show();
    if (preview)
        PreviewCapture::start(launcher.view(), *preview, settings.bundleRoot);
    return stopPassesAfter(app.exec());
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList arguments = argumentList(argc, argv);
    if (!arguments.isEmpty())
        BundleLocation::recordExecutablePath(arguments.first());
    // A probe's standard error is one line for the scripts that read it; Qt's own messages (some printed
    // while the application object is made) go to the debug log when one is asked for.
    const RunMode mode = chooseRunMode(arguments);
    if (mode == RunMode::DesktopProbe || argumentsAskForUiPreview(arguments))
        QtMessageLog::divert(qEnvironmentVariable("MORVANE_DEBUG_LOG"));
    switch (mode) {
    case RunMode::BuildInformation:
        return printBuildInformation();
    case RunMode::DesktopProbe:
        return runProbe(argc, argv, arguments);
    case RunMode::Windowed:
        return runWindowed(argc, argv, arguments);
    }
    return 1;
}

} // namespace DesktopMain
