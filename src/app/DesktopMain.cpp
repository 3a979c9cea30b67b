#include "app/DesktopMain.h"

#include "app/BuildInformation.h"
#include "app/CommandLine.h"
#include "app/DesktopProbe.h"
#include "app/LauncherEnvironment.h"
#include "app/LauncherRunMode.h"
#include "app/QtMessageLog.h"
#include "assets/DesktopAssetDownloader.h"
#include "support/BundleLocation.h"
#include "support/NetworkDefaults.h"
#include "ui/MorvaneLauncher.h"

#include <morvane/BuildSettings.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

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
    const QByteArray line = buildInformationLine(LauncherEnvironment::origin(), LauncherEnvironment::isDevelopment());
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

int runProbe(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    NetworkDefaults::installLazily(QString::fromUtf8(BuildSettings::extraCaFile));
    // Started from the event loop so that the probe's main-thread work interleaves with the platform's callbacks.
    QTimer::singleShot(0, &app, [] { runDesktopProbe(); });
    return stopPassesAfter(app.exec());
}

int runWindowed(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Lets the desktop match the window to the installed desktop entry (its name, icon and launcher button).
    QGuiApplication::setDesktopFileName(QString::fromLatin1(BuildSettings::applicationId));
    NetworkDefaults::installLazily(QString::fromUtf8(BuildSettings::extraCaFile));
    MorvaneLauncher launcher;
    launcher.show();
    return stopPassesAfter(app.exec());
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList arguments = argumentList(argc, argv);
    if (!arguments.isEmpty())
        BundleLocation::recordExecutablePath(arguments.first());
    LauncherRunMode::recordArguments(arguments);
    // A probe's standard error is one line for the scripts that read it; Qt's own messages (some printed
    // while the application object is made) go to the debug log when one is asked for.
    const RunMode mode = chooseRunMode(arguments);
    if (mode == RunMode::DesktopProbe || argumentsAskForUiPreview(arguments))
        QtMessageLog::divert(qEnvironmentVariable("MORVANE_DEBUG_LOG"));
    switch (mode) {
    case RunMode::BuildInformation:
        return printBuildInformation();
    case RunMode::DesktopProbe:
        return runProbe(argc, argv);
    case RunMode::Windowed:
        return runWindowed(argc, argv);
    }
    return 1;
}

} // namespace DesktopMain
