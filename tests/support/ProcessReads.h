#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The bytes a process has read so far (read(2) and the like, its ended threads included), as the kernel counts them
// in /proc/<process>/io; "self" is this process. -1 when the system does not say.
inline qint64 bytesRead(const QString &process = QStringLiteral("self"))
{
    QFile io(QStringLiteral("/proc/%1/io").arg(process));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}
