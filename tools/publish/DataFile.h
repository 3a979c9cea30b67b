#pragma once

#include <QString>

// One regular file of a data folder, as the walk found it.
struct DataFile
{
    // Relative to the data folder, components separated by "/": the manifest path.
    QString path;
    // Where it lies on disk.
    QString location;
    qint64 size = 0;
};
