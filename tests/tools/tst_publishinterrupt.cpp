// An add interrupted while it stores objects (Ctrl-C, kill, or a kill that cannot be caught) leaves the site as
// it was: the old manifest byte for byte and every object it names, so a content host keeps serving the old
// release; the next add completes. A check interrupted while it reads objects ends as an interrupted run too.
#include "ProcessReads.h"
#include "PublishRun.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sched.h>

using namespace PublishRun;

class TestPublishInterrupt : public QObject
{
    Q_OBJECT

private slots:
    void siteStaysValid_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("cleansUp"); // a signal the run can catch: no temporary file is left
        QTest::newRow("SIGINT") << int(SIGINT) << true;
        QTest::newRow("SIGTERM") << int(SIGTERM) << true;
        QTest::newRow("SIGKILL") << int(SIGKILL) << false;
    }

    void siteStaysValid()
    {
        QFETCH(int, signal);
        QFETCH(bool, cleansUp);
        QTemporaryDir work;
        const QString data = work.filePath(QStringLiteral("data"));
        const QString site = work.filePath(QStringLiteral("site"));
        QVERIFY(write(data + QStringLiteral("/tiledata.mul"), bytes("old tiledata", 300000)));
        QCOMPARE(run(addArguments(QStringLiteral("en"), data, site)).exitCode, 0);
        const QByteArray oldManifest = read(site + QStringLiteral("/manifests/en.json"));

        // The next release: large files, so that the run is still storing when the signal comes. Sparse, so
        // they cost the test nothing to make; the last bytes tell them apart.
        for (int i = 0; i < 8; ++i) {
            QFile file(data + QStringLiteral("/art%1.mul").arg(i));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(96 * 1048576));
            QVERIFY(file.seek(file.size() - 1));
            QVERIFY(file.putChar(char(i)));
        }
        QVERIFY(write(data + QStringLiteral("/tiledata.mul"), bytes("new tiledata", 300000)));

        QProcess process;
        process.start(QStringLiteral(MORVANE_PUBLISH), addArguments(QStringLiteral("en"), data, site));
        QVERIFY(process.waitForStarted());
        // Interrupted once it is writing objects.
        QElapsedTimer waited;
        waited.start();
        while (!objects(site).join(u' ').contains(QLatin1String(".incoming-")) &&
               process.state() == QProcess::Running && waited.elapsed() < 60000)
            QThread::msleep(2);
        QCOMPARE(process.state(), QProcess::Running);
        ::kill(pid_t(process.processId()), signal);
        QVERIFY(process.waitForFinished(60000));
        if (cleansUp) {
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(process.exitCode(), 130);
            QVERIFY2(process.readAllStandardError().contains("interrupted"), "no word of the interruption");
            QVERIFY(!objects(site).join(u' ').contains(QLatin1String(".incoming-")));
        }

        QCOMPARE(read(site + QStringLiteral("/manifests/en.json")), oldManifest);
        const Result check = run({QStringLiteral("check"), site});
        QVERIFY2(check.exitCode == 0, qPrintable(check.output));

        const Result again = run(addArguments(QStringLiteral("en"), data, site));
        QCOMPARE(again.exitCode, 0);
        QVERIFY(read(site + QStringLiteral("/manifests/en.json")) != oldManifest);
        QVERIFY(read(site + QStringLiteral("/manifests/en.json")).contains("art7.mul"));
        QCOMPARE(run({QStringLiteral("check"), site}).exitCode, 0);
    }

    void checkStops_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }

    // The signal reaches the check while its threads are inside objects: each of them sees the stop in the middle
    // of a digest, and the run still ends with its word and status, not a crash.
    void checkStops()
    {
        QFETCH(int, signal);
        QTemporaryDir work;
        const QString site = work.filePath(QStringLiteral("site"));
        QVERIFY(QDir().mkpath(site + QStringLiteral("/objects")));
        // Sparse objects (their names need not match, the check reads them whole anyway), read on one processor:
        // the check is still reading them for a good while after it has begun.
        for (int i = 0; i < 8; ++i) {
            QFile object(site + QStringLiteral("/objects/") + QString(63, u'a') + QString::number(i));
            QVERIFY(object.open(QIODevice::WriteOnly));
            QVERIFY(object.resize(128 * 1048576));
        }
        QProcess process;
        process.setChildProcessModifier([] {
            cpu_set_t allowed;
            if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
                return;
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
                if (CPU_ISSET(cpu, &allowed)) {
                    cpu_set_t one;
                    CPU_ZERO(&one);
                    CPU_SET(cpu, &one);
                    ::sched_setaffinity(0, sizeof one, &one);
                    return;
                }
            }
        });
        process.start(QStringLiteral(MORVANE_PUBLISH), {QStringLiteral("check"), site});
        QVERIFY(process.waitForStarted());
        // Interrupted once it has read a good part of an object.
        QElapsedTimer waited;
        waited.start();
        while (bytesRead(QString::number(process.processId())) < 16 * 1048576 && process.state() == QProcess::Running &&
               waited.elapsed() < 60000)
            QThread::msleep(2);
        QCOMPARE(process.state(), QProcess::Running);
        ::kill(pid_t(process.processId()), signal);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 130);
        QVERIFY2(process.readAllStandardError().contains("interrupted"), "no word of the interruption");
    }
};

QTEST_GUILESS_MAIN(TestPublishInterrupt)
#include "tst_publishinterrupt.moc"
