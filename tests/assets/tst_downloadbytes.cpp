// Byte progress of the synchronisation pass: the meter's counting and pacing with a clock of the test's, and a
// pass against the local test network that downloads some entries and finds the others in place, copies or
// creates them.
#include "AssetFixture.h"
#include "TaskRunner.h"
#include "TestNetwork.h"
#include "assets/DesktopAssetDownloader.h"
#include "assets/DownloadByteMeter.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <variant>

using namespace AssetFixture;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(DownloadBytes)

namespace {

// One step fed to the meter: a download of an entry's length begins, or its file grows at a moment.
struct Begin
{
    qint64 length;
};
struct Grow
{
    std::chrono::milliseconds at;
    qint64 size;
};
using Step = std::variant<Begin, Grow>;

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestDownloadBytes : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestNetwork> m_network;

private slots:
    void meterCountsAndPaces_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QList<DownloadBytes>>("reports");

        QTest::newRow("one per interval, the last always")
            << QList<Step>{Begin{1000},      Grow{0ms, 100},   Grow{40ms, 200},  Grow{99ms, 300},
                           Grow{100ms, 400}, Grow{150ms, 500}, Grow{210ms, 600}, Grow{220ms, 1000}}
            << QList<DownloadBytes>{
                   {100, 1000, 100, 900}, {400, 1000, 400, 600}, {600, 1000, 600, 400}, {1000, 1000, 1000, 0}};
        QTest::newRow("never backwards, never the same size twice, nothing past the length")
            << QList<Step>{Begin{1000},       Grow{0ms, 500},     Grow{300ms, 400},  Grow{600ms, 500},
                           Grow{900ms, 1200}, Grow{1200ms, 1000}, Grow{1500ms, 1000}}
            << QList<DownloadBytes>{{500, 1000, 500, 500}, {1000, 1000, 1000, 0}};
        QTest::newRow("the pass adds up its downloads, paced across them")
            << QList<Step>{Begin{300}, Grow{0ms, 300},  Begin{50},        Grow{10ms, 20},  Grow{20ms, 50},
                           Begin{400}, Grow{30ms, 100}, Grow{120ms, 200}, Grow{130ms, 250}}
            << QList<DownloadBytes>{{300, 300, 300, 0}, {50, 50, 350, 0}, {200, 400, 550, 200}};
        QTest::newRow("an empty write reports nothing")
            << QList<Step>{Begin{10}, Grow{0ms, 0}} << QList<DownloadBytes>{};
    }

    void meterCountsAndPaces()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(QList<DownloadBytes>, reports);
        const DownloadByteMeter::Clock::time_point start{1h};
        DownloadByteMeter::Clock::time_point now = start;
        QList<DownloadBytes> reported;
        DownloadByteMeter meter([&reported](const DownloadBytes &bytes) { reported.append(bytes); },
                                [&now] { return now; });
        for (const Step &step : steps) {
            if (const auto *begin = std::get_if<Begin>(&step)) {
                meter.begin(begin->length);
            } else {
                const Grow &grow = std::get<Grow>(step);
                now = start + grow.at;
                meter.grown(grow.size);
            }
        }
        QCOMPARE(reported, reports);
    }

    // A download that stalls right after a write held back still shows how far it came, once its interval is over.
    void heldBackSizeIsReportedWhenItsIntervalIsOver()
    {
        QList<DownloadBytes> reported;
        DownloadByteMeter meter([&reported](const DownloadBytes &bytes) { reported.append(bytes); });
        meter.begin(1000);
        meter.grown(100);
        meter.grown(200);
        meter.grown(300);
        QCOMPARE(reported, (QList<DownloadBytes>{{100, 1000, 100, 900}}));
        QVERIFY(QTest::qWaitFor([&reported] { return reported.size() == 2; }, 1000));
        QCOMPARE(reported.last(), (DownloadBytes{300, 1000, 300, 700}));
        QTest::qWait(2 * int(DownloadByteMeter::interval.count()));
        QCOMPARE(reported.size(), 2);
    }

    // The download's writes happen on the download session's thread; a size held back there must still reach the
    // caller once its interval is over, while the download stalls.
    void stalledDownloadShowsHowFarItCame()
    {
        m_network = std::make_unique<TestNetwork>();
        QVERIFY2(m_network->isValid(), qPrintable(m_network->error()));
        QTemporaryDir root;
        const QByteArray tileData = content(3 * mib, 6);
        // Two whole write blocks: the second comes right after the first, so its report is held back.
        const qint64 arrived = mib;
        ScriptedAnswer stalled;
        stalled.body = tileData;
        stalled.cut = ScriptedAnswer::Cut::Stall;
        stalled.cutAfterBytes = arrived;
        m_network->cdn().setScript([stalled](const RecordedRequest &) { return stalled; });

        std::stop_source stop;
        QList<DownloadBytes> reported;
        const DesktopAssetDownloader::ByteProgress byteProgress = [&reported, &stop,
                                                                   arrived](const DownloadBytes &bytes) {
            reported.append(bytes);
            if (bytes.written == arrived)
                stop.request_stop();
        };
        const auto outcome = TaskRunner::run(DesktopAssetDownloader::prepare(
            manifestOf({describe(QStringLiteral("tiledata.mul"), tileData)}), QStringLiteral("cdn.morvane.test"),
            root.filePath(QStringLiteral("tr")), QString(), {}, [](const QString &) {}, std::nullopt, stop.get_token(),
            byteProgress));
        QVERIFY2(stop.stop_requested(), "the bytes that arrived before the stall were never reported");
        QVERIFY(!outcome.succeeded());
        QCOMPARE(reported.last().written, arrived);
        m_network.reset();
    }

    // In place, copied from another language, empty, and two downloads: bytes come for the downloads only, on the
    // calling thread, each after its entry's text and rising to exactly its length.
    void passReportsItsDownloadsOnly()
    {
        m_network = std::make_unique<TestNetwork>();
        QVERIFY2(m_network->isValid(), qPrintable(m_network->error()));
        QTemporaryDir root;
        const QString tr = root.filePath(QStringLiteral("Assets/tr"));
        const QString en = root.filePath(QStringLiteral("Assets/en"));

        const QByteArray large = content(3 * mib + 5, 1);
        const QByteArray inPlace = content(4000, 2);
        const QByteArray copied = content(5000, 3);
        const QByteArray small = content(70000, 4);
        const QList<DesktopAsset> entries{
            describe(QStringLiteral("tiledata.mul"), large), describe(QStringLiteral("inplace.mul"), inPlace),
            describe(QStringLiteral("copied.mul"), copied),  describe(QStringLiteral("empty.mul"), QByteArray()),
            describe(QStringLiteral("small.mul"), small),
        };
        QVERIFY(write(tr + QStringLiteral("/inplace.mul"), inPlace));
        QVERIFY(write(en + QStringLiteral("/copied.mul"), copied));
        serve(m_network->cdn(), {large, small});

        // What the caller saw, in order: each entry's text, then the byte reports that followed it.
        QList<std::pair<QString, QList<DownloadBytes>>> seen;
        const auto progress = [&seen](const QString &text) {
            seen.append({text.section(QStringLiteral(" · "), 1), {}});
        };
        const DesktopAssetDownloader::ByteProgress byteProgress = [this, &seen](const DownloadBytes &bytes) {
            QCOMPARE(QThread::currentThread(), thread());
            QVERIFY(!seen.isEmpty());
            seen.last().second.append(bytes);
        };
        const auto outcome =
            TaskRunner::run(DesktopAssetDownloader::prepare(manifestOf(entries), QStringLiteral("cdn.morvane.test"), tr,
                                                            QString(), {en}, progress, std::nullopt, {}, byteProgress));
        QVERIFY(outcome.succeeded());
        QCOMPARE(seen.size(), entries.size());

        qint64 passDownloaded = 0;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const DesktopAsset &entry = entries[i];
            const QList<DownloadBytes> &reports = seen[i].second;
            QCOMPARE(seen[i].first, entry.path);
            const bool downloaded =
                entry.path == QLatin1String("tiledata.mul") || entry.path == QLatin1String("small.mul");
            QCOMPARE(!reports.isEmpty(), downloaded);
            if (!downloaded)
                continue;
            qint64 previous = 0;
            for (const DownloadBytes &bytes : reports) {
                QVERIFY2(bytes.written > previous, qPrintable(entry.path));
                previous = bytes.written;
                QCOMPARE(bytes.length, entry.length);
                QCOMPARE(bytes.passDownloaded, passDownloaded + bytes.written);
                QCOMPARE(bytes.passRemaining, entry.length - bytes.written);
            }
            QCOMPARE(reports.last().written, entry.length);
            passDownloaded += entry.length;
        }
        QCOMPARE(passDownloaded, large.size() + small.size());
        m_network.reset();
    }
};

QTEST_GUILESS_MAIN(TestDownloadBytes)
#include "tst_downloadbytes.moc"
