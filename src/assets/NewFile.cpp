#include "assets/NewFile.h"

#include "support/FileSystemError.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>

namespace NewFile {

UniqueFd create(const QString &location)
{
    UniqueFd created(::open(QFile::encodeName(location).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!created.isValid())
        throw FileSystemError(FileSystemError::Operation::Create, location, errno);
    return created;
}

} // namespace NewFile
