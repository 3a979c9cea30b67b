#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

// The speed of the running game data download, smoothed over the last few seconds. It is fed the pass's
// downloaded bytes as they are reported; while it holds samples it tells its owner once a second to look again,
// so the speed of a download that has stalled falls to zero instead of standing still.
class DownloadRate : public QObject
{
    Q_OBJECT

public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds window{3};
    // Shorter than this, a speed says more about the moment of the first report than about the download.
    static constexpr std::chrono::milliseconds shortestSpan{500};

    explicit DownloadRate(std::function<Clock::time_point()> now = Clock::now, QObject *parent = nullptr);

    // The pass has downloaded this many bytes by now.
    void record(qint64 downloaded);
    // No download is running any more.
    void clear();
    // Bytes per second over the window that ends now; absent while the samples span too little time.
    std::optional<qint64> bytesPerSecond() const;

signals:
    // Time has passed since the last sample: the speed may have changed.
    void changed();

private:
    struct Sample
    {
        Clock::time_point at;
        qint64 downloaded;
    };

    std::function<Clock::time_point()> m_now;
    // Oldest first; the first is the newest sample at or before the window's start, when there is one.
    std::deque<Sample> m_samples;
    QTimer m_tick;
};
