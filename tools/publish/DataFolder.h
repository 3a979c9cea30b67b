#pragma once

#include "publish/DataFile.h"
#include "support/UniqueFd.h"

#include <QList>
#include <QString>

class PublishError;

// An operator's data folder, held open for the whole run: every folder below it and every file is opened
// relative to the descriptor of its folder, and a symbolic link is never followed on the way, so a folder
// swapped for a link while the run goes on cannot lead it outside. Only plain files and folders are published:
// a link, a device, FIFO or socket is refused rather than skipped, as is a file or folder that cannot be read,
// and a name no player's launcher can create.
class DataFolder
{
public:
    // The longest name (in UTF-8 bytes) of a file or folder a player's launcher can create: it writes each file
    // first under its name followed by ".download-" and a 36-character UUID, and Linux file systems take names
    // of at most 255 bytes.
    static constexpr qsizetype longestName = 255 - 10 - 36;

    // Opens directory (which may itself be reached through a link: the operator named it). Throws PublishError.
    explicit DataFolder(const QString &directory);

    // Every regular file below the folder, sorted by path. Throws PublishError naming the first entry refused.
    QList<DataFile> walk() const;

    // Opens a file the walk found for reading, through the same folders without following a link, and only when
    // it is still the file the walk saw (device and inode); an invalid descriptor otherwise.
    UniqueFd open(const DataFile &file) const;

    // The error for a file or folder that is no longer what the walk saw.
    static PublishError changed(const QString &location);

private:
    void walkFolder(int folder, const QString &relative, const QByteArray &nativeRelative,
                    QList<DataFile> &files) const;

    QString m_directory;
    UniqueFd m_folder;
};
