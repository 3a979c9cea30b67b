#pragma once

#include "support/UniqueFd.h"

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// Delivers bytes into the write end of a pipe and then closes it, without ever waiting for the reader: what
// the pipe takes is written at once, the rest each time the event loop finds room in the pipe again. A reader
// that is slow or never reads therefore holds up nothing but its own input.
//
// A reader that goes away early turns the next write into an error (EPIPE), never into SIGPIPE: a writer makes
// the process ignore that signal when it is at its default action, which would end the process.
class PipeWriter : public QObject
{
    Q_OBJECT

public:
    enum class State {
        Writing,
        // Every byte is in the pipe and the write end is closed: the reader sees end of input after the last.
        Delivered,
        // A write failed or the delivery was abandoned; the write end is closed.
        Failed,
    };

    // Takes over descriptor (it becomes non-blocking; its close-on-exec flag is left alone) and writes what
    // fits. The state may already have left Writing when this returns; finished() is not emitted for that.
    PipeWriter(UniqueFd descriptor, QByteArray bytes, QObject *parent = nullptr);
    ~PipeWriter() override;

    PipeWriter(const PipeWriter &) = delete;
    PipeWriter &operator=(const PipeWriter &) = delete;

    State state() const { return m_state; }

    // Stops writing and closes the write end; a delivery that has not completed has failed.
    void abandon();

signals:
    // The state has left Writing after the construction.
    void finished();

private:
    // Writes until everything is written, the pipe is full or a write fails, and moves the state on.
    void writeAvailable();
    void closeWriteEnd();

    QByteArray m_bytes;
    qsizetype m_written = 0;
    UniqueFd m_descriptor;
    QSocketNotifier *m_notifier = nullptr;
    State m_state = State::Writing;
};
