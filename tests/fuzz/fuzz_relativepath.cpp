// libFuzzer target: the path rule. An accepted path comes back unchanged and cannot leave the data
// directory: it is relative, already clean, and free of separators other than "/".
#include "assets/DesktopAssetDownloader.h"
#include "support/NetworkError.h"

#include <QDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QString accepted;
    try {
        accepted = DesktopAssetDownloader::relativePath(path);
    } catch (const NetworkError &error) {
        if (error.kind() != NetworkError::Kind::BadUrl)
            std::abort();
        return 0;
    }
    const bool safe = accepted == path && !path.isEmpty() && !path.startsWith(QLatin1Char('/')) &&
                      QDir::cleanPath(path) == path && path != QLatin1String("..") &&
                      !path.startsWith(QLatin1String("../")) && !path.contains(QLatin1Char('\\')) &&
                      !path.contains(QLatin1Char(':'));
    if (!safe)
        std::abort();
    return 0;
}
