#pragma once

#include "support/UniqueFd.h"

#include <QString>

namespace NewFile {

// Creates location as a new, empty file open for writing. O_EXCL: a file already there (or a link in its place) is
// never written through, truncated or appended to. Throws FileSystemError Create naming location.
UniqueFd create(const QString &location);

} // namespace NewFile
