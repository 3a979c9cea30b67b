/*
 * Puts a library's file name into the error text and spells such names per platform: the version
 * precedes the suffix on macOS and follows it elsewhere.
 */
#include "support/LibraryError.h"

#include "support/SupportTexts.h"

LibraryError::LibraryError(const QString &fileName) : LauncherError(SupportTexts::cannotLoadLibrary, {fileName}) {}

QString LibraryError::fileName(const QString &name, int majorVersion)
{
#ifdef Q_OS_MACOS
    return QStringLiteral("lib%1.%2.dylib").arg(name).arg(majorVersion);
#else
    return QStringLiteral("lib%1.so.%2").arg(name).arg(majorVersion);
#endif
}
