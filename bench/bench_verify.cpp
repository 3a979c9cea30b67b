// Verifies a warm data set of at least 1 GiB in at least 50 files the way a game start does, and runs
// `openssl dgst -sha256` over the same files in alternating rounds. Prints the throughput of both and
// the ratio openssl time / our time against the goal 1.3 (1.0 means we verify as fast as OpenSSL's tool
// hashes once, although every required file with a whole-file digest is hashed twice).
//
// bench_verify [--dir DIRECTORY] [--size-mib N] [--rounds N]

#include "assets/DesktopAssetDownloader.h"
#include "assets/Sha256.h"

#include "RunMeasures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

#include <sys/resource.h>

using RunMeasures::childSeconds;
using RunMeasures::loadAverage;
using RunMeasures::median;

namespace {

constexpr qint64 mib = 1048576;

struct Entry
{
    QString path;
    DesktopAsset asset;
};

// A realistic game data set: a few large art and map files, many mid-sized ones, optional music and
// small tables. Roughly half the required bytes carry a whole-file digest as well.
QList<std::pair<QString, std::pair<qint64, int>>> layout(qint64 totalMib)
{
    enum { RequiredWithSha = 0, RequiredOnly = 1, Optional = 2 };
    QList<std::pair<QString, std::pair<qint64, int>>> files;
    const qint64 large[] = {160, 120, 96, 80, 64, 48};
    for (int i = 0; i < 6; ++i)
        files.append(
            {QStringLiteral("art%1.mul").arg(i), {large[i] * mib + 12345 * i, i % 2 ? RequiredOnly : RequiredWithSha}});
    for (int i = 0; i < 24; ++i)
        files.append({QStringLiteral("map%1.mul").arg(i),
                      {(8 + (i * 7) % 17) * mib + 777 * i, i % 3 ? RequiredOnly : RequiredWithSha}});
    for (int i = 0; i < 16; ++i)
        files.append({QStringLiteral("Music/track%1.mp3").arg(i), {(2 + i % 5) * mib + 4321 * i, Optional}});
    for (int i = 0; i < 10; ++i)
        files.append({QStringLiteral("table%1.mul").arg(i), {(i + 1) * 98765, i % 2 ? RequiredOnly : RequiredWithSha}});
    files.append({QStringLiteral("tiledata.mul"), {3 * mib + 1, RequiredWithSha}});
    // Scale the large files so the whole set reaches the requested size.
    qint64 total = 0;
    for (const auto &file : files)
        total += file.second.first;
    for (int i = 0; total < totalMib * mib; i = (i + 1) % 6) {
        files[i].second.first += 16 * mib;
        total += 16 * mib;
    }
    return files;
}

QList<Entry> build(const QString &root, qint64 totalMib)
{
    QList<Entry> entries;
    QDir().mkpath(root + QStringLiteral("/Music"));
    quint64 state = 0x9e3779b97f4a7c15ULL;
    const auto block = std::make_unique<quint64[]>(size_t(mib / 8));
    for (const auto &[path, spec] : layout(totalMib)) {
        const auto [length, kind] = spec;
        QFile file(root + QLatin1Char('/') + path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(file.fileName()));
        Sha256 whole;
        QStringList chunks;
        for (qint64 offset = 0; offset < length; offset += mib) {
            for (qint64 i = 0; i < mib / 8; ++i) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                block[size_t(i)] = state;
            }
            const qint64 size = std::min(mib, length - offset);
            const char *bytes = reinterpret_cast<const char *>(block.get());
            file.write(bytes, size);
            whole.update(bytes, size);
            chunks.append(QString::fromLatin1(Sha256::hexDigest(QByteArrayView(bytes, size))));
        }
        const QString sha = QString::fromLatin1(whole.finalHex());
        const bool required = kind != 2;
        entries.append({file.fileName(), DesktopAsset(path, {}, length, required ? chunks : QStringList(), required,
                                                      kind == 1 ? std::nullopt : std::make_optional(sha))});
    }
    return entries;
}

