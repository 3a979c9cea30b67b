#pragma once

#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>
#include <sys/resource.h>

// Small measures the benchmarks that time child tools share.
namespace RunMeasures {

// Processor time (user and system) of every child process that has ended so far, in seconds.
inline double childSeconds()
{
    rusage usage = {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The middle value (the upper one of an even count).
inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The three load averages, as the machine's load at the time of a figure.
inline QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
                                          : QStringLiteral("unknown");
}

} // namespace RunMeasures
