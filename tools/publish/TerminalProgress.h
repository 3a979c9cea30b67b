#pragma once

#include <QElapsedTimer>
#include <QString>

#include <mutex>

// The progress line of a long run on a terminal: files and bytes done of the total, the rate and the time
// left, redrawn in place at most ten times a second. When the stream is not a terminal (a log, a pipe, a
// cron job) it writes nothing at all. Safe to call from several threads.
class TerminalProgress
{
public:
    // descriptor: where the line goes (standard error).
    explicit TerminalProgress(int descriptor);

    bool isShown() const { return m_shown; }

    void start(qint64 filesTotal, qint64 bytesTotal);
    // bytes more are done; fileDone when a file was finished with them.
    void advance(qint64 bytes, bool fileDone);
    // Erases the line.
    void finish();

    // The line for a state of the run, without the redrawing codes: "12/57 files, 345.2 MiB of 1.0 GiB,
    // 98.4 MiB/s, 0:07 left".
    static QString line(qint64 filesDone, qint64 filesTotal, qint64 bytesDone, qint64 bytesTotal, qint64 elapsedMs);

    static QString size(qint64 bytes);

private:
    void draw(bool force);

    int m_descriptor;
    bool m_shown;
    std::mutex m_mutex;
    QElapsedTimer m_clock;
    qint64 m_lastDraw = -1;
    qint64 m_filesDone = 0;
    qint64 m_filesTotal = 0;
    qint64 m_bytesDone = 0;
    qint64 m_bytesTotal = 0;
};
