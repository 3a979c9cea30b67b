#include "LeanContentHost.h"

#include "devenv/localnet/Loopback.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr qint64 block = 1024 * 1024;
constexpr long sendBlock = 256 * 1024;
const QByteArray objectRequest = "GET /objects/benchmark ";

} // namespace

LeanContentHost::LeanContentHost(qint64 objectSize, const QByteArray &certificatePem, const QByteArray &keyPem)
    : m_objectSize(objectSize), m_pattern(block + 26, Qt::Uninitialized)
{
    for (qsizetype i = 0; i < m_pattern.size(); ++i)
        m_pattern[i] = char('a' + i % 26);

    m_context = SSL_CTX_new(TLS_server_method());
    BIO *certificate = BIO_new_mem_buf(certificatePem.constData(), int(certificatePem.size()));
    BIO *key = BIO_new_mem_buf(keyPem.constData(), int(keyPem.size()));
    X509 *x509 = PEM_read_bio_X509(certificate, nullptr, nullptr, nullptr);
    EVP_PKEY *privateKey = PEM_read_bio_PrivateKey(key, nullptr, nullptr, nullptr);
    const bool identity = m_context && x509 && privateKey && SSL_CTX_use_certificate(m_context, x509) == 1 &&
                          SSL_CTX_use_PrivateKey(m_context, privateKey) == 1;
    X509_free(x509);
    EVP_PKEY_free(privateKey);
    BIO_free(certificate);
    BIO_free(key);
    if (!identity)
        return;

    m_objectListener = Loopback::listenOnFreePort(m_objectPort);
    m_proxyListener = Loopback::listenOnFreePort(m_proxyPort);
    if (m_objectListener < 0 || m_proxyListener < 0) {
        m_proxyPort = 0;
        return;
    }
    m_objectThread = std::thread([this] { serve(m_objectListener, &LeanContentHost::answer); });
    m_proxyThread = std::thread([this] { serve(m_proxyListener, &LeanContentHost::tunnel); });
}

LeanContentHost::~LeanContentHost()
{
    m_stopping = true;
    // Shutting a listening socket down wakes the thread waiting in accept().
    for (const int listener : {m_objectListener, m_proxyListener}) {
        if (listener >= 0)
            ::shutdown(listener, SHUT_RDWR);
    }
    if (m_objectThread.joinable())
        m_objectThread.join();
    if (m_proxyThread.joinable())
        m_proxyThread.join();
    for (const int listener : {m_objectListener, m_proxyListener}) {
        if (listener >= 0)
            ::close(listener);
    }
    SSL_CTX_free(m_context);
}

void LeanContentHost::serve(int listener, void (LeanContentHost::*handle)(int connection))
{
    while (!m_stopping) {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        (this->*handle)(connection);
        ::close(connection);
    }
}

void LeanContentHost::answer(int connection)
{
    SSL *ssl = SSL_new(m_context);
    // Records go out through a buffer, in sends of a quarter mebibyte rather than one per 16 KiB record, as a
    // server with a socket write buffer sends them.
    BIO *socket = BIO_new_socket(connection, BIO_NOCLOSE);
    BIO *buffered = BIO_push(BIO_new(BIO_f_buffer()), socket);
    BIO_set_write_buffer_size(buffered, sendBlock);
    BIO_up_ref(socket); // held both as the read side and inside the write chain
    SSL_set_bio(ssl, socket, buffered);
    if (SSL_accept(ssl) == 1) {
        QByteArray head;
        char buffer[4096];
        while (!head.contains("\r\n\r\n") && head.size() < 65536) {
            const int received = SSL_read(ssl, buffer, sizeof buffer);
            if (received <= 0)
                break;
            head.append(buffer, received);
        }
        if (head.startsWith(objectRequest)) {
            const QByteArray status = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_objectSize) +
                                      "\r\nConnection: close\r\n\r\n";
            bool open = SSL_write(ssl, status.constData(), int(status.size())) == status.size();
            for (qint64 offset = 0; open && offset < m_objectSize; offset += block) {
                const int length = int(std::min(block, m_objectSize - offset));
                open = SSL_write(ssl, m_pattern.constData() + offset % 26, length) == length;
            }
            BIO_flush(buffered);
        } else if (!head.isEmpty()) {
            const QByteArray status = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            SSL_write(ssl, status.constData(), int(status.size()));
            BIO_flush(buffered);
        }
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    ERR_clear_error();
}

void LeanContentHost::tunnel(int client)
{
    const int server = Loopback::openTunnel(client, m_objectPort);
    if (server < 0)
        return;
    if (Loopback::confirmTunnel(client)) {
        std::thread upstream([client, server] { Loopback::relay(client, server); });
        Loopback::relay(server, client);
        upstream.join();
    }
    ::close(server);
}
