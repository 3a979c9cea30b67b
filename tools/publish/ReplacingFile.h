#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// A small file replaced whole, so that a reader sees the old bytes or the new ones and never anything else,
// whatever happens to the disk meanwhile: the new bytes are written beside the target, every write's result
// checked, flushed to disk, read back and judged, and only then renamed over the target; the folder is flushed
// after the rename. Written with plain system calls because a buffered writer can report a failed write too late
// or not at all (Qt's QSaveFile committed an empty file on a full disk).
class ReplacingFile
{
public:
    ReplacingFile() = delete;

    // Judges the bytes read back from disk; throws PublishError to keep the target as it is.
    using Verdict = std::function<void(const QByteArray &readBack)>;

    // Replaces target with bytes (readable by everyone: a web server serves it). Throws PublishError naming target
    // and the system's reason; the target is then untouched and no temporary file is left.
    static void write(const QString &target, const QByteArray &bytes, const Verdict &verdict);

    // Flushes a folder's entries (the names just created, renamed or removed in it) to disk. Throws PublishError.
    static void flushFolder(const QString &folder);
};
