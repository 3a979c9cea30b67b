#include "assets/TrustedRoots.h"

#include <QSslSocket>

#include <openssl/ssl.h>
#include <openssl/x509.h>

TrustedRoots::TrustedRoots(const QList<QSslCertificate> &certificates) : m_store(X509_STORE_new())
{
    // As libcurl sets up its own store.
    X509_STORE_set_flags(m_store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
    // Qt's OpenSSL backend holds the certificates parsed already; OpenSSL 3 takes some 50 ms to decode a system
    // store again.
    const bool parsedByOpenSSL = QSslSocket::activeBackend() == QLatin1String("openssl");
    for (const QSslCertificate &certificate : certificates) {
        if (parsedByOpenSSL && certificate.handle()) {
            X509_STORE_add_cert(m_store, static_cast<X509 *>(certificate.handle()));
            continue;
        }
        const QByteArray der = certificate.toDer();
        const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
        if (X509 *parsed = d2i_X509(nullptr, &bytes, long(der.size()))) {
            X509_STORE_add_cert(m_store, parsed);
            X509_free(parsed);
        }
    }
}

TrustedRoots::~TrustedRoots()
{
    X509_STORE_free(m_store);
}

void TrustedRoots::installInto(void *sslContext) const
{
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX *>(sslContext), m_store);
}
