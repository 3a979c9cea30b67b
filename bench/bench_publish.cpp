// Publishes a warm data set of at least 1 GiB in 57 files into an empty site with morvane-publish (a fresh "add":
// every file hashed per chunk and whole, and stored as an object) and runs `openssl dgst -sha256` over the same
// files, in alternating rounds. Prints the throughput of both and the ratio openssl time / publish time (at least
// 1.0 means a fresh add is at least as fast as OpenSSL's tool hashing once, although every required file is
// hashed twice and every byte is written). Then the same for an add that finds every object in place.
//
// bench_publish [--dir DIRECTORY] [--size-mib N] [--rounds N]

#include "GameDataSet.h"
#include "RunMeasures.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

using GameDataSet::mib;
using RunMeasures::loadAverage;
using RunMeasures::median;
using RunMeasures::Run;
using RunMeasures::runChild;

namespace {

// Writes the data set below root; returns the files' paths and adds their size to bytes.
QStringList build(const QString &root, qint64 totalMib, qint64 &bytes)
{
    QStringList paths;
    GameDataSet::Writer writer;
    for (const GameDataSet::File &file : GameDataSet::layout(totalMib)) {
        paths.append(writer.write(root, file));
        bytes += file.length;
    }
    return paths;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const auto options = GameDataSet::Options::parse(application.arguments(), 1024);
    QTemporaryDir temporary(options.directory + QStringLiteral("/bench_publish-XXXXXX"));
    if (!temporary.isValid())
        qFatal("cannot create the work folder");

    const QString data = temporary.filePath(QStringLiteral("data"));
    const QString site = temporary.filePath(QStringLiteral("site"));
    std::printf("building the data set in %s ...\n", qPrintable(data));
    const QString loadBefore = loadAverage();
    qint64 bytes = 0;
    const QStringList files = build(data, options.totalMib, bytes);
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
    const auto fresh = [&] {
        QDir(site).removeRecursively();
        return runChild(publish, add);
    };

    // Warm: one untimed run of each reads every file into the page cache.
    fresh();
    runChild(QStringLiteral("openssl"), openssl);

    QList<double> ours;
    QList<double> again;
    QList<double> theirs;
    for (int round = 1; round <= options.rounds; ++round) {
        const Run publishRun = fresh();
        const Run againRun = runChild(publish, add);
        const Run opensslRun = runChild(QStringLiteral("openssl"), openssl);
        ours.append(publishRun.wall);
        again.append(againRun.wall);
        theirs.append(opensslRun.wall);
        // Processor time tells a busy machine from a slow program: on two free processors the wall time of an
        // add approaches half its processor time.
        std::printf("round %d: fresh add %.3f s (processor %.3f s), add again %.3f s (%.3f s), openssl dgst %.3f s "
                    "(%.3f s)\n",
                    round, publishRun.wall, publishRun.processor, againRun.wall, againRun.processor, opensslRun.wall,
                    opensslRun.processor);
    }
    const double gib = double(bytes) / (1024.0 * mib);
    std::printf("fresh add:     %.0f MiB/s (median of %d)\n", gib * 1024 / median(ours), options.rounds);
    std::printf("add again:     %.0f MiB/s\n", gib * 1024 / median(again));
    std::printf("openssl dgst:  %.0f MiB/s\n", gib * 1024 / median(theirs));
    std::printf("ratio openssl/fresh add: %.2f\n", median(theirs) / median(ours));
    std::printf("ratio openssl/add again: %.2f\n", median(theirs) / median(again));
    std::printf("load average before: %s, after: %s\n", qPrintable(loadBefore), qPrintable(loadAverage()));
    return 0;
}
