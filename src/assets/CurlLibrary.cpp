#include "assets/CurlLibrary.h"

#include "assets/LibraryFunction.h"
#include "support/LibraryError.h"

#include <QtDebug>

#include <optional>

namespace {

const QString curlName = QStringLiteral("curl");
constexpr int curlVersion = 4;

std::optional<CurlLibrary> loadCurl()
{
    // Major version 4: the interface the headers describe since 2006. Never unloaded.
    QLibrary library;
    locateSystemLibrary(library, curlName, curlVersion);
    CurlLibrary curl;
    decltype(&::curl_global_init) globalInit = nullptr;
    if (!library.load() || !resolveFunction(library, "curl_global_init", globalInit) ||
        !resolveFunction(library, "curl_easy_init", curl.easyInit) ||
        !resolveFunction(library, "curl_easy_cleanup", curl.easyCleanup) ||
        !resolveFunction(library, "curl_easy_setopt", curl.easySetopt) ||
        !resolveFunction(library, "curl_easy_perform", curl.easyPerform) ||
        !resolveFunction(library, "curl_easy_getinfo", curl.easyGetinfo) ||
        !resolveFunction(library, "curl_easy_header", curl.easyHeader)) {
        qWarning("libcurl cannot be used: %s", qUtf8Printable(library.errorString()));
        return std::nullopt;
    }
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        qWarning("libcurl cannot be initialised");
        return std::nullopt;
    }
    return curl;
}

} // namespace

const CurlLibrary &CurlLibrary::instance()
{
    // Thread-safe once: sessions start on the passes' threads.
    static const std::optional<CurlLibrary> library = loadCurl();
    if (!library)
        throw LibraryError(LibraryError::fileName(curlName, curlVersion));
    return *library;
}
