#pragma once

#include "support/LauncherError.h"

// A system library the launcher loads when it first needs it (libcurl, OpenSSL) is missing or unusable: an
// installation without the package's dependencies. The text names the library's file.
class LibraryError : public LauncherError
{
public:
    explicit LibraryError(const QString &fileName);

    // The file the system's loader looks for: "libcurl.so.4" for ("curl", 4) on Linux, "libcurl.4.dylib" on macOS.
    static QString fileName(const QString &name, int majorVersion);
};
