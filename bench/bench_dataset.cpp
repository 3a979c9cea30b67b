// Data set benchmark: many small objects and one large one fetched through the synchronisation pass, against one
// curl invocation fetching the same addresses in order (curl keeps its connection from one address to the next).
//
//     bench_dataset [SMALL_COUNT] [LARGE_MIB] [DELAYS_MS] [ROUNDS]      defaults: 2000 256 0,20 5
//
// nginx serves the objects (SMALL_COUNT of 16 KiB, one of LARGE_MIB) over TLS on loopback, behind a CONNECT proxy
// that holds every forwarded piece for the delay in each direction (a content host that far away). The proxy runs
// in a child process (this program started with --proxy), so that the memory measured here is the pass's alone.
// Each set is fetched for ROUNDS rounds, or fewer once its rounds have taken a minute: on two processors shared
// with nginx and the proxy single rounds vary by a fifth. For each delay and each set it prints the best times of
// curl and of the pass (verification included), the median of the rounds' ratios curl/pass and the pass's peak
// memory over the idle baseline. Goals: small objects >= 0.8 at 0 ms and >= 0.95 at 20 ms, the large object
// >= 1.0, peak memory under 64 MiB above idle.
//
// Last, the pass that every game start runs: all of the objects (the small ones and the large one) already in
// place, so the pass only verifies them, against one `openssl dgst -sha256` over the same files, taking turns for
// ROUNDS rounds. Goal: openssl/pass >= 1.2.
#include "ProcessMemory.h"
#include "ServedUntilInputCloses.h"
#include "TaskRunner.h"
#include "TestCertificateAuthority.h"
#include "TestNetwork.h"
#include "assets/DesktopAssetDownloader.h"
#include "assets/Sha256.h"
#include "devenv/localnet/LocalProxy.h"
#include "devenv/localnet/NginxHost.h"
#include "support/NetworkDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

namespace {

constexpr qint64 mib = 1048576;
// A set whose rounds have taken this long gets no further round (a round of 2,000 objects 20 ms away takes minutes).
constexpr qint64 roundsBudgetMs = 60000;

int serveProxy(quint16 targetPort, int delayMs)
{
    // A content host that far away: every piece waits delayMs in each direction.
    const std::chrono::milliseconds delay(delayMs);
    LocalProxy proxy({{QStringLiteral("cdn.morvane.test:443"), targetPort}}, {delay, delay});
    quint16 port = 0;
    try {
        port = proxy.listen(0);
    } catch (const std::exception &) {
        return 1;
    }
    proxy.start();
    std::printf("%u\n", port);
    std::fflush(stdout);
    return serveUntilInputCloses();
}

// One object of the data set: its bytes are written to the served folder, its entry describes them.
DesktopAsset publish(const QString &servedRoot, const QString &name, const QString &path, qint64 size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + (i >> 12) + seed) & 0xff);
    QFile file(servedRoot + QStringLiteral("/objects/") + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != size)
        qFatal("cannot write %s", qPrintable(file.fileName()));
    QStringList chunks;
    for (qint64 offset = 0; offset < size; offset += mib)
        chunks.append(
            QString::fromLatin1(Sha256::hexDigest(QByteArrayView(bytes).sliced(offset, std::min(mib, size - offset)))));
    return DesktopAsset(path, QStringLiteral("https://cdn.morvane.test/objects/") + name, size, chunks, true,
                        std::nullopt);
}

// curl fetching every entry's address in order in one invocation; seconds, or -1 when it failed.
double curlSeconds(const QList<DesktopAsset> &entries, quint16 proxyPort, const QString &caFile,
                   const QString &directory)
{
    QByteArray configuration;
    for (qsizetype i = 0; i < entries.size(); ++i)
        configuration += "url = \"" + entries[i].url.toUtf8() + "\"\noutput = \"" +
                         QDir(directory).filePath(QStringLiteral("curl-%1").arg(i)).toUtf8() + "\"\n";
    const QString configurationFile = QDir(directory).filePath(QStringLiteral("curl.config"));
    QFile file(configurationFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(configuration) != configuration.size())
        return -1;
    file.close();
    QElapsedTimer timer;
    timer.start();
    const int status = QProcess::execute(
        QStringLiteral("curl"), {QStringLiteral("--silent"), QStringLiteral("--fail"), QStringLiteral("--proxy"),
                                 QStringLiteral("http://127.0.0.1:%1").arg(proxyPort), QStringLiteral("--cacert"),
                                 caFile, QStringLiteral("--config"), configurationFile});
    const double seconds = timer.nsecsElapsed() / 1e9;
    for (qsizetype i = 0; i < entries.size(); ++i)
        QFile::remove(QDir(directory).filePath(QStringLiteral("curl-%1").arg(i)));
    return status == 0 ? seconds : -1;
}

