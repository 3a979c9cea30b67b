#include "devenv/localnet/Loopback.h"

#include <arpa/inet.h>
#include <cerrno>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Loopback {
namespace {

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

} // namespace

int listenOn(quint16 port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return -1;
    // A fixed port is taken again at once after a restart.
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const sockaddr_in address = loopback(port);
    if (::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listener, 64) != 0) {
        const int error = errno;
        ::close(listener);
        errno = error;
        return -1;
    }
    return listener;
}

quint16 portOf(int socket)
{
    sockaddr_in address = {};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

int listenOnFreePort(quint16 &port)
{
    const int listener = listenOn(0);
    if (listener < 0)
        return -1;
    port = portOf(listener);
    if (port == 0) {
        ::close(listener);
        return -1;
    }
    return listener;
}

int connectTo(quint16 port)
{
    const int connection = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    if (connection >= 0 && ::connect(connection, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return connection;
    if (connection >= 0)
        ::close(connection);
    return -1;
}

bool sendAll(int socket, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

QByteArray readHead(int socket)
{
    QByteArray head;
    char byte = 0;
    while (head.size() < 8192 && !head.endsWith("\r\n\r\n")) {
        if (::recv(socket, &byte, 1, 0) != 1)
            return {};
        head.append(byte);
    }
    return head;
}

int openTunnel(int client, quint16 port)
{
    if (!readHead(client).startsWith("CONNECT cdn.morvane.test:443 ")) {
        const char refusal[] = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        sendAll(client, refusal, sizeof refusal - 1);
        return -1;
    }
    const int server = connectTo(port);
    if (server < 0) {
        const char failure[] = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        sendAll(client, failure, sizeof failure - 1);
    }
    return server;
}

bool confirmTunnel(int client)
{
    const char established[] = "HTTP/1.1 200 Connection established\r\n\r\n";
    return sendAll(client, established, sizeof established - 1);
}

bool relay(int from, int to)
{
    constexpr size_t pieceSize = 256 * 1024;
    const auto buffer = std::make_unique_for_overwrite<char[]>(pieceSize);
    ssize_t received = 0;
    bool sent = true;
    while ((received = ::recv(from, buffer.get(), pieceSize, 0)) > 0 &&
           (sent = sendAll(to, buffer.get(), size_t(received)))) {
    }
    ::shutdown(to, SHUT_WR);
    return received == 0 && sent;
}

} // namespace Loopback
