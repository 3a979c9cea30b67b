/*
 * Opens IPv4 sockets on the loopback address and moves bytes over them with blocking calls. A
 * descriptor handed back belongs to the caller, and one that fails during setup is closed here
 * first. Sending and reading leave the caller's socket open even when they fail.
 */
#include "Loopback.h"

#include <arpa/inet.h>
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

int listenOnFreePort(quint16 &port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return -1;
    // Port 0 lets the kernel pick a free one, which getsockname then reads back; port is written
    // only on success.
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(listener);
        return -1;
    }
    port = ntohs(address.sin_port);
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
        // May take only part of the data, hence the loop. MSG_NOSIGNAL makes a closed peer an
        // error here instead of a SIGPIPE that would end the process.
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
    // Reads single bytes so that nothing after the blank line is consumed. At 8192 bytes the head
    // is returned without its terminator; an earlier end or error gives an empty one.
    while (head.size() < 8192 && !head.endsWith("\r\n\r\n")) {
        if (::recv(socket, &byte, 1, 0) != 1)
            return {};
        head.append(byte);
    }
    return head;
}

} // namespace Loopback
