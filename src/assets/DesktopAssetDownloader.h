#pragma once

#include "assets/DesktopAsset.h"
#include "assets/DesktopAssetManifest.h"
#include "assets/DownloadBytes.h"
#include "assets/DownloadSession.h"
#include "assets/FreeSpace.h"
#include "support/SessionConfiguration.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

// The game data synchroniser: a namespace of operations without state of its own.
class DesktopAssetDownloader
{
public:
    DesktopAssetDownloader() = delete;

    // The manifest path unchanged when it is a plain relative path of named components: no "\", ":"
    // or character below U+0020, and no empty, "." or ".." component. Throws NetworkError BadUrl.
    static QString relativePath(const QString &path);

    // Whether the file at location is exactly the described file: a regular file (a final symbolic
    // link is not followed), of the asset's length, whose chunk digests (required) or whole-file
    // digest (optional; also required ones that carry it) equal the expected ones in any letter case.
    // A missing or unsuitable file is false. Throws FileSystemError only when the file cannot be
    // opened or a read fails. The file is read once, front to back, and reading stops at the first
    // differing chunk. chunkSize is the manifest's (always 1 MiB after the manifest rules).
    //
    // Blocking: it hashes up to the whole file. Call it on a worker thread, never on the main thread;
    // for a required file with a whole-file digest it starts one short-lived thread of its own that
    // computes that digest beside the chunk digests.
    static bool matches(const QString &location, const DesktopAsset &asset, qint64 chunkSize);

    // Receives the progress text of each selected entry ("3/120 · Music/theme.mp3").
    using Progress = std::function<void(const QString &text)>;
    // Receives the byte progress of each download: at most ten times a second, besides each download's end.
    using ByteProgress = std::function<void(const DownloadBytes &bytes)>;

    // Brings directory into line with the manifest, downloading from contentHost only, and returns it unchanged.
    // Call it from a thread with an event loop (the main thread): the pass runs on a thread of its own (see
    // src/assets/README.md), and the calling thread never blocks meanwhile.
    //
    // progress is called on the calling thread for every selected entry, and the pass waits until it has returned
    // (or until a stop). byteProgress, when set, is called on the calling thread too, without the pass waiting;
    // entries already in place, copied or empty download nothing and report no bytes. sessionConfiguration is
    // accepted and ignored: nothing it can hold applies to a download session (objects never carry cookies, nothing
    // is cached, no credentials are offered).
    //
    // Reuse sources are searched in order: localDirectory (when not empty; relative to the working directory), then
    // cachedDirectories; they are only read. Every new file is written beside its target under a temporary name,
    // verified (a downloaded one while it arrives), and renamed over the target. A stop request ends the pass with
    // NetworkError Cancelled at the start of an entry, before a rename, or during a download. Before its first download
    // the pass weighs the bytes it still has to fetch (of that entry and of every later one neither in place nor in a
    // reuse source) against freeSpace of the directory's file system (empty: the system's answer), and ends with
    // DiskSpaceError when they do not fit. Other failures: NetworkError (manifest and entry rules, download, a new file
    // that does not match), FileSystemError, FileWriteError (the rename), LibraryError (libcurl or OpenSSL missing).
    static QCoro::Task<QString> prepare(DesktopAssetManifest manifest, QString contentHost, QString directory,
                                        QString localDirectory, QStringList cachedDirectories, Progress progress,
                                        std::optional<SessionConfiguration> sessionConfiguration, std::stop_token token,
                                        ByteProgress byteProgress = {}, FreeSpace freeSpace = {});

    // Stops every pass still running and waits until its thread has ended. For the end of main, after the
    // event loop has stopped: a pass waiting for a progress call that loop will never make is released too.
    static void stopAllPasses();

    // The content address of an entry's url: https on contentHost, port absent or 443, no user name,
    // password or fragment, a path that begins with "/objects/" once its dot segments are removed ("%2e" counts as
    // a dot); a query is kept. The address comes back with that path, the one the content host is to receive.
    // Throws NetworkError BadUrl.
    static QUrl assetURL(const QString &url, const QString &contentHost);

    // The session of one pass (see DownloadSession): built at the start of the pass, dropped at its end.
    static std::unique_ptr<DownloadSession> downloadSession();

    // Fetches the object at source (a GET with no header of our own) through session into a new file at
    // destination (which must not exist yet), writing the body as it arrives. Only an HTTP 200 answer is
    // stored; any other answer is NetworkError BadServerResponse, a redirect is Cancelled (its target never
    // contacted), and a transport failure is passed on unchanged. A body longer than maximumLength is not read
    // further: NetworkError CannotDecodeContent, since it cannot be the object. A stop request ends it with
    // NetworkError Cancelled. On failure the destination is removed again. grown, when set, is told the
    // destination's size after every write, on the session's transfer thread. Use it on a thread with an event
    // loop.
    static QCoro::Task<void> download(QUrl source, DownloadSession &session, QString destination, qint64 maximumLength,
                                      std::stop_token token, std::function<void(qint64 size)> grown = {});
};
