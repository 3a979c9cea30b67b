#pragma once

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

// A CONNECT proxy on 127.0.0.1 that tunnels "cdn.morvane.test:443" to a local port and holds every piece it
// forwards, in each direction, for a fixed delay before passing it on: a content host that far away, without a
// limit on the rate. Refuses every other target.
class DelayProxy
{
public:
    DelayProxy(quint16 targetPort, std::chrono::milliseconds delay);
    ~DelayProxy();

    DelayProxy(const DelayProxy &) = delete;
    DelayProxy &operator=(const DelayProxy &) = delete;

    // 0 when the proxy could not start.
    quint16 port() const { return m_port; }

private:
    void serve();
    void tunnel(int client);

    quint16 m_targetPort;
    std::chrono::milliseconds m_delay;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping = false;
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_tunnels;
};
