// Runs one synchronisation pass the way a game start does, so that a test can kill it at any moment.
//
//     assetpassrunner MANIFEST.json DIRECTORY CA.pem [REUSE_DIRECTORY...]
//
// The content host is reached through the system proxy (https_proxy). Each progress text is printed on its
// own line as it is reported; the last line is "done" or "failed: " and the error's description.
#include "DesktopAssetDownloader.h"
#include "DesktopAssetManifest.h"
#include "LauncherError.h"
#include "NetworkDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTimer>

#include <cstdio>

namespace {

QCoro::Task<void> run(DesktopAssetManifest manifest, QString directory, QStringList sources)
{
    int status = 0;
    try {
        DesktopAssetDownloader::Progress progress = [](const QString &text) {
            std::printf("%s\n", qPrintable(text));
            std::fflush(stdout);
        };
        const QString noLocalDirectory;
        const std::stop_token neverStopped;
        co_await DesktopAssetDownloader::prepare(std::move(manifest), directory, noLocalDirectory, sources, progress,
                                                 std::nullopt, neverStopped);
        std::printf("done\n");
    } catch (const LauncherError &error) {
        std::printf("failed: %s\n", qPrintable(error.description()));
        status = 1;
    }
    std::fflush(stdout);
    QCoreApplication::exit(status);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: assetpassrunner MANIFEST.json DIRECTORY CA.pem [REUSE_DIRECTORY...]\n");
        return 2;
    }
    QFile file(arguments[1]);
    if (!file.open(QIODevice::ReadOnly) || !NetworkDefaults::install(arguments[3]))
        return 2;
    const DesktopAssetManifest manifest =
        DesktopAssetManifest::fromJson(QJsonDocument::fromJson(file.readAll()).object());
    QTimer::singleShot(0, &application, [&] { run(manifest, arguments[2], arguments.mid(4)); });
    return application.exec();
}
