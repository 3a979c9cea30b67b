#include "assets/DownloadSession.h"

#include "assets/CurlLibrary.h"
#include "assets/TransferThread.h"
#include "assets/TrustedRoots.h"
#include "support/FileWriteError.h"
#include "support/LibraryError.h"
#include "support/NetworkError.h"
#include "support/RedirectRule.h"
#include "support/TaskSupport.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <cerrno>
#include <exception>
#include <unistd.h>

namespace {

using Kind = NetworkError::Kind;

// Body bytes gathered before they are written: large writes keep the disk up with a fast network, and half a
// chunk keeps the verification reading right behind (measured: 4 MiB blocks made a fast transfer slower). Bytes
// that have waited this long are written anyway, so that a slow or stalled body still reaches the file (and its
// verification) as it arrives.
constexpr qsizetype writeBlock = qsizetype(512) * 1024;
constexpr qint64 longestWaitMs = 200;
// libcurl's receive buffer, and what it hands over per write at most. Over TLS a write is one record (16 KiB)
// whatever the buffer: 512 KiB measured no faster, only larger.
constexpr long receiveBuffer = 16L * 1024;

NetworkError failureOf(const CurlLibrary &library, CURL *curl, CURLcode code)
{
    // libcurl ends a tunnel the proxy refused (a 407 it still holds to, a 403, a 502) as a receive error. The
    // server could not be reached, as Qt says of platform requests through the same proxy.
    long tunnelStatus = 0;
    library.easyGetinfo(curl, CURLINFO_HTTP_CONNECTCODE, &tunnelStatus);
    if (tunnelStatus != 0 && (tunnelStatus < 200 || tunnelStatus > 299))
        return NetworkError(Kind::CannotConnectToHost);
    switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return NetworkError(Kind::BadUrl);
    case CURLE_ABORTED_BY_CALLBACK:
        return NetworkError(Kind::Cancelled);
    case CURLE_OPERATION_TIMEDOUT:
        return NetworkError(Kind::TimedOut);
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_PROXY: // the proxy refused the tunnel
        return NetworkError(Kind::CannotConnectToHost);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return NetworkError(Kind::SecureConnectionFailed);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return NetworkError(Kind::ConnectionLost);
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP3:
        return NetworkError(Kind::BadServerResponse);
    case CURLE_BAD_CONTENT_ENCODING:
        return NetworkError(Kind::CannotDecodeContent);
    default:
        return NetworkError(Kind::Other);
    }
}

// Only a plain 200 is the object; a redirect is refused like every redirect of the launcher. Read once the
// headers are in.
NetworkError statusFailure(const CurlLibrary &library, CURL *curl, long status)
{
    curl_header *location = nullptr;
    const QByteArray target = library.easyHeader(curl, "Location", 0, CURLH_HEADER, -1, &location) == CURLHE_OK
                                  ? QByteArray(location->value)
                                  : QByteArray();
    return NetworkError(RedirectRule::asksToRedirect(int(status), target) ? Kind::Cancelled : Kind::BadServerResponse);
}

// libcurl copies a string option; a null one clears what an earlier fetch set.
const char *optionText(const QByteArray &text)
{
    return text.isEmpty() ? nullptr : text.constData();
}

// One fetch, shared by the callbacks on the transfer thread and the awaiting coroutine.
struct Transfer
{
    const CurlLibrary *library = nullptr;
    CURL *curl = nullptr;
    int descriptor = -1;
    QString fileName;
    qint64 maximumLength = 0;
    std::stop_token token;
    std::function<void(qint64)> grown;

    QByteArray block;
    QElapsedTimer sinceWrite;
    qint64 received = 0;
    qint64 written = 0;
    // Why a callback ended the transfer; it wins over libcurl's own result.
    std::exception_ptr failure;
    CURLcode result = CURLE_OK;

