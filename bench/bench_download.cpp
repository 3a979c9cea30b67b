// Download benchmark: one 1 GiB object fetched through the synchronisation pass, against curl fetching the
// same object from the same server through the same proxy.
//
//     bench_download [SIZE_MIB] [ROUNDS]
//
// The content host and its CONNECT proxy (LeanContentHost) run in a child process (this program started with
// --serve), so that the memory measured here is the pass's alone. The pass reaches the server through the
// system proxy (https_proxy), exactly as the launcher does. Prints each round's times, the ratio of the
// best times (curl time / pass time: at least 1.1 is the goal), the median of the rounds' own ratios, and the
// pass's peak memory over an idle baseline (goal: under 64 MiB). Ten rounds by default: on a machine of two
// processors shared with the server, single rounds vary by a third.
//
// While the pass runs, the main thread shows its progress as the launcher does (a text per entry, the bytes ten times
// a second) and a fine timer measures the longest time its event loop went without a turn: the longest stall the
// window would show (goal: under 50 ms).
#include "LeanContentHost.h"
#include "MainThreadStall.h"
#include "ProcessMemory.h"
#include "ScriptedServer.h"
#include "ServedUntilInputCloses.h"
#include "TaskRunner.h"
#include "TestCertificateAuthority.h"
#include "TestNetwork.h"
#include "assets/DesktopAssetDownloader.h"
#include "assets/DesktopAssetManifest.h"
#include "assets/Sha256.h"
#include "support/NetworkDefaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr qint64 mib = 1048576;
const QByteArray objectPath = "/objects/benchmark";

int serve(qint64 size)
{
    const TestCertificateAuthority authority({QString::fromLatin1(TestNetwork::cdnHost)});
    if (!authority.isValid()) {
        std::fprintf(stderr, "test authority: %s\n", qPrintable(authority.error()));
        return 1;
    }
    const LeanContentHost host(size, authority.serverCertificate().toPem(), authority.serverKey().toPem());
    if (host.proxyPort() == 0) {
        std::fprintf(stderr, "the content host did not start\n");
        return 1;
    }
    std::printf("%u %s\n", host.proxyPort(), qPrintable(authority.authorityFile()));
    std::fflush(stdout);
    return serveUntilInputCloses();
}

// The entry of the generated object: byte i is 'a' + i % 26, so a chunk's digest depends only on where the
// pattern stands at its start.
DesktopAsset describe(qint64 size)
{
    QHash<qint64, QString> digests;
    QStringList chunks;
    for (qint64 offset = 0; offset < size; offset += mib) {
        const qint64 length = std::min(mib, size - offset);
        const qint64 phase = offset % 26;
        if (length < mib || !digests.contains(phase))
            digests.insert(phase,
                           QString::fromLatin1(Sha256::hexDigest(ScriptedAnswer::generatedBytes(offset, length))));
        chunks.append(digests.value(phase));
    }
    return DesktopAsset(QStringLiteral("tiledata.mul"), QStringLiteral("https://cdn.morvane.test") + objectPath, size,
                        chunks, true, std::nullopt);
}

