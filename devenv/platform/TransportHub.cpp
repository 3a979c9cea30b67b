#include "devenv/platform/TransportHub.h"

#include <algorithm>

std::shared_ptr<TransportHub::Connection> TransportHub::open(const QString &gameSessionId)
{
    auto connection = std::make_shared<Connection>();
    connection->gameSessionId = gameSessionId;
    const std::lock_guard lock(m_mutex);
    m_connections.push_back(connection);
    return connection;
}

void TransportHub::forget(const std::shared_ptr<Connection> &connection)
{
    const std::lock_guard lock(m_mutex);
    std::erase(m_connections, connection);
}

void TransportHub::close(const QString &gameSessionId)
{
    const std::lock_guard lock(m_mutex);
    for (const auto &connection : m_connections) {
        if (connection->gameSessionId == gameSessionId)
            closeConnection(*connection);
    }
}

void TransportHub::closeAll()
{
    const std::lock_guard lock(m_mutex);
    for (const auto &connection : m_connections)
        closeConnection(*connection);
}

int TransportHub::openCount(const QString &gameSessionId) const
{
    const std::lock_guard lock(m_mutex);
    return int(std::count_if(m_connections.begin(), m_connections.end(),
                             [&](const auto &connection) { return connection->gameSessionId == gameSessionId; }));
}

void TransportHub::closeConnection(Connection &connection)
{
    {
        const std::lock_guard lock(connection.mutex);
        connection.closed = true;
    }
    connection.changed.notify_all();
}