    bool flush()
    {
        for (qsizetype done = 0; done < block.size();) {
            const ssize_t sent = ::write(descriptor, block.constData() + done, size_t(block.size() - done));
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0) {
                failure = std::make_exception_ptr(FileWriteError(fileName));
                return false;
            }
            done += sent;
        }
        written += block.size();
        block.resize(0); // keeps the capacity, where clear() would free it
        sinceWrite.start();
        if (grown)
            grown(written);
        return true;
    }
};

size_t receiveBody(char *data, size_t, size_t size, void *user)
{
    Transfer &transfer = *static_cast<Transfer *>(user);
    long status = 0;
    transfer.library->easyGetinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        transfer.failure = std::make_exception_ptr(statusFailure(*transfer.library, transfer.curl, status));
        return CURL_WRITEFUNC_ERROR;
    }
    if (transfer.received + qint64(size) > transfer.maximumLength) {
        // Cannot be the object: not a byte more is read.
        transfer.failure = std::make_exception_ptr(NetworkError(Kind::CannotDecodeContent));
        return CURL_WRITEFUNC_ERROR;
    }
    transfer.received += qint64(size);
    transfer.block.append(data, qsizetype(size));
    if (transfer.block.size() >= writeBlock && !transfer.flush())
        return CURL_WRITEFUNC_ERROR;
    return size;
}

// Called often during a transfer, and about once a second while nothing moves.
int checkStopAndFlush(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    Transfer &transfer = *static_cast<Transfer *>(user);
    if (transfer.token.stop_requested())
        return 1;
    if (!transfer.block.isEmpty() && transfer.sinceWrite.elapsed() >= longestWaitMs && !transfer.flush())
        return 1;
    return 0;
}

} // namespace

struct DownloadSession::Handle
{
    // Null, and so is curl, when libcurl cannot be loaded (why is in unavailable): every fetch then fails.
    const CurlLibrary *library = nullptr;
    CURL *curl = nullptr;
    std::exception_ptr unavailable;
    // The trusted roots, parsed once for the session; null: libcurl's own default store.
    std::unique_ptr<TrustedRoots> roots;

    Handle()
    {
        try {
            library = &CurlLibrary::instance();
            curl = library->easyInit();
        } catch (const LibraryError &) {
            unavailable = std::current_exception();
        }
        const QList<QSslCertificate> certificates = QSslConfiguration::defaultConfiguration().caCertificates();
        if (!certificates.isEmpty())
            roots = std::make_unique<TrustedRoots>(certificates);
    }
    ~Handle()
    {
        if (curl)
            library->easyCleanup(curl);
    }

    // Gives a new TLS context of libcurl the session's roots.
    static CURLcode useRoots(CURL *, void *context, void *handle)
    {
        static_cast<Handle *>(handle)->roots->installInto(context);
        return CURLE_OK;
    }
};

DownloadSession::DownloadSession() : DownloadSession(std::chrono::seconds(900), SpeedFloor()) {}

DownloadSession::DownloadSession(std::chrono::seconds connectTimeout, SpeedFloor floor)
    : m_connectTimeout(connectTimeout), m_floor(floor), m_handle(std::make_unique<Handle>())
{
}

DownloadSession::~DownloadSession() = default;

// The proxy Qt would use for url.
const DownloadProxy &DownloadSession::proxyFor(const QUrl &url)
{
    const QString key = url.host() + u':' + QString::number(url.port(443));
    auto found = m_proxies.constFind(key);
    if (found == m_proxies.cend()) {
        const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
        found = m_proxies.insert(key, proxies.isEmpty() ? DownloadProxy() : DownloadProxy::from(proxies.first()));
    }
    return *found;
}

