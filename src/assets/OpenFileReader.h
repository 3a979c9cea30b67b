#pragma once

#include "assets/AssetReader.h"
#include "support/UniqueFd.h"

#include <QString>

// An open file read with plain read(2) into the caller's buffers, front to back; closed on every way out.
class OpenFileReader : public AssetReader
{
public:
    // Opens location for reading. A final symbolic link is never followed: it fails to open (ELOOP). Nor does
    // opening wait for a writer or take a terminal, whatever special file is at location. Throws
    // FileSystemError (Open, with the error number) when the file cannot be opened.
    explicit OpenFileReader(const QString &location);

    OpenFileReader(const OpenFileReader &) = delete;
    OpenFileReader &operator=(const OpenFileReader &) = delete;

    qint64 read(char *buffer, qint64 size) override;

    // Whether the opened file is a regular file of exactly length bytes. It is judged by its descriptor, so
    // a name swapped for another file or a link after opening changes nothing: what is judged is what is read.
    bool isOpenRegularFileOfLength(qint64 length) const;

    // Whether a regular file of exactly length bytes is at location, judged without opening it. A final
    // symbolic link is judged as the link, never as its target; anything missing or unreadable is false.
    static bool isRegularFileOfLength(const QString &location, qint64 length);

    // Whether an error number of opening means that no file is there to open: nothing at the path, a final
    // symbolic link, or a path through something that is not a directory.
    static bool meansNoFile(int openError);

private:
    QString m_location;
    // An error while closing a file that was only read changes nothing.
    UniqueFd m_descriptor;
};
