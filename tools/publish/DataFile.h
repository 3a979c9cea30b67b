#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// One regular file of a data folder, as the walk found it.
struct DataFile
{
    // Relative to the data folder, components separated by "/": the manifest path.
    QString path;
    // The same path in the file system's bytes, as the file is opened relative to the data folder.
    QByteArray nativePath;
    // Where it lies on disk, for messages.
    QString location;
    qint64 size = 0;
    // Which file it is: a file opened later must be this one.
    dev_t device = 0;
    ino_t inode = 0;
};
