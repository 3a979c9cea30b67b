// The caller's side of a synchronisation pass.
#include "DesktopAssetDownloader.h"

#include "AssetAcceptance.h"
#include "SynchronisationPass.h"
#include "WorkerThread.h"

#include <QDir>
#include <QObject>

#include <functional>
#include <memory>

QCoro::Task<QString> DesktopAssetDownloader::prepare(DesktopAssetManifest manifest, QString directory,
                                                     QString localDirectory, QStringList cachedDirectories,
                                                     Progress progress,
                                                     std::optional<SessionConfiguration> sessionConfiguration,
                                                     std::stop_token token)
{
    // Before anything else: a refused manifest touches no file, reports nothing and builds no session.
    AssetAcceptance::checkManifest(manifest);

    QStringList sources;
    if (!localDirectory.isEmpty())
        sources.append(QDir::current().absoluteFilePath(localDirectory));
    sources.append(cachedDirectories);

    // Progress is called on this thread through caller; both stay here, on this frame, until the pass has ended.
    QObject caller;
    auto pass = std::make_shared<SynchronisationPass>(
        SynchronisationPass::Arguments{std::move(manifest), directory, std::move(sources), &progress, &caller,
                                       std::move(sessionConfiguration), std::move(token)});
    // Named first: GCC 12 destroys a lambda converted to std::function inside a co_await expression too early.
    // The body is the pass's only owner, so the pass and its session die on the pass's own thread.
    std::function<QCoro::Task<void>()> body = [pass = std::move(pass)] { return pass->run(); };
    co_await WorkerThread::run(std::move(body));
    co_return directory;
}
