#include "assets/CurlLibrary.h"

#include <QLibrary>
#include <QtDebug>

#include <optional>

namespace {

template <typename Function> bool resolve(QLibrary &library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

std::optional<CurlLibrary> load()
{
    // libcurl.so.4 (libcurl.4.dylib): the interface the headers describe since 2006. Never unloaded.
    QLibrary library(QStringLiteral("curl"), 4);
    CurlLibrary curl;
    decltype(&::curl_global_init) globalInit = nullptr;
    if (!library.load() || !resolve(library, "curl_global_init", globalInit) ||
        !resolve(library, "curl_easy_init", curl.easyInit) ||
        !resolve(library, "curl_easy_cleanup", curl.easyCleanup) ||
        !resolve(library, "curl_easy_setopt", curl.easySetopt) ||
        !resolve(library, "curl_easy_perform", curl.easyPerform) ||
        !resolve(library, "curl_easy_getinfo", curl.easyGetinfo) ||
        !resolve(library, "curl_easy_header", curl.easyHeader)) {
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

const CurlLibrary *CurlLibrary::instance()
{
    // Thread-safe once: sessions start on the passes' threads.
    static const std::optional<CurlLibrary> library = load();
    return library ? &*library : nullptr;
}
