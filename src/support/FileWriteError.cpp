#include "FileWriteError.h"

#include "SupportTexts.h"

FileWriteError::FileWriteError(const QString &fileName) : LauncherError(SupportTexts::cannotWriteFile, {fileName}) {}
