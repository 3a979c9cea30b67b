// Runs one synchronisation pass the way a game start does, so that a test can kill it at any moment.
//
//     assetpassrunner [--quit-during-pass] [--free-space=BYTES] MANIFEST.json DIRECTORY CA.pem [REUSE_DIRECTORY...]
//
// The content host is reached through the system proxy (https_proxy). Each progress text is printed on its
// own line as it is reported; the last line is "done" or "failed: " and the error's description.
//
// With --quit-during-pass the application quits at the first progress text, as a player closing the launcher
// would, while the pass goes on and soon waits for its next progress call, which the ended event loop never
// makes. main then stops and joins the passes as the launcher does, prints "threads " and the number of threads
// the process still has, and returns.
//
// With --free-space the pass is told the data directory's file system has that many bytes free, whatever it has.
#include "ThreadCount.h"
#include "assets/DesktopAssetDownloader.h"
#include "assets/DesktopAssetManifest.h"
#include "support/LauncherError.h"
#include "support/NetworkDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>

namespace {

QCoro::Task<void> run(DesktopAssetManifest manifest, QString directory, QStringList sources, bool quitDuringPass,
                      FreeSpace freeSpace)
{
    int status = 0;
    try {
        DesktopAssetDownloader::Progress progress = [quitDuringPass](const QString &text) {
            std::printf("%s\n", qPrintable(text));
            std::fflush(stdout);
            if (quitDuringPass)
                QCoreApplication::exit(0);
        };
        const QString noLocalDirectory;
        const std::stop_token neverStopped;
        co_await DesktopAssetDownloader::prepare(std::move(manifest), QStringLiteral("cdn.morvane.test"), directory,
                                                 noLocalDirectory, sources, progress, std::nullopt, neverStopped, {},
                                                 std::move(freeSpace));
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
    QStringList arguments = application.arguments();
    const bool quitDuringPass = arguments.removeAll(QStringLiteral("--quit-during-pass")) > 0;
    FreeSpace freeSpace;
    const QString freeSpaceOption = QStringLiteral("--free-space=");
    if (arguments.size() > 1 && arguments[1].startsWith(freeSpaceOption)) {
        const qint64 bytes = arguments.takeAt(1).mid(freeSpaceOption.size()).toLongLong();
        freeSpace = [bytes](const QString &) { return std::optional<qint64>(bytes); };
    }
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: assetpassrunner [--quit-during-pass] [--free-space=BYTES] MANIFEST.json "
                             "DIRECTORY CA.pem [REUSE_DIRECTORY...]\n");
        return 2;
    }
    QFile file(arguments[1]);
    if (!file.open(QIODevice::ReadOnly) || !NetworkDefaults::install(arguments[3]))
        return 2;
    const DesktopAssetManifest manifest =
        DesktopAssetManifest::fromJson(QJsonDocument::fromJson(file.readAll()).object());
    QTimer::singleShot(0, &application,
                       [&] { run(manifest, arguments[2], arguments.mid(4), quitDuringPass, freeSpace); });
    const int status = application.exec();
    if (!quitDuringPass)
        return status;
    // Time for the pass to reach its next progress call, which nobody will make now.
    QThread::msleep(300);
    DesktopAssetDownloader::stopAllPasses();
    QThreadPool::globalInstance()->waitForDone();
    // A joined QThread has finished its work, but the system thread under it ends a moment later.
    for (int i = 0; i < 100 && threadCount() > 1; ++i)
        QThread::msleep(10);
    std::printf("threads %d\n", threadCount());
    std::fflush(stdout);
    return status;
}
