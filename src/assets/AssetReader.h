#pragma once

#include <QtGlobal>

// A source of a file's bytes, read front to back. The verification reads through this interface so
// that it can be checked read by read; matches reads an open file through it.
class AssetReader
{
public:
    virtual ~AssetReader() = default;

    // Reads at most size bytes into buffer; returns how many arrived, 0 at the end of the file.
    // Throws FileSystemError when the read fails.
    virtual qint64 read(char *buffer, qint64 size) = 0;
};
