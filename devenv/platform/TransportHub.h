#pragma once

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

// The open game transport connections, by game session, so that ending a web session can close the
// connections of its game sessions.
class TransportHub
{
public:
    struct Connection
    {
        QString gameSessionId;
        std::mutex mutex;
        std::condition_variable changed;
        bool closed = false;
    };

    std::shared_ptr<Connection> open(const QString &gameSessionId);
    void forget(const std::shared_ptr<Connection> &connection);
    void close(const QString &gameSessionId);
    void closeAll();
    int openCount(const QString &gameSessionId) const;

private:
    static void closeConnection(Connection &connection);

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Connection>> m_connections;
};
