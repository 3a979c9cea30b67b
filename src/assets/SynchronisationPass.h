#pragma once

#include "assets/DesktopAssetDownloader.h"
#include "assets/DownloadByteMeter.h"
#include "assets/FreeSpace.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <stop_token>

// One synchronisation pass over a manifest whose manifest rules have been checked: runs on the pass's own
// thread (see WorkerThread) and keeps nothing once it has ended. Files at rest are verified right on that thread:
// it is off the main thread already and has nothing else to do meanwhile, and a hop to a pool and back per
// entry cost more than testing a small file.
class SynchronisationPass
{
public:
    struct Arguments
    {
        DesktopAssetManifest manifest;
        // The only host objects are downloaded from.
        QString contentHost;
        QString directory;
        // Reuse sources in the order they are searched.
        QStringList sources;
        // The caller's callback and an object of the caller's thread. Both belong to the caller and outlive the
        // pass. The pass never calls the callback itself: it hands it to a call made on the caller's thread.
        const DesktopAssetDownloader::Progress *progress = nullptr;
        // Optional like progress, and handed over the same way, but never waited for.
        const DesktopAssetDownloader::ByteProgress *byteProgress = nullptr;
        QObject *caller = nullptr;
        // Ends the pass; it also releases a wait for a progress call.
        std::stop_token token;
        // The room left on the data folder's file system; empty: the system's answer.
        FreeSpace freeSpace;
    };

    explicit SynchronisationPass(Arguments arguments);

    // Brings every selected entry into place, in manifest order; the first failure ends the pass.
    QCoro::Task<void> run();

private:
    // Where an entry's file is to be had without a download: in place, or the first reuse source that holds it.
    struct Found
    {
        bool inPlace = false;
        QString copyFrom;
    };

    QCoro::Task<void> synchronise(qsizetype index);
    Found find(const DesktopAsset &asset, const QString &target) const;
    // Before the first download: the room the entries from index on still need to be fetched, against what the
    // file system holding target's folder has. What it finds of the later entries is kept for their turn.
    void checkRoom(qsizetype index, const QString &target);
    // Fills the temporary file from copyFrom (when not empty), as an empty file, or from the content host; whether
    // it then matches the entry.
    QCoro::Task<bool> fillAndVerify(const DesktopAsset &asset, const QUrl &source, const QString &copyFrom,
                                    const QString &temporary);
    // matches; a file that cannot be tested is a file that does not match.
    bool matchesQuietly(const QString &location, const DesktopAsset &asset) const;
    QCoro::Task<void> report(QString text);
    void reportBytes(const DownloadBytes &bytes) const;

    Arguments m_arguments;
    std::unique_ptr<DownloadSession> m_session;
    QList<DesktopAsset> m_selected;
    QSet<QString> m_seenPaths;
    bool m_roomChecked = false;
    // By position among the selected entries, what the room check found of entries after the first download.
    QHash<qsizetype, Found> m_foundAhead;
    DownloadByteMeter m_bytes;
};
