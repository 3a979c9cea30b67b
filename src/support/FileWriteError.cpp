#include "FileWriteError.h"

FileWriteError::FileWriteError(const QString &fileName)
    : LauncherError(QStringLiteral("Dosyaya yazılamadı: %1"), {fileName})
{
}
