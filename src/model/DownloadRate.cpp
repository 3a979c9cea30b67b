#include "model/DownloadRate.h"

DownloadRate::DownloadRate(std::function<Clock::time_point()> now, QObject *parent)
    : QObject(parent), m_now(std::move(now))
{
    m_tick.setInterval(std::chrono::seconds(1));
    connect(&m_tick, &QTimer::timeout, this, &DownloadRate::changed);
}

void DownloadRate::record(qint64 downloaded)
{
    const Clock::time_point now = m_now();
    m_samples.push_back({now, downloaded});
    while (m_samples.size() > 1 && m_samples[1].at <= now - window)
        m_samples.pop_front();
    if (!m_tick.isActive())
        m_tick.start();
}

void DownloadRate::clear()
{
    m_samples.clear();
    m_tick.stop();
}

std::optional<qint64> DownloadRate::bytesPerSecond() const
{
    if (m_samples.empty())
        return std::nullopt;
    const Clock::time_point now = m_now();
    // The bytes at the window's start are those of the newest sample taken by then.
    const Sample *start = &m_samples.front();
    for (const Sample &sample : m_samples) {
        if (sample.at > now - window)
            break;
        start = &sample;
    }
    const std::chrono::duration<double> span = now - start->at;
    if (span < shortestSpan)
        return std::nullopt;
    return qint64((m_samples.back().downloaded - start->downloaded) / span.count());
}