QCoro::Task<void> DownloadSession::fetch(QUrl url, int descriptor, QString fileName, qint64 maximumLength,
                                         std::stop_token token, std::function<void(qint64 size)> grown)
{
    TaskSupport::throwIfStopped(token);
    if (m_handle->unavailable)
        std::rethrow_exception(m_handle->unavailable);
    if (!m_handle->curl)
        throw NetworkError(Kind::Other);
    const CurlLibrary &library = *m_handle->library;
    Transfer transfer;
    transfer.library = &library;
    transfer.curl = m_handle->curl;
    transfer.descriptor = descriptor;
    transfer.fileName = std::move(fileName);
    transfer.maximumLength = maximumLength;
    transfer.token = std::move(token);
    transfer.grown = std::move(grown);
    transfer.block.reserve(writeBlock + receiveBuffer);
    transfer.sinceWrite.start();

    CURL *curl = m_handle->curl;
    const QByteArray address = url.toEncoded();
    const DownloadProxy proxy = proxyFor(url);
    // The options of the handle persist between fetches; every one that matters is set again here.
    library.easySetopt(curl, CURLOPT_URL, address.constData());
    // The path goes out as given: the content address rule judged it with its dot segments removed already.
    library.easySetopt(curl, CURLOPT_PATH_AS_IS, 1L);
    library.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    library.easySetopt(curl, CURLOPT_HTTPGET, 1L);
    library.easySetopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    library.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    library.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    library.easySetopt(curl, CURLOPT_PROXY, proxy.address.constData()); // "": no proxy, whatever the environment says
    library.easySetopt(curl, CURLOPT_PROXYUSERNAME, optionText(proxy.userName));
    library.easySetopt(curl, CURLOPT_PROXYPASSWORD, optionText(proxy.password));
    // Whatever scheme the proxy asks for, as Qt answers it for platform requests; the default offers only Basic.
    library.easySetopt(curl, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
    library.easySetopt(curl, CURLOPT_HTTPPROXYTUNNEL, 1L);
    library.easySetopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    library.easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    library.easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (m_handle->roots) {
        // No file or directory of roots for libcurl to load; the context gets the session's store instead.
        library.easySetopt(curl, CURLOPT_CAINFO, nullptr);
        library.easySetopt(curl, CURLOPT_CAPATH, nullptr);
        library.easySetopt(curl, CURLOPT_SSL_CTX_FUNCTION, &Handle::useRoots);
        library.easySetopt(curl, CURLOPT_SSL_CTX_DATA, m_handle.get());
    }
    library.easySetopt(curl, CURLOPT_CONNECTTIMEOUT, long(m_connectTimeout.count()));
    // Once connected, a floor instead of a time-out only for a complete stall: a host that trickles a byte now and
    // then would otherwise hold a large object's download open for days.
    library.easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, m_floor.bytesPerSecond);
    library.easySetopt(curl, CURLOPT_LOW_SPEED_TIME, long(m_floor.window.count()));
    library.easySetopt(curl, CURLOPT_BUFFERSIZE, receiveBuffer);
    library.easySetopt(curl, CURLOPT_WRITEFUNCTION, receiveBody);
    library.easySetopt(curl, CURLOPT_WRITEDATA, &transfer);
    library.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    library.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, checkStopAndFlush);
    library.easySetopt(curl, CURLOPT_XFERINFODATA, &transfer);

    // The transfer blocks, on the session's thread; this coroutine waits without blocking its thread. A stop of
    // the token ends it there (checkStopAndFlush). Named first (GCC 12, see support/TaskSupport.h).
    std::function<void()> perform = [&transfer] {
        transfer.result = transfer.library->easyPerform(transfer.curl);
        if (transfer.result == CURLE_OK && !transfer.failure)
            transfer.flush();
    };
    // Started at the first fetch: a pass that finds everything in place downloads nothing.
    if (!m_transferThread)
        m_transferThread = std::make_unique<TransferThread>();
    co_await m_transferThread->run(std::move(perform));

    if (transfer.failure)
        std::rethrow_exception(transfer.failure);
    if (transfer.result != CURLE_OK)
        throw failureOf(library, curl, transfer.result);
    long status = 0;
    library.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200)
        throw statusFailure(library, curl, status);
}
