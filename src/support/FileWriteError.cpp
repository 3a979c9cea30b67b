/*
 * Combines the fixed write-failure text with the file name as its argument.
 */
#include "support/FileWriteError.h"

#include "support/SupportTexts.h"

FileWriteError::FileWriteError(const QString &fileName) : LauncherError(SupportTexts::cannotWriteFile, {fileName}) {}
