#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <thread>

struct ssl_ctx_st;

// The content host of the download benchmark: one generated object served over TLS at /objects/benchmark, behind
// a CONNECT proxy that tunnels only to it, both on 127.0.0.1. It does the least work a server can: TLS records
// from one prepared block of the pattern, and a tunnel that splices bytes between the sockets without copying
// them. The benchmark's machine has two processors, shared by the server and the client being measured; a
// server that needs a whole processor of its own would make the clients' figures mostly its own.
//
// The object's byte i is 'a' + i % 26, as ScriptedAnswer::generatedBytes makes it. One connection at a time.
class LeanContentHost
{
public:
    // certificatePem and keyPem: the TLS identity of the content host's name.
    LeanContentHost(qint64 objectSize, const QByteArray &certificatePem, const QByteArray &keyPem);
    ~LeanContentHost();

    LeanContentHost(const LeanContentHost &) = delete;
    LeanContentHost &operator=(const LeanContentHost &) = delete;

    // 0 when the host could not start.
    quint16 proxyPort() const { return m_proxyPort; }

private:
    // Accepts connections one after another and hands each to handle, until the host stops.
    void serve(int listener, void (LeanContentHost::*handle)(int connection));
    void answer(int connection);
    void tunnel(int client);

    qint64 m_objectSize;
    ssl_ctx_st *m_context = nullptr;
    QByteArray m_pattern;
    int m_objectListener = -1;
    int m_proxyListener = -1;
    quint16 m_objectPort = 0;
    quint16 m_proxyPort = 0;
    std::atomic<bool> m_stopping = false;
    std::thread m_objectThread;
    std::thread m_proxyThread;
};
