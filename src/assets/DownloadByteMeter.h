#pragma once

#include "assets/DownloadBytes.h"

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

// Counts the bytes of a pass's downloads for the caller's byte progress. It passes on at most one report per
// interval, except that a download's last report always goes at once, so a caller sees each download end at
// exactly its length before the pass moves on, without a report for each write. A size held back is reported when
// its interval is over, so a download that stalls shows where it stands. Lives on the pass's thread, whose event
// loop runs its timer.
class DownloadByteMeter
{
public:
    using Clock = std::chrono::steady_clock;
    using Report = std::function<void(const DownloadBytes &bytes)>;
    static constexpr std::chrono::milliseconds interval{100};

    explicit DownloadByteMeter(Report report, std::function<Clock::time_point()> now = Clock::now);
    ~DownloadByteMeter();

    // A download of an entry of length bytes begins; the one before it, if any, has ended.
    void begin(qint64 length);
    // The download's temporary file has grown to size bytes. A size that is no larger than one reported before,
    // or larger than the entry (a body that cannot be the object, about to be refused), is not reported.
    void grown(qint64 size);

private:
    void send(Clock::time_point now);
    void sendHeldBack();

    Report m_report;
    std::function<Clock::time_point()> m_now;
    // Made on first use, so that it belongs to the thread the pass runs on.
    std::unique_ptr<QTimer> m_heldBack;
    // Bytes of the downloads before the current one.
    qint64 m_earlierDownloads = 0;
    qint64 m_length = 0;
    qint64 m_size = 0;
    qint64 m_reportedSize = 0;
    Clock::time_point m_reportedAt;
};
