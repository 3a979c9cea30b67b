#include "DownloadByteMeter.h"

DownloadByteMeter::DownloadByteMeter(Report report, std::function<Clock::time_point()> now)
    : m_report(std::move(report)), m_now(std::move(now))
{
}

void DownloadByteMeter::begin(qint64 length)
{
    m_earlierDownloads += m_size;
    m_length = length;
    m_size = 0;
    m_reportedSize = 0;
}

void DownloadByteMeter::grown(qint64 size)
{
    if (size <= m_reportedSize || size > m_length)
        return;
    m_size = size;
    const Clock::time_point now = m_now();
    const bool first = m_reportedSize == 0;
    if (!first && size < m_length && now - m_reportedAt < interval)
        return;
    m_reportedSize = size;
    m_reportedAt = now;
    m_report({size, m_length, m_earlierDownloads + size, m_length - size});
}
