#pragma once

#include "assets/DownloadProxy.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

class TransferThread;

// The download session of one synchronisation pass: one libcurl handle, so that the connection to the content
// host (and the tunnel through the proxy) is kept from one object to the next.
//
// Every fetch uses the proxy Qt would use for the object's host and port, as Qt uses it: an HTTP proxy is asked
// for a CONNECT tunnel, with whatever authentication it asks for, and no proxy is used when Qt says none (see
// DownloadProxy). Qt is asked once per host and port in a session, since its answer can take a round trip through
// the desktop's proxy settings and a pass fetches every object from one host. The peer is verified against the
// roots of Qt's default TLS configuration (the system store plus the build's extra roots); no redirect is
// followed, no cookie kept, and the request carries no header of the player's.
//
// A transfer blocks in libcurl, so it runs on the session's TransferThread while the awaiting coroutine's thread
// stays free. Use a session from one thread, one fetch at a time.
class DownloadSession
{
public:
    // The slowest transfer a working connection makes: one that stays under bytesPerSecond on average for window
    // on end (whether a trickle or a pause) fails with NetworkError TimedOut.
    struct SpeedFloor
    {
        long bytesPerSecond = 1024;
        std::chrono::seconds window = std::chrono::seconds(60);
    };

    // A fetch fails with NetworkError TimedOut when the connection to the content host (through the proxy's tunnel,
    // and TLS) is not made within connectTimeout (whole seconds), or when the transfer stays under floor. Game data
    // gets 900 s to connect and the floor's defaults.
    DownloadSession();
    DownloadSession(std::chrono::seconds connectTimeout, SpeedFloor floor);
    ~DownloadSession();

    DownloadSession(const DownloadSession &) = delete;
    DownloadSession &operator=(const DownloadSession &) = delete;

    // Fetches url and writes the body into descriptor (an open, empty file; fileName names it in errors),
    // telling grown the file's size after every write. Only a 200 answer is written: a redirect (a redirect
    // status with a usable Location) is NetworkError Cancelled and its target never contacted, any other status
    // is BadServerResponse, and a body longer than maximumLength is CannotDecodeContent. A stop of token is
    // Cancelled. Transport failures are NetworkError of their kind; a failed write is FileWriteError. The path of url
    // is sent exactly as it stands, dot segments included.
    QCoro::Task<void> fetch(QUrl url, int descriptor, QString fileName, qint64 maximumLength, std::stop_token token,
                            std::function<void(qint64 size)> grown);

private:
    struct Handle;

    const DownloadProxy &proxyFor(const QUrl &url);

    std::chrono::seconds m_connectTimeout;
    SpeedFloor m_floor;
    std::unique_ptr<Handle> m_handle;
    // After the handle: it ends before the handle goes. Started by the first fetch.
    std::unique_ptr<TransferThread> m_transferThread;
    // Qt's answer for each host and port fetched from so far.
    QHash<QString, DownloadProxy> m_proxies;
};
