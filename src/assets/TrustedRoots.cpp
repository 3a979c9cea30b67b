#include "assets/TrustedRoots.h"

#include "assets/OpenSslLibrary.h"

#include <QSslSocket>

#include <new>

TrustedRoots::TrustedRoots(const QList<QSslCertificate> &certificates)
    : m_openSsl(OpenSslLibrary::instance()), m_store(m_openSsl.storeNew())
{
    if (!m_store)
        throw std::bad_alloc();
    // As libcurl sets up its own store.
    m_openSsl.storeSetFlags(m_store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
    // Qt's OpenSSL backend holds the certificates parsed already; OpenSSL 3 takes some 50 ms to decode a system
    // store again.
    const bool parsedByOpenSSL = QSslSocket::activeBackend() == QLatin1String("openssl");
    for (const QSslCertificate &certificate : certificates) {
        if (parsedByOpenSSL && certificate.handle()) {
            m_openSsl.storeAddCertificate(m_store, static_cast<X509 *>(certificate.handle()));
            continue;
        }
        const QByteArray der = certificate.toDer();
        const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
        if (X509 *parsed = m_openSsl.certificateFromDer(nullptr, &bytes, long(der.size()))) {
            m_openSsl.storeAddCertificate(m_store, parsed);
            m_openSsl.certificateFree(parsed);
        }
    }
}

TrustedRoots::~TrustedRoots()
{
    m_openSsl.storeFree(m_store);
}

void TrustedRoots::installInto(void *sslContext) const
{
    m_openSsl.contextSetStore(static_cast<SSL_CTX *>(sslContext), m_store);
}
