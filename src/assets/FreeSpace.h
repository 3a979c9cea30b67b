#pragma once

#include <QString>

#include <functional>
#include <optional>

// How many bytes the file system that holds a directory still lets the player write; none when it cannot be
// told.
using FreeSpace = std::function<std::optional<qint64>(const QString &directory)>;

namespace FreeSpaceQuery {

// The system's answer: the blocks free to unprivileged users (statvfs f_bavail) times the block size (f_frsize);
// none for a read-only file system.
std::optional<qint64> ofFileSystem(const QString &directory);

} // namespace FreeSpaceQuery
