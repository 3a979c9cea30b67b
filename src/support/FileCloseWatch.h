#pragma once

#include "support/UniqueFd.h"

#include <QByteArray>

#include <signal.h>

// Waits for another process to let go of a file it holds a lock on. Linux reports every close of a descriptor
// of the file (inotify), so a waiter tries again exactly when a holder may have ended; elsewhere the wait is a
// short sleep between tries. Either way the signals of the caller's choice are let in only while it waits, so
// that one that arrives between the caller's look at its stop flag and the wait cannot be missed.
class FileCloseWatch
{
public:
    // Watches the file or folder at path (encoded for the file system).
    explicit FileCloseWatch(const QByteArray &path);

    // False (errno set) when the watch could not be set up.
    bool isValid() const { return m_valid; }

    // Returns after a close of the file, after a while where closes cannot be watched, or when a signal arrives;
    // the signal mask is unblocked meanwhile, atomically. False (errno set) on a failure other than a signal.
    bool wait(const sigset_t &unblocked);

private:
    UniqueFd m_closes;
    bool m_valid = false;
};
