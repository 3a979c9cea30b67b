#include "ConnectProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

constexpr int headerLimit = 8192;
constexpr int headerTimeoutMs = 10000;

bool sendAll(int fd, const char *data, size_t length)
{
    while (length > 0) {
        const ssize_t sent = ::send(fd, data, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        length -= size_t(sent);
    }
    return true;
}

void answer(int fd, const char *statusLine)
{
    const std::string text =
        std::string("HTTP/1.1 ") + statusLine + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    sendAll(fd, text.data(), text.size());
}

// Reads the request head up to the blank line; anything the client sent after it is kept in `rest`.
bool readHead(int fd, std::string &head, std::string &rest)
{
    std::string buffer;
    char chunk[1024];
    while (buffer.size() < headerLimit) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, headerTimeoutMs) <= 0)
            return false;
        const ssize_t received = ::recv(fd, chunk, sizeof chunk, 0);
        if (received <= 0)
            return false;
        buffer.append(chunk, size_t(received));
        const size_t end = buffer.find("\r\n\r\n");
        if (end != std::string::npos) {
            head = buffer.substr(0, end);
            rest = buffer.substr(end + 4);
            return true;
        }
    }
    return false;
}

int connectLoopback(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Copies bytes both ways until both sides have finished; a side that ends its stream has the end passed on,
// so a server that closes its connection is seen as closed by the client.
void relay(int client, int server)
{
    bool clientOpen = true;
    bool serverOpen = true;
    char buffer[16384];
    while (clientOpen || serverOpen) {
        // A finished side is left out of the poll (negative descriptor): its hang-up would wake us forever.
        pollfd fds[2] = {{clientOpen ? client : -1, POLLIN, 0}, {serverOpen ? server : -1, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (int side = 0; side < 2; ++side) {
            if (fds[side].fd < 0 || !(fds[side].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const int from = side == 0 ? client : server;
            const int to = side == 0 ? server : client;
            const ssize_t received = ::recv(from, buffer, sizeof buffer, 0);
            if (received > 0) {
                if (!sendAll(to, buffer, size_t(received)))
                    return;
                continue;
            }
            if (received < 0) {
                if (errno == EINTR)
                    continue;
                return; // a reset ends the tunnel at once
            }
            ::shutdown(to, SHUT_WR);
            (side == 0 ? clientOpen : serverOpen) = false;
        }
    }
}

} // namespace

ConnectProxy::ConnectProxy(QHash<QString, quint16> routes) : m_routes(std::move(routes)) {}

ConnectProxy::~ConnectProxy()
{
    stop();
}

quint16 ConnectProxy::listen(quint16 port)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        throw std::runtime_error("proxy: no socket");
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 64) != 0) {
        throw std::runtime_error(std::string("proxy: cannot listen on 127.0.0.1:") + std::to_string(port) + ": " +
                                 std::strerror(errno));
    }
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
    return ntohs(address.sin_port);
}

void ConnectProxy::start()
{
    m_thread = std::thread([this] { acceptLoop(); });
}

void ConnectProxy::stop()
{
    if (m_stopping.exchange(true))
        return;
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR);
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

void ConnectProxy::acceptLoop()
{
    while (!m_stopping) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        // One thread per tunnel: tunnels are few and long-lived (the game transport stays open).
        // The thread gets its own copy of the routes: it may outlive this object while the process ends.
        std::thread([routes = m_routes, client] {
            serve(routes, client);
            ::close(client);
        }).detach();
    }
}

void ConnectProxy::serve(const QHash<QString, quint16> &routes, int client)
{
    std::string head;
    std::string rest;
    if (!readHead(client, head, rest)) {
        answer(client, "400 Bad Request");
        return;
    }
    const std::string requestLine = head.substr(0, head.find("\r\n"));
    const size_t firstSpace = requestLine.find(' ');
    const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos) {
        answer(client, "400 Bad Request");
        return;
    }
    if (requestLine.compare(0, firstSpace, "CONNECT") != 0) {
        answer(client, "405 Method Not Allowed");
        return;
    }
    const QString target =
        QString::fromStdString(requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1)).toLower();
    const auto route = routes.constFind(target);
    if (route == routes.constEnd()) {
        answer(client, "403 Forbidden");
        return;
    }
    const int server = connectLoopback(route.value());
    if (server < 0) {
        answer(client, "502 Bad Gateway");
        return;
    }
    const char established[] = "HTTP/1.1 200 Connection established\r\n\r\n";
    if (sendAll(client, established, sizeof established - 1) && sendAll(server, rest.data(), rest.size()))
        relay(client, server);
    ::close(server);
}