// Wall time and processor time (all threads, or the child process) of one run, in seconds.
struct Run
{
    double wall = 0;
    double processor = 0;
};

double processSeconds()
{
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

Run verifyAll(const QList<Entry> &entries)
{
    const double processorBefore = processSeconds();
    QElapsedTimer timer;
    timer.start();
    for (const Entry &entry : entries) {
        if (!DesktopAssetDownloader::matches(entry.path, entry.asset, mib))
            qFatal("%s does not match", qPrintable(entry.path));
    }
    return {double(timer.nsecsElapsed()) / 1e9, processSeconds() - processorBefore};
}

Run opensslAll(const QList<Entry> &entries)
{
    QStringList arguments = {QStringLiteral("dgst"), QStringLiteral("-sha256")};
    for (const Entry &entry : entries)
        arguments.append(entry.path);
    QProcess openssl;
    openssl.setStandardOutputFile(QProcess::nullDevice());
    const double processorBefore = childSeconds();
    QElapsedTimer timer;
    timer.start();
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(-1) || openssl.exitCode() != 0)
        qFatal("openssl dgst failed");
    return {double(timer.nsecsElapsed()) / 1e9, childSeconds() - processorBefore};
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
    const qint64 totalMib = option("--size-mib", QStringLiteral("1100")).toLongLong();
    const int rounds = option("--rounds", QStringLiteral("5")).toInt();
    QTemporaryDir temporary(option("--dir", QDir::tempPath()) + QStringLiteral("/bench_verify-XXXXXX"));
    if (!temporary.isValid())
        qFatal("cannot create the data directory");

    std::printf("building the data set in %s ...\n", qPrintable(temporary.path()));
    const QString loadBefore = loadAverage();
    const QList<Entry> entries = build(temporary.path(), totalMib);
    qint64 bytes = 0;
    qint64 doubleHashed = 0;
    for (const Entry &entry : entries) {
        bytes += entry.asset.length;
        if (entry.asset.required && entry.asset.sha256)
            doubleHashed += entry.asset.length;
    }
    std::printf("data set: %lld files, %.2f GiB; required with sha256 %.0f%% of bytes (hashed twice)\n",
                qint64(entries.size()), double(bytes) / (1024.0 * mib), 100.0 * double(doubleHashed) / double(bytes));

    // Warm: one untimed run of each reads every file into the page cache.
    verifyAll(entries);
    opensslAll(entries);

    QList<double> ours;
    QList<double> theirs;
    QList<double> oursProcessor;
    QList<double> theirsProcessor;
    for (int round = 1; round <= rounds; ++round) {
        const Run verify = verifyAll(entries);
        const Run openssl = opensslAll(entries);
        ours.append(verify.wall);
        theirs.append(openssl.wall);
        oursProcessor.append(verify.processor);
        theirsProcessor.append(openssl.processor);
        std::printf("round %d: verify %.3f s (processor %.3f s), openssl dgst -sha256 %.3f s (processor %.3f s), "
                    "ratio %.2f\n",
                    round, verify.wall, verify.processor, openssl.wall, openssl.processor, openssl.wall / verify.wall);
    }
    const double gib = double(bytes) / (1024.0 * mib);
    std::printf("median: verify %.3f s (%.2f GiB/s, processor %.3f s), openssl %.3f s (%.2f GiB/s, processor %.3f s)\n",
                median(ours), gib / median(ours), median(oursProcessor), median(theirs), gib / median(theirs),
                median(theirsProcessor));
    std::printf("ratio (openssl time / verify time, goal >= 1.3): %.2f\n", median(theirs) / median(ours));
    std::printf("conditions: %d processors; load average %s before, %s after (other work on the machine "
                "shares the processors)\n",
                QThread::idealThreadCount(), qPrintable(loadBefore), qPrintable(loadAverage()));
    return 0;
}
