// The download speed the status line shows: bytes over the last few seconds, with a clock of the test's.
#include "model/DownloadRate.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Samples of the pass's downloaded bytes: at a moment after the start, so many bytes.
using Samples = QList<std::pair<int, qint64>>;

} // namespace

class TestDownloadRate : public QObject
{
    Q_OBJECT

private slots:
    void speedOverTheLastSeconds_data()
    {
        QTest::addColumn<Samples>("samples");
        QTest::addColumn<int>("askedAt");
        QTest::addColumn<std::optional<qint64>>("speed");

        QTest::newRow("no sample") << Samples{} << 1000 << std::optional<qint64>();
        QTest::newRow("too short a span to tell") << Samples{{0, 0}, {200, 100000}} << 400 << std::optional<qint64>();
        QTest::newRow("steady") << Samples{{0, 0}, {500, 50000}, {1000, 100000}} << 1000
                                << std::optional<qint64>(100000);
        // Only the last three seconds count: the fast start no longer does.
        QTest::newRow("slowed down") << Samples{{0, 0}, {1000, 10000000}, {2000, 10010000}, {5000, 10040000}} << 5000
                                     << std::optional<qint64>(10000);
        // Nothing arrived for longer than the window: the speed has fallen to zero.
        QTest::newRow("stalled") << Samples{{0, 0}, {1000, 1000000}} << 5000 << std::optional<qint64>(0);
    }

    void speedOverTheLastSeconds()
    {
        QFETCH(Samples, samples);
        QFETCH(int, askedAt);
        QFETCH(std::optional<qint64>, speed);
        const DownloadRate::Clock::time_point start{1h};
        DownloadRate::Clock::time_point now = start;
        DownloadRate rate([&now] { return now; });
        for (const auto &[at, downloaded] : samples) {
            now = start + std::chrono::milliseconds(at);
            rate.record(downloaded);
        }
        now = start + std::chrono::milliseconds(askedAt);
        QCOMPARE(rate.bytesPerSecond(), speed);
        rate.clear();
        QCOMPARE(rate.bytesPerSecond(), std::optional<qint64>());
    }

    // While samples are held, the owner is told to look again even when no report comes; not after clear().
    void ticksOnlyWhileADownloadIsRecorded()
    {
        DownloadRate rate;
        QSignalSpy changed(&rate, &DownloadRate::changed);
        rate.record(1000);
        QVERIFY(changed.wait(3000));
        rate.clear();
        changed.clear();
        QVERIFY(!changed.wait(1500));
    }
};

QTEST_GUILESS_MAIN(TestDownloadRate)
#include "tst_downloadrate.moc"
