// Publishes a warm data set of at least 1 GiB in 57 files into an empty site with morvane-publish (a fresh "add":
// every file hashed per chunk and whole, and stored as an object) and runs `openssl dgst -sha256` over the same
// files, in alternating rounds. Prints the throughput of both and the ratio openssl time / publish time (at least
// 1.0 means a fresh add is at least as fast as OpenSSL's tool hashing once, although every required file is
// hashed twice and every byte is written). Then the same for an add that finds every object in place.
//
// bench_publish [--dir DIRECTORY] [--size-mib N] [--rounds N]

#include "RunMeasures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <sys/resource.h>

using RunMeasures::childSeconds;
using RunMeasures::loadAverage;
using RunMeasures::median;

namespace {

constexpr qint64 mib = 1048576;

// The files of bench_verify's realistic data set: large art and map files, mid-sized ones, optional music and
// small tables, tiledata.mul; 57 in all, scaled to the requested size.
QList<std::pair<QString, qint64>> layout(qint64 totalMib)
{
    QList<std::pair<QString, qint64>> files;
    const qint64 large[] = {160, 120, 96, 80, 64, 48};
    for (int i = 0; i < 6; ++i)
        files.append({QStringLiteral("art%1.mul").arg(i), large[i] * mib + 12345 * i});
    for (int i = 0; i < 24; ++i)
        files.append({QStringLiteral("map%1.mul").arg(i), (8 + (i * 7) % 17) * mib + 777 * i});
    for (int i = 0; i < 16; ++i)
        files.append({QStringLiteral("Music/track%1.mp3").arg(i), (2 + i % 5) * mib + 4321 * i});
    for (int i = 0; i < 10; ++i)
        files.append({QStringLiteral("table%1.mul").arg(i), (i + 1) * 98765});
    files.append({QStringLiteral("tiledata.mul"), 3 * mib + 1});
    qint64 total = 0;
    for (const auto &file : files)
        total += file.second;
    for (int i = 0; total < totalMib * mib; i = (i + 1) % 6) {
        files[i].second += 16 * mib;
        total += 16 * mib;
    }
    return files;
}

QStringList build(const QString &root, qint64 totalMib, qint64 &bytes)
{
    QStringList paths;
    QDir().mkpath(root + QStringLiteral("/Music"));
    quint64 state = 0x9e3779b97f4a7c15ULL;
    const auto block = std::make_unique<quint64[]>(size_t(mib / 8));
    for (const auto &[path, length] : layout(totalMib)) {
        QFile file(root + QLatin1Char('/') + path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(file.fileName()));
        for (qint64 offset = 0; offset < length; offset += mib) {
            for (qint64 i = 0; i < mib / 8; ++i) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                block[size_t(i)] = state;
            }
            file.write(reinterpret_cast<const char *>(block.get()), std::min(mib, length - offset));
        }
        paths.append(file.fileName());
        bytes += length;
    }
    return paths;
}

// Wall time of one run of program, in seconds; processor receives its processor time.
double timed(const QString &program, const QStringList &arguments, double *processor = nullptr)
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
    const double wall = double(timer.nsecsElapsed()) / 1e9;
    if (processor)
        *processor = childSeconds() - processorBefore;
    return wall;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const auto option = [&](const char *name, const QString &fallback) {
        const qsizetype at = arguments.indexOf(QString::fromLatin1(name));
        return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : fallback;
    };
    const qint64 totalMib = option("--size-mib", QStringLiteral("1024")).toLongLong();
    const int rounds = option("--rounds", QStringLiteral("5")).toInt();
    QTemporaryDir temporary(option("--dir", QDir::tempPath()) + QStringLiteral("/bench_publish-XXXXXX"));
    if (!temporary.isValid())
        qFatal("cannot create the work folder");

    const QString data = temporary.filePath(QStringLiteral("data"));
    const QString site = temporary.filePath(QStringLiteral("site"));
    std::printf("building the data set in %s ...\n", qPrintable(data));
    const QString loadBefore = loadAverage();
    qint64 bytes = 0;
    const QStringList files = build(data, totalMib, bytes);
    std::printf("data set: %lld files, %.2f GiB\n", qint64(files.size()), double(bytes) / (1024.0 * mib));

    const QString publish = QStringLiteral(MORVANE_PUBLISH);
    const QStringList add{QStringLiteral("add"),
                          QStringLiteral("--locale"),
                          QStringLiteral("en"),
                          QStringLiteral("--locale-version"),
                          QStringLiteral("1"),
                          QStringLiteral("--content-host"),
                          QStringLiteral("cdn.example.org"),
                          QStringLiteral("--from"),
                          data,
                          site};
    const QStringList openssl = QStringList{QStringLiteral("dgst"), QStringLiteral("-sha256")} + files;
    const auto fresh = [&](double *processor = nullptr) {
        QDir(site).removeRecursively();
        return timed(publish, add, processor);
    };

    // Warm: one untimed run of each reads every file into the page cache.
    fresh();
    timed(QStringLiteral("openssl"), openssl);

    QList<double> ours;
    QList<double> again;
    QList<double> theirs;
    for (int round = 1; round <= rounds; ++round) {
        double publishProcessor = 0;
        double againProcessor = 0;
        double opensslProcessor = 0;
        const double publishTime = fresh(&publishProcessor);
        const double againTime = timed(publish, add, &againProcessor);
        const double opensslTime = timed(QStringLiteral("openssl"), openssl, &opensslProcessor);
        ours.append(publishTime);
        again.append(againTime);
        theirs.append(opensslTime);
        // Processor time tells a busy machine from a slow program: on two free processors the wall time of an
        // add approaches half its processor time.
        std::printf("round %d: fresh add %.3f s (processor %.3f s), add again %.3f s (%.3f s), openssl dgst %.3f s "
                    "(%.3f s)\n",
                    round, publishTime, publishProcessor, againTime, againProcessor, opensslTime, opensslProcessor);
    }
    const double gib = double(bytes) / (1024.0 * mib);
    std::printf("fresh add:     %.0f MiB/s (median of %d)\n", gib * 1024 / median(ours), rounds);
    std::printf("add again:     %.0f MiB/s\n", gib * 1024 / median(again));
    std::printf("openssl dgst:  %.0f MiB/s\n", gib * 1024 / median(theirs));
    std::printf("ratio openssl/fresh add: %.2f\n", median(theirs) / median(ours));
    std::printf("ratio openssl/add again: %.2f\n", median(theirs) / median(again));
    std::printf("load average before: %s, after: %s\n", qPrintable(loadBefore), qPrintable(loadAverage()));
    return 0;
}
