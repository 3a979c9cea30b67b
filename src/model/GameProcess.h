#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

// The native game client as a child process. Its standard input is a pipe that delivers the given bytes and
// then end of input; standard output and standard error share one open file description of the log.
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
    // False when the program could not be started or its input not delivered; no child is left running then.
    bool start(const QString &program, const QStringList &arguments, const QString &workingDirectory, int logDescriptor,
               const QByteArray &input);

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
    QProcess *m_process;
};
