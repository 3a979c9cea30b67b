// Verifies a warm data set of at least 1 GiB in at least 50 files the way a game start does, and in alternating
// rounds runs `openssl dgst -sha256` over the same files and `openssl speed -evp sha256 -bytes 1048576`, the rate at
// which one processor hashes 1 MiB blocks. Prints for each round, with the load average, the verification time
// against the one-processor hash limit of the data set's bytes (their hashing time at that rate; goal <= 1.2) and
// `openssl dgst` time against the verification time (goal >= 1.2), then the medians. Every required file with a
// whole-file digest is hashed twice, on two threads, so a ratio near 1.0 means reading and hand-overs are hidden.
// The figures are only as good as the machine is quiet: other work shares the processors and moves all three.
//
// bench_verify [--dir DIRECTORY] [--size-mib N] [--rounds N]

#include "assets/DesktopAssetDownloader.h"
#include "assets/Sha256.h"

#include "GameDataSet.h"
#include "RunMeasures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <ctime>

using GameDataSet::mib;
using RunMeasures::loadAverage;
using RunMeasures::median;
using RunMeasures::Run;

namespace {

struct Entry
{
    QString path;
    DesktopAsset asset;
};

QList<Entry> build(const QString &root, qint64 totalMib)
{
    QList<Entry> entries;
    GameDataSet::Writer writer;
    for (const GameDataSet::File &file : GameDataSet::layout(totalMib)) {
        Sha256 whole;
        QStringList chunks;
        const QString written = writer.write(root, file, [&](QByteArrayView bytes) {
            whole.update(bytes.data(), bytes.size());
            chunks.append(QString::fromLatin1(Sha256::hexDigest(bytes)));
        });
        const bool required = file.kind != GameDataSet::Kind::optional;
        // Optional files are known by their whole-file digest alone.
        const std::optional<QString> sha = file.kind == GameDataSet::Kind::requiredOnly
                                               ? std::nullopt
                                               : std::make_optional(QString::fromLatin1(whole.finalHex()));
        entries.append(
            {written, DesktopAsset(file.path, {}, file.length, required ? chunks : QStringList(), required, sha)});
    }
    return entries;
}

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
    return RunMeasures::runChild(QStringLiteral("openssl"), arguments);
}

// Bytes per second that OpenSSL's own speed test hashes with SHA-256 in 1 MiB blocks on one processor.
double opensslHashRate()
{
    QProcess speed;
    speed.setStandardErrorFile(QProcess::nullDevice());
    speed.start(QStringLiteral("openssl"),
                {QStringLiteral("speed"), QStringLiteral("-mr"), QStringLiteral("-evp"), QStringLiteral("sha256"),
                 QStringLiteral("-bytes"), QStringLiteral("1048576"), QStringLiteral("-seconds"), QStringLiteral("2")});
    if (!speed.waitForFinished(-1) || speed.exitStatus() != QProcess::NormalExit || speed.exitCode() != 0)
        qFatal("openssl speed failed");
    // Machine-readable: "+F:<index>:sha256:<bytes per second>".
    for (const QByteArray &line : speed.readAllStandardOutput().split('\n')) {
        if (line.startsWith("+F:"))
            return line.split(':').last().trimmed().toDouble();
    }
    qFatal("openssl speed gave no rate");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const auto options = GameDataSet::Options::parse(application.arguments(), 1100);
    QTemporaryDir temporary(options.directory + QStringLiteral("/bench_verify-XXXXXX"));
    if (!temporary.isValid())
        qFatal("cannot create the data directory");

    std::printf("building the data set in %s ...\n", qPrintable(temporary.path()));
    const QString loadBefore = loadAverage();
    const QList<Entry> entries = build(temporary.path(), options.totalMib);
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
    QList<double> limits;
    QList<double> oursProcessor;
    for (int round = 1; round <= options.rounds; ++round) {
        // Taking turns at going first, so that neither always meets a warmer or busier machine.
        const bool oursFirst = round % 2 == 1;
        Run verify;
        if (oursFirst)
            verify = verifyAll(entries);
        const Run openssl = opensslAll(entries);
        if (!oursFirst)
            verify = verifyAll(entries);
        const double limit = double(bytes) / opensslHashRate();
        ours.append(verify.wall);
        theirs.append(openssl.wall);
        limits.append(limit);
        oursProcessor.append(verify.processor);
        std::printf("round %d: verify %.3f s (processor %.3f s), hash limit %.3f s, openssl dgst -sha256 %.3f s; "
                    "verify/limit %.2f, openssl/verify %.2f; load average %s\n",
                    round, verify.wall, verify.processor, limit, openssl.wall, verify.wall / limit,
                    openssl.wall / verify.wall, qPrintable(loadAverage()));
        std::fflush(stdout);
    }
    const double gib = double(bytes) / (1024.0 * mib);
    std::printf("median: verify %.3f s (%.2f GiB/s, processor %.3f s), one-processor hash limit %.3f s (%.2f GiB/s), "
                "openssl dgst -sha256 %.3f s (%.2f GiB/s)\n",
                median(ours), gib / median(ours), median(oursProcessor), median(limits), gib / median(limits),
                median(theirs), gib / median(theirs));
    std::printf("verify time / hash limit (goal <= 1.2): %.2f    openssl dgst time / verify time (goal >= 1.2): %.2f\n",
                median(ours) / median(limits), median(theirs) / median(ours));
    std::printf("conditions: %d processors; load average %s before, %s after (other work on the machine "
                "shares the processors: indicative only unless the load stays well below the processor count)\n",
                QThread::idealThreadCount(), qPrintable(loadBefore), qPrintable(loadAverage()));
    return 0;
}
