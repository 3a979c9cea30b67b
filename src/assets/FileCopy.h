#pragma once

#include <QString>

// Copies a regular file into a new file by the fastest means the file system offers: a shared-extent clone
// (reflink), else an in-kernel copy, else reads and writes through a buffer.
class FileCopy
{
public:
    FileCopy() = delete;

    // Fastest: the first means the file system offers. Buffer: reads and writes only, as where neither of the
    // others is offered.
    enum class Means { Fastest, Buffer };

    // Creates destination (it must not exist yet) with the bytes of source. A source that is not a regular
    // file (a symbolic link is not followed) is refused. Throws FileSystemError (Copy) naming source; a
    // destination that was created is removed again.
    static void copy(const QString &source, const QString &destination, Means means = Means::Fastest);
};
