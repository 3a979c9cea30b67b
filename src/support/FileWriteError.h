#pragma once

#include "support/LauncherError.h"

// Writing arriving bytes into a file failed (disk full, file closed, no permission).
class FileWriteError : public LauncherError
{
public:
    explicit FileWriteError(const QString &fileName);
};