// User and system processor time of this process (who = RUSAGE_SELF) or of its ended children.
double processorSeconds(int who)
{
    rusage usage = {};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double curlSeconds(quint16 proxyPort, const QString &caFile, const QString &output)
{
    QElapsedTimer timer;
    timer.start();
    const int status = QProcess::execute(
        QStringLiteral("curl"), {QStringLiteral("--silent"), QStringLiteral("--fail"), QStringLiteral("--proxy"),
                                 QStringLiteral("http://127.0.0.1:%1").arg(proxyPort), QStringLiteral("--cacert"),
                                 caFile, QStringLiteral("--output"), output,
                                 QStringLiteral("https://cdn.morvane.test") + QString::fromLatin1(objectPath)});
    const double seconds = timer.nsecsElapsed() / 1e9;
    QFile::remove(output);
    return status == 0 ? seconds : -1;
}

double passSeconds(const DesktopAssetManifest &manifest, const QString &directory, qint64 &peakKiB, double &stallMs)
{
    // What the window does with the progress: keeps the last text and the bytes for its next drawing.
    QString shownText;
    qint64 shownBytes = 0;
    const DesktopAssetDownloader::Progress progress = [&shownText](const QString &text) { shownText = text; };
    const DesktopAssetDownloader::ByteProgress byteProgress = [&shownBytes](const DownloadBytes &bytes) {
        shownBytes = bytes.written;
    };
    ProcessMemory::resetPeak();
    MainThreadStall stall;
    stall.start();
    QElapsedTimer timer;
    timer.start();
    const auto outcome =
        TaskRunner::run(DesktopAssetDownloader::prepare(manifest, QStringLiteral("cdn.morvane.test"), directory,
                                                        QString(), {}, progress, std::nullopt, {}, byteProgress),
                        std::chrono::minutes(30));
    const double seconds = timer.nsecsElapsed() / 1e9;
    stallMs = stall.stop();
    peakKiB = ProcessMemory::peakKiB();
    QFile::remove(directory + QStringLiteral("/tiledata.mul"));
    return outcome.succeeded() ? seconds : -1;
}

// The fetch alone, on this thread, without the pass around it.
double downloadSeconds(qint64 size, const QString &destination)
{
    const QUrl source(QStringLiteral("https://cdn.morvane.test") + QString::fromLatin1(objectPath));
    const auto session = DesktopAssetDownloader::downloadSession();
    QElapsedTimer timer;
    timer.start();
    const auto outcome = TaskRunner::run(DesktopAssetDownloader::download(source, *session, destination, size, {}),
                                         std::chrono::minutes(30));
    const double seconds = timer.nsecsElapsed() / 1e9;
    QFile::remove(destination);
    return outcome.succeeded() ? seconds : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments();
    const bool serving = arguments.removeAll(QStringLiteral("--serve")) > 0;
    const qint64 size = arguments.value(1, QStringLiteral("1024")).toLongLong() * mib;
    const int rounds = arguments.value(2, QStringLiteral("10")).toInt();
    if (serving)
        return serve(size);

    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), QString::number(size / mib)});
    if (!server.waitForReadyRead(60000)) {
        std::fprintf(stderr, "the server process did not start\n");
        return 1;
    }
    const QList<QByteArray> line = server.readLine().trimmed().split(' ');
    const quint16 proxyPort = quint16(line.value(0).toUInt());
    const QString caFile = QString::fromLocal8Bit(line.value(1));
    qputenv("https_proxy", QByteArray("http://127.0.0.1:") + QByteArray::number(proxyPort));
    NetworkDefaults::install(caFile);

    const DesktopAssetManifest manifest(QStringLiteral("tr"), QStringLiteral("1"), QStringLiteral("native-controls"),
                                        mib, {describe(size)});
    QTemporaryDir directory(QDir::currentPath() + QStringLiteral("/bench-download-XXXXXX"));

    ProcessMemory::resetPeak();
    const qint64 idleKiB = ProcessMemory::peakKiB();
    double bestCurl = 1e9;
    double bestPass = 1e9;
    QList<double> roundRatios;
    qint64 peakKiB = 0;
    double longestStallMs = 0;
    for (int round = 1; round <= rounds; ++round) {
        const double curlStart = processorSeconds(RUSAGE_CHILDREN);
        const double curl = curlSeconds(proxyPort, caFile, directory.filePath(QStringLiteral("curl.out")));
        const double curlProcessor = processorSeconds(RUSAGE_CHILDREN) - curlStart;
        qint64 roundPeak = 0;
        double roundStallMs = 0;
        const double passStart = processorSeconds(RUSAGE_SELF);
        const double pass = passSeconds(manifest, directory.path(), roundPeak, roundStallMs);
        const double passProcessor = processorSeconds(RUSAGE_SELF) - passStart;
        if (curl < 0 || pass < 0) {
            std::fprintf(stderr, "round %d failed (curl %.2f, pass %.2f)\n", round, curl, pass);
            return 1;
        }
        const double fetchStart = processorSeconds(RUSAGE_SELF);
        const double fetch = downloadSeconds(size, directory.filePath(QStringLiteral("download.out")));
        const double fetchProcessor = processorSeconds(RUSAGE_SELF) - fetchStart;
        std::printf("round %d: curl %.2f s (%.0f MB/s, %.2f s processor), pass %.2f s (%.0f MB/s, %.2f s processor, "
                    "verification included), fetch alone %.2f s (%.0f MB/s, %.2f s processor), pass peak %lld KiB, "
                    "longest main-thread stall %.1f ms\n",
                    round, curl, size / curl / 1e6, curlProcessor, pass, size / pass / 1e6, passProcessor, fetch,
                    size / fetch / 1e6, fetchProcessor, roundPeak, roundStallMs);
        bestCurl = std::min(bestCurl, curl);
        bestPass = std::min(bestPass, pass);
        roundRatios.append(curl / pass);
        peakKiB = std::max(peakKiB, roundPeak);
        longestStallMs = std::max(longestStallMs, roundStallMs);
    }
    std::sort(roundRatios.begin(), roundRatios.end());
    std::printf("object %lld MiB; ratio curl/pass (best of %d) %.2f (goal >= 1.1), median of the rounds' ratios %.2f; "
                "idle %lld KiB, pass peak %lld KiB, +%.1f MiB (goal < 64 MiB); longest main-thread stall %.1f ms "
                "(goal < 50 ms)\n",
                size / mib, rounds, bestCurl / bestPass, roundRatios.at(roundRatios.size() / 2), idleKiB, peakKiB,
                (peakKiB - idleKiB) / 1024.0, longestStallMs);
    server.closeWriteChannel();
    server.waitForFinished();
    return 0;
}
