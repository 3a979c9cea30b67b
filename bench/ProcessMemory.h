#pragma once

#include <QFile>

// The benchmark process's own memory, from /proc/self.
namespace ProcessMemory {

// A value in KiB of /proc/self/status, such as "VmHWM:"; -1 when unknown.
inline qint64 statusValue(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Resets the peak resident size to the current one, so that VmHWM afterwards is the peak of what follows.
inline void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

inline qint64 peakKiB()
{
    return statusValue("VmHWM:");
}

} // namespace ProcessMemory
