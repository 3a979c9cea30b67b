#pragma once

#include "support/UniqueFd.h"

#include <QObject>
#include <QString>

class QLocalServer;

// One launcher window per user. The first window holds a lock in the user's runtime folder and listens on a local
// socket beside it; a later start finds the lock taken, asks the running window through the socket to come to the
// front, and ends. The lock is the system's (flock(2)): it goes with its process however that ends, so a crash
// leaves nothing that keeps the next start out, and a socket file it left behind is replaced.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        First, // this process holds the lock and answers later starts
        Later, // another process holds it
        Alone, // the folder cannot hold a lock: this process runs unguarded
    };

    // name is the base name of the lock ("<name>.lock") and of the socket ("<name>.socket") in folder; an empty
    // folder (the system has no runtime folder for the user) leaves the process alone.
    SingleInstance(const QString &folder, const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock if it is free and starts listening; what this process is.
    Role claim();
    // For a later start: asks the first to bring its window to the front, and waits until it has said it will
    // (a first that is still starting up gets a few seconds to begin listening); whether it did.
    bool askFirstToRaise();

signals:
    // The first has been asked to bring its window to the front.
    void raiseRequested();

private:
    void answer();

    bool m_hasFolder;
    QString m_lockPath;
    QString m_socketPath;
    UniqueFd m_lock;
    QLocalServer *m_server = nullptr;
};
