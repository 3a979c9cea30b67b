// Blocking work on a thread of its own: what it leaves comes back to the awaiting coroutine, whose thread keeps
// turning its event loop meanwhile, and a work that is dropped unawaited is stopped and joined.
#include "TaskRunner.h"
#include "ThreadCount.h"
#include "assets/ThreadedWork.h"
#include "support/FileSystemError.h"

#include <QTest>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

class TestThreadedWork : public QObject
{
    Q_OBJECT

private slots:
    void outcomeComesBack_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("returns") << false;
        QTest::newRow("throws") << true;
    }

    void outcomeComesBack()
    {
        QFETCH(bool, fails);
        std::thread::id ranOn;
        int written = 0;
        const auto outcome = TaskRunner::run([&]() -> QCoro::Task<void> {
            ThreadedWork work([&](const std::stop_token &) {
                ranOn = std::this_thread::get_id();
                written = 42;
                if (fails)
                    throw FileSystemError(FileSystemError::Operation::Read, QStringLiteral("work.bin"), EIO);
            });
            co_await work.finished();
        }());
        QVERIFY(outcome.finished);
        QVERIFY(ranOn != std::thread::id());
        QVERIFY(ranOn != std::this_thread::get_id());
        // Read without a lock of the test's own: the end of the work orders it.
        QCOMPARE(written, 42);
        if (fails) {
            const auto error = outcome.errorAs<FileSystemError>();
            QCOMPARE(error->systemError(), EIO);
        } else {
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
        }
    }

    // The work waits for something only the awaiting thread's event loop does: the await must leave that loop free.
    void awaitingThreadKeepsTurning()
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        bool sawRelease = false;
        QTimer::singleShot(50ms, this, [&] {
            {
                const std::lock_guard lock(mutex);
                released = true;
            }
            changed.notify_all();
        });
        const auto outcome = TaskRunner::run([&]() -> QCoro::Task<void> {
            ThreadedWork work([&](const std::stop_token &) {
                std::unique_lock lock(mutex);
                sawRelease = changed.wait_for(lock, 20s, [&] { return released; });
            });
            co_await work.finished();
        }());
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
        QVERIFY(sawRelease);
    }

    // Dropped before it is awaited, the work is asked to stop and its thread has ended once the owner is gone.
    void droppedWorkIsStoppedAndJoined()
    {
        const int before = threadCount();
        bool stopped = false;
        {
            std::mutex mutex;
            std::condition_variable_any changed;
            std::optional<ThreadedWork> work;
            work.emplace([&](const std::stop_token &stop) {
                std::unique_lock lock(mutex);
                changed.wait_for(lock, stop, 20s, [] { return false; });
                stopped = stop.stop_requested();
            });
            work.reset();
            QVERIFY(stopped);
        }
        QTRY_COMPARE(threadCount(), before);
    }
};

QTEST_GUILESS_MAIN(TestThreadedWork)
#include "tst_threadedwork.moc"
