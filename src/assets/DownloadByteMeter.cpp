/*
 * Each download starts with begin, which moves the previous one's size into the pass total; grown
 * then records sizes and either reports at once through send or leaves the newest size to a
 * single-shot timer. Both ways end in send, which stops the timer and notes what was reported and
 * when.
 */
#include "assets/DownloadByteMeter.h"

#include <QTimer>

DownloadByteMeter::DownloadByteMeter(Report report, std::function<Clock::time_point()> now)
    : m_report(std::move(report)), m_now(std::move(now))
{
}

// Defined here, where QTimer is a complete type, as the unique_ptr needs to delete it.
DownloadByteMeter::~DownloadByteMeter() = default;

void DownloadByteMeter::begin(qint64 length)
{
    // The download before this one ended with its last report, which always goes at once.
    if (m_heldBack)
        m_heldBack->stop();
    m_earlierDownloads += m_size;
    m_length = length;
    m_size = 0;
    m_reportedSize = 0;
}

void DownloadByteMeter::grown(qint64 size)
{
    if (size <= m_size || size > m_length)
        return;
    m_size = size;
    const Clock::time_point now = m_now();
    const auto since = now - m_reportedAt;
    if (size == m_length || since >= interval) {
        send(now);
        return;
    }
    if (!m_heldBack) {
        m_heldBack = std::make_unique<QTimer>();
        m_heldBack->setSingleShot(true);
        QObject::connect(m_heldBack.get(), &QTimer::timeout, [this] { sendHeldBack(); });
    }
    // A running timer is left alone, since restarting it at each write would keep putting the
    // report off; it sends whatever m_size is by then. Rounding up avoids firing early: 40.5 ms
    // after a report, 59.5 ms remain and the timer gets 60.
    if (!m_heldBack->isActive())
        m_heldBack->start(std::chrono::ceil<std::chrono::milliseconds>(interval - since));
}

void DownloadByteMeter::send(Clock::time_point now)
{
    if (m_heldBack)
        m_heldBack->stop();
    m_reportedSize = m_size;
    m_reportedAt = now;
    m_report({m_size, m_length, m_earlierDownloads + m_size, m_length - m_size});
}

void DownloadByteMeter::sendHeldBack()
{
    if (m_size > m_reportedSize)
        send(m_now());
}
