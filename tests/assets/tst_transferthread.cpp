// A download session's transfer thread: every transfer of a session runs on the same thread, never the awaiting
// one, and what a transfer throws comes back to its own await without ending the thread.
#include "TaskRunner.h"
#include "assets/TransferThread.h"
#include "support/FileWriteError.h"

#include <QTest>

#include <thread>
#include <vector>

class TestTransferThread : public QObject
{
    Q_OBJECT

private slots:
    void transfersShareOneThread_data()
    {
        QTest::addColumn<int>("failing"); // the transfer that throws; -1: none
        QTest::newRow("all succeed") << -1;
        QTest::newRow("the first throws") << 0;
        QTest::newRow("a middle one throws") << 1;
    }

    void transfersShareOneThread()
    {
        QFETCH(int, failing);
        TransferThread thread;
        std::vector<std::thread::id> ranOn;
        for (int i = 0; i < 3; ++i) {
            std::function<void()> transfer = [&ranOn, i, failing] {
                ranOn.push_back(std::this_thread::get_id());
                if (i == failing)
                    throw FileWriteError(QStringLiteral("object-%1").arg(i));
            };
            const auto outcome = TaskRunner::run(thread.run(std::move(transfer)));
            QVERIFY(outcome.finished);
            if (i == failing)
                QCOMPARE(outcome.errorAs<FileWriteError>()->arguments(),
                         QStringList{QStringLiteral("object-%1").arg(i)});
            else
                QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
        }
        QCOMPARE(ranOn.size(), size_t(3));
        QVERIFY(ranOn[0] != std::this_thread::get_id());
        QCOMPARE(ranOn[1], ranOn[0]);
        QCOMPARE(ranOn[2], ranOn[0]);
    }
};

QTEST_GUILESS_MAIN(TestTransferThread)
#include "tst_transferthread.moc"
