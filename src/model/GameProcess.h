#pragma once

#include <QCoroTask>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class PipeWriter;
class QProcess;

// The native game client as a child process. Its standard input is a pipe that delivers the given bytes and
// then end of input; standard output and standard error share one open file description of the log. Input
// larger than the pipe takes at once is written while the event loop runs on, as the client reads it.
//
// QProcess kills and waits for its child when it is destroyed; this class never lets that happen to a
// running client: release() hands the process over to itself, and it is deleted only after the child has
// ended.
class GameProcess : public QObject
{
    Q_OBJECT

public:
    GameProcess();
    ~GameProcess() override;

    // Starts program with arguments in workingDirectory, standard output and standard error into the open
    // file logDescriptor (the child gets its own copies), and input on standard input followed by its end.
    // False when the program could not be started or its input not written; no child is left running then.
    bool start(const QString &program, const QStringList &arguments, const QString &workingDirectory, int logDescriptor,
               const QByteArray &input);
    // Finishes with true once all of the started child's input and its end are in the pipe, and with false when
    // they cannot be: the child ended before it had read everything, or a write failed (the child is then asked
    // to terminate). While the input is being delivered, the child's end is reported only after this.
    QCoro::Task<bool> inputDelivered();

    // The ordinary termination request (SIGTERM); the child decides when it ends.
    void terminate();
    bool isRunning() const;
    qint64 processId() const;

    // Lets go of the process without ending it: exited() is no longer emitted and the object deletes itself
    // once the child has ended (at once when none runs).
    void release();

signals:
    // The child has ended, for any reason.
    void exited();

private:
    void processFinished();

    QProcess *m_process;
    PipeWriter *m_input = nullptr;
    // Whether a coroutine waits in inputDelivered(): its resumption must come before exited().
    bool m_awaitingInput = false;
};
