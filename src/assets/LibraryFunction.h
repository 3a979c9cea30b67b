#pragma once

#include "support/BundleLocation.h"
#include "support/LibraryError.h"

#include <QLibrary>

// Points library at the system library of that name and major version ("curl", 4), found by the platform's own
// rules. On macOS that is the bundle's copy in Contents/Frameworks, loaded by its full path: macOS has no
// OpenSSL 3, and its own libcurl is built against another TLS library, whose contexts the download's trusted roots
// (OpenSSL's type) cannot be installed into; the bundled libcurl links the bundled OpenSSL, so both share one copy.
// Elsewhere the system's loader finds the system's library ("libcurl.so.4").
inline void locateSystemLibrary(QLibrary &library, const QString &name, int majorVersion)
{
#ifdef Q_OS_MACOS
    library.setFileName(BundleLocation::frameworksDirectory(BundleLocation::applicationRoot()) + u'/' +
                        LibraryError::fileName(name, majorVersion));
#else
    library.setFileNameAndVersion(name, majorVersion);
#endif
}

// Sets function to the library's function of that name, loading the library first if need be; false when the
// library cannot be loaded or has no such function (QLibrary::errorString() says why).
template <typename Function> bool resolveFunction(QLibrary &library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}
