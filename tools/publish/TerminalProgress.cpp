#include "publish/TerminalProgress.h"

#include <cmath>

#include <unistd.h>

namespace {

// Often enough to look alive, rarely enough to cost nothing next to the hashing.
constexpr qint64 redrawIntervalMs = 100;

void writeToTerminal(int descriptor, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (written <= 0)
            return; // a progress line that cannot be shown is not worth failing the run
        done += written;
    }
}

} // namespace

TerminalProgress::TerminalProgress(int descriptor) : m_descriptor(descriptor), m_shown(::isatty(descriptor) == 1) {}

void TerminalProgress::start(qint64 filesTotal, qint64 bytesTotal)
{
    const std::lock_guard lock(m_mutex);
    m_filesTotal = filesTotal;
    m_bytesTotal = bytesTotal;
    m_clock.start();
    draw(true);
}

void TerminalProgress::advance(qint64 bytes, bool fileDone)
{
    const std::lock_guard lock(m_mutex);
    m_bytesDone += bytes;
    if (fileDone)
        ++m_filesDone;
    draw(false);
}

void TerminalProgress::finish()
{
    const std::lock_guard lock(m_mutex);
    if (m_shown)
        writeToTerminal(m_descriptor, "\r\033[K");
}

void TerminalProgress::draw(bool force)
{
    if (!m_shown)
        return;
    const qint64 now = m_clock.elapsed();
    if (!force && m_lastDraw >= 0 && now - m_lastDraw < redrawIntervalMs)
        return;
    m_lastDraw = now;
    writeToTerminal(m_descriptor,
                    "\r\033[K" + line(m_filesDone, m_filesTotal, m_bytesDone, m_bytesTotal, now).toUtf8());
}

QString TerminalProgress::line(qint64 filesDone, qint64 filesTotal, qint64 bytesDone, qint64 bytesTotal,
                               qint64 elapsedMs)
{
    QString text =
        QStringLiteral("%1/%2 files, %3 of %4").arg(filesDone).arg(filesTotal).arg(size(bytesDone), size(bytesTotal));
    // The rate means little in the first moments.
    if (elapsedMs < 500 || bytesDone == 0)
        return text;
    const double rate = double(bytesDone) * 1000.0 / double(elapsedMs);
    const qint64 secondsLeft = std::llround(double(bytesTotal - bytesDone) / rate);
    return text + QStringLiteral(", %1/s, %2:%3 left")
                      .arg(size(qint64(rate)))
                      .arg(secondsLeft / 60)
                      .arg(secondsLeft % 60, 2, 10, QLatin1Char('0'));
}

QString TerminalProgress::size(qint64 bytes)
{
    constexpr double kib = 1024.0;
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1024LL * 1024)
        return QStringLiteral("%1 KiB").arg(double(bytes) / kib, 0, 'f', 1);
    if (bytes < 1024LL * 1024 * 1024)
        return QStringLiteral("%1 MiB").arg(double(bytes) / (kib * kib), 0, 'f', 1);
    return QStringLiteral("%1 GiB").arg(double(bytes) / (kib * kib * kib), 0, 'f', 2);
}
