// The caller's side of a synchronisation pass.
#include "DesktopAssetDownloader.h"

#include "AssetAcceptance.h"
#include "SynchronisationPass.h"
#include "WorkerThread.h"

#include <QDir>
#include <QObject>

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

    // Progress calls come back to this thread through this object, which lives until the pass has ended.
    QObject caller;
    auto pass = std::make_shared<SynchronisationPass>(SynchronisationPass::Arguments{
        std::move(manifest), directory, std::move(sources), std::move(progress), &caller,
        std::move(sessionConfiguration), std::move(token)});
    co_await WorkerThread::run([pass] { return pass->run(); });
    co_return directory;
}
