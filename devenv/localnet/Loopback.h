#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>

// Plain sockets on 127.0.0.1 for the benchmarks' servers and proxies.
namespace Loopback {

// A listening socket on 127.0.0.1:port (0: a free port); -1 on failure, errno telling why.
int listenOn(quint16 port);

// The local port a socket is bound to; 0 when it cannot be told.
quint16 portOf(int socket);

// A listening socket on a free port of 127.0.0.1 (its number in port); -1 on failure.
int listenOnFreePort(quint16 &port);

// A socket connected to 127.0.0.1:port; -1 on failure.
int connectTo(quint16 port);

bool sendAll(int socket, const char *data, size_t size);

// Reads a request head (up to the empty line) from a plain socket, one byte at a time so that nothing of the
// tunnelled stream behind it is consumed.
QByteArray readHead(int socket);

// Reads the request of a proxy's client: for a tunnel to cdn.morvane.test:443, a socket connected to
// 127.0.0.1:port, which the caller confirms with confirmTunnel; otherwise -1, after answering 403 (another
// target) or 502 (no connection).
int openTunnel(int client, quint16 port);

// Tells the client that its tunnel is established.
bool confirmTunnel(int client);

// Copies bytes from one socket to the other as they arrive, in pieces of up to 256 KiB, until the sending side ends
// its stream; then ends the stream on the other side. False when the copy ended in an error (a reset, a failed
// send) rather than at the end of the stream.
bool relay(int from, int to);

} // namespace Loopback
