#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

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

// Wall time and processor time of one run, in seconds.
struct Run
{
    double wall = 0;
    double processor = 0;
};

// One run of program to its end, its standard output discarded and its errors shown; the benchmark stops when it
// fails.
inline Run runChild(const QString &program, const QStringList &arguments)
{
    const double processorBefore = childSeconds();
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("%s failed", qPrintable(program));
    return {double(timer.nsecsElapsed()) / 1e9, childSeconds() - processorBefore};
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
