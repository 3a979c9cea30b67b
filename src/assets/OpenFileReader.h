#pragma once

#include "AssetReader.h"

#include <QString>

// An open file read with plain read(2) into the caller's buffers, front to back; closed on every way out.
class OpenFileReader : public AssetReader
{
public:
    // Throws FileSystemError when the file cannot be opened.
    explicit OpenFileReader(const QString &location);
    ~OpenFileReader() override;

    OpenFileReader(const OpenFileReader &) = delete;
    OpenFileReader &operator=(const OpenFileReader &) = delete;

    qint64 read(char *buffer, qint64 size) override;

    // Whether a regular file of exactly length bytes is at location. A final symbolic link is judged as
    // the link, never as its target; anything missing or unreadable is false.
    static bool isRegularFile(const QString &location, qint64 length);

private:
    QString m_location;
    int m_descriptor;
};
