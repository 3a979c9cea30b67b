#pragma once

#include "publish/DataFile.h"

#include <QList>
#include <QString>

// The walk over an operator's data folder. Only plain files and folders are published: a symbolic link is not
// followed, and a device, FIFO or socket has no bytes to publish, so each is refused rather than skipped, as is
// a file or folder that cannot be read. Nothing is opened for longer than the test of it.
class DataFolder
{
public:
    DataFolder() = delete;

    // Every regular file below directory, sorted by path. Throws PublishError naming the first entry refused.
    static QList<DataFile> walk(const QString &directory);
};