// The pass over the data directory data, as it stands; seconds, or -1 when it failed.
double prepareSeconds(const QList<DesktopAsset> &entries, const QString &data)
{
    const DesktopAssetManifest manifest(QStringLiteral("tr"), QStringLiteral("1"), QStringLiteral("native-controls"),
                                        mib, entries);
    QElapsedTimer timer;
    timer.start();
    const auto outcome = TaskRunner::run(DesktopAssetDownloader::prepare(manifest, QStringLiteral("cdn.morvane.test"),
                                                                         data, QString(), {}, {}, std::nullopt, {}),
                                         std::chrono::minutes(30));
    return outcome.succeeded() ? timer.nsecsElapsed() / 1e9 : -1;
}

// The pass over a fresh data directory; seconds, or -1 when it failed. peakKiB: the process's peak meanwhile.
double passSeconds(const QList<DesktopAsset> &entries, const QString &directory, qint64 &peakKiB)
{
    const QString data = QDir(directory).filePath(QStringLiteral("tr"));
    ProcessMemory::resetPeak();
    const double seconds = prepareSeconds(entries, data);
    peakKiB = ProcessMemory::peakKiB();
    QDir(data).removeRecursively();
    return seconds;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// openssl digesting the same files in one invocation; seconds, or -1 when it failed.
double opensslSeconds(const QList<DesktopAsset> &entries, const QString &data)
{
    QStringList arguments{QStringLiteral("dgst"), QStringLiteral("-sha256")};
    for (const DesktopAsset &entry : entries)
        arguments.append(QDir(data).filePath(entry.path));
    QProcess openssl;
    openssl.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    openssl.start(QStringLiteral("openssl"), arguments);
    const bool done =
        openssl.waitForFinished(-1) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
    return done ? timer.nsecsElapsed() / 1e9 : -1;
}

// Fills a data directory with every entry once (through the proxy in https_proxy), then times the pass over it
// against openssl for rounds rounds, taking turns at going first; prints the result and returns false on a failure.
bool compareInPlace(const QList<DesktopAsset> &entries, const QString &directory, int rounds)
{
    const QString data = QDir(directory).filePath(QStringLiteral("in-place"));
    if (prepareSeconds(entries, data) < 0) {
        std::fprintf(stderr, "in place: the first pass failed\n");
        return false;
    }
    QList<double> ratios;
    double bestOpenssl = 0;
    double bestPass = 0;
    for (int round = 0; round < rounds; ++round) {
        const bool opensslFirst = round % 2 == 0;
        double pass = opensslFirst ? 0 : prepareSeconds(entries, data);
        const double openssl = opensslSeconds(entries, data);
        if (opensslFirst)
            pass = prepareSeconds(entries, data);
        if (openssl < 0 || pass < 0) {
            std::fprintf(stderr, "in place: failed (openssl %.2f, pass %.2f)\n", openssl, pass);
            return false;
        }
        ratios.append(openssl / pass);
        bestOpenssl = round == 0 ? openssl : std::min(bestOpenssl, openssl);
        bestPass = round == 0 ? pass : std::min(bestPass, pass);
    }
    QDir(data).removeRecursively();
    std::sort(ratios.begin(), ratios.end());
    std::printf("in place, %lld files: %lld rounds, best openssl %.2f s, best pass %.2f s, median ratio "
                "openssl/pass %.2f (rounds %.2f to %.2f); goal >= 1.2\n",
                qlonglong(entries.size()), qlonglong(ratios.size()), bestOpenssl, bestPass, median(ratios),
                ratios.first(), ratios.last());
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments();
    if (arguments.value(1) == QLatin1String("--proxy"))
        return serveProxy(quint16(arguments.value(2).toUInt()), arguments.value(3).toInt());
    const int smallCount = arguments.value(1, QStringLiteral("2000")).toInt();
    const qint64 largeSize = arguments.value(2, QStringLiteral("256")).toLongLong() * mib;
    const QStringList delays = arguments.value(3, QStringLiteral("0,20")).split(u',');
    const int rounds = std::max(1, arguments.value(4, QStringLiteral("5")).toInt());

    const TestCertificateAuthority authority({QString::fromLatin1(TestNetwork::cdnHost)});
    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/bench-dataset-XXXXXX"));
    const QString served = work.filePath(QStringLiteral("served"));
    if (!authority.isValid() || !QDir().mkpath(served + QStringLiteral("/objects"))) {
        std::fprintf(stderr, "cannot prepare: %s\n", qPrintable(authority.error()));
        return 1;
    }
    QList<DesktopAsset> small;
    for (int i = 0; i < smallCount; ++i)
        small.append(publish(served, QStringLiteral("s%1").arg(i),
                             i == 0 ? QStringLiteral("tiledata.mul") : QStringLiteral("d%1/f%2.mul").arg(i % 10).arg(i),
                             16 * 1024, i));
    const QList<DesktopAsset> large = {
        publish(served, QStringLiteral("large"), QStringLiteral("tiledata.mul"), largeSize, 7)};
    const NginxHost nginx(served, authority.serverCertificate().toPem(), authority.serverKey().toPem());
    if (nginx.port() == 0) {
        std::fprintf(stderr, "nginx: %s\n", qPrintable(nginx.error()));
        return 1;
    }
    const QString caFile = authority.authorityFile();
    NetworkDefaults::install(caFile);

    ProcessMemory::resetPeak();
    const qint64 idleKiB = ProcessMemory::peakKiB();
    bool inPlaceMeasured = false;
    for (const QString &delay : delays) {
        QProcess proxy;
        proxy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proxy.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--proxy"), QString::number(nginx.port()), delay});
        if (!proxy.waitForReadyRead(20000)) {
            std::fprintf(stderr, "the proxy did not start\n");
            return 1;
        }
        const quint16 proxyPort = quint16(proxy.readLine().trimmed().toUInt());
        qputenv("https_proxy", QByteArray("http://127.0.0.1:") + QByteArray::number(proxyPort));

        const QList<std::pair<QString, QList<DesktopAsset>>> sets = {
            {QStringLiteral("%1 x 16 KiB").arg(smallCount), small},
            {QStringLiteral("1 x %1 MiB").arg(largeSize / mib), large}};
        for (const auto &[name, entries] : sets) {
            QList<double> ratios;
            double bestCurl = 0;
            double bestPass = 0;
            qint64 peakKiB = 0;
            QElapsedTimer spent;
            spent.start();
            while (ratios.size() < rounds && (ratios.isEmpty() || spent.elapsed() < roundsBudgetMs)) {
                // Taking turns at going first, so that neither always meets a warmer or busier machine.
                const bool curlFirst = ratios.size() % 2 == 0;
                qint64 roundPeakKiB = 0;
                double pass = curlFirst ? 0 : passSeconds(entries, work.path(), roundPeakKiB);
                const double curl = curlSeconds(entries, proxyPort, caFile, work.path());
                if (curlFirst)
                    pass = passSeconds(entries, work.path(), roundPeakKiB);
                if (curl < 0 || pass < 0) {
                    std::fprintf(stderr, "delay %s ms, %s: failed (curl %.2f, pass %.2f)\n", qPrintable(delay),
                                 qPrintable(name), curl, pass);
                    return 1;
                }
                ratios.append(curl / pass);
                bestCurl = ratios.size() == 1 ? curl : std::min(bestCurl, curl);
                bestPass = ratios.size() == 1 ? pass : std::min(bestPass, pass);
                peakKiB = std::max(peakKiB, roundPeakKiB);
            }
            std::sort(ratios.begin(), ratios.end());
            std::printf("delay %s ms, %s: %lld rounds, best curl %.2f s, best pass %.2f s (verification included), "
                        "median ratio curl/pass %.2f (rounds %.2f to %.2f); pass peak +%.1f MiB over idle %lld KiB\n",
                        qPrintable(delay), qPrintable(name), qlonglong(ratios.size()), bestCurl, bestPass,
                        median(ratios), ratios.first(), ratios.last(), (peakKiB - idleKiB) / 1024.0, idleKiB);
            std::fflush(stdout);
        }
        // Once, with the first delay's proxy: the files are fetched once and then only verified.
        if (!std::exchange(inPlaceMeasured, true)) {
            const DesktopAsset &big = large.first();
            const QList<DesktopAsset> everything =
                small + QList<DesktopAsset>{DesktopAsset(QStringLiteral("large.mul"), big.url, big.length,
                                                         big.chunkHashes, true, std::nullopt)};
            if (!compareInPlace(everything, work.path(), rounds))
                return 1;
        }
        proxy.closeWriteChannel();
        proxy.waitForFinished();
    }
    std::printf(
        "goals: 16 KiB objects >= 0.8 at 0 ms and >= 0.95 at 20 ms, the large object >= 1.0, peak < 64 MiB over "
        "idle\n");
    return 0;
}
