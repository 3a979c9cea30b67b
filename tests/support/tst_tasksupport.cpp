/*
 * Runs a cancellable sleep to its end on TaskRunner and looks at the outcome: success once the
 * time has passed, or a NetworkError of kind Cancelled after a stop request. The request is made
 * before the sleep starts, from a timer on the test's own thread, or from a second thread.
 */
#include "TaskRunner.h"
#include "support/NetworkError.h"
#include "support/TaskSupport.h"

#include <QTest>
#include <QTimer>

#include <thread>

using namespace std::chrono_literals;

class TestTaskSupport : public QObject
{
    Q_OBJECT

    static bool cancelled(const TaskRunner::Outcome<void> &outcome)
    {
        const auto error = outcome.errorAs<NetworkError>();
        return error && error->kind() == NetworkError::Kind::Cancelled;
    }

private slots:
    void sleepEnds()
    {
        const auto outcome = TaskRunner::run(TaskSupport::sleepFor(10ms, {}));
        QVERIFY(outcome.succeeded());
    }

    void stopBeforeSleepFailsAtOnce()
    {
        std::stop_source stop;
        stop.request_stop();
        // An hour cannot pass during the test, so Cancelled has to come from the stop.
        QVERIFY(cancelled(TaskRunner::run(TaskSupport::sleepFor(1h, stop.get_token()), 10s)));
    }

    void stopOnSameThreadEndsSleep()
    {
        std::stop_source stop;
        QTimer::singleShot(20ms, [&stop] { stop.request_stop(); });
        QVERIFY(cancelled(TaskRunner::run(TaskSupport::sleepFor(1h, stop.get_token()), 10s)));
    }

    void stopFromAnotherThreadEndsSleep()
    {
        std::stop_source stop;
        std::thread stopper;
        QTimer::singleShot(20ms, [&] { stopper = std::thread([&stop] { stop.request_stop(); }); });
        const auto outcome = TaskRunner::run(TaskSupport::sleepFor(1h, stop.get_token()), 10s);
        // The thread only exists once the timer has fired. Joining comes before QVERIFY, which
        // returns on failure and would otherwise destroy a joinable std::thread, and that
        // terminates the process.
        if (stopper.joinable())
            stopper.join();
        QVERIFY(cancelled(outcome));
    }
};

QTEST_GUILESS_MAIN(TestTaskSupport)
#include "tst_tasksupport.moc"
