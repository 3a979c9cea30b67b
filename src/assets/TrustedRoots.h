#pragma once

#include <QList>
#include <QSslCertificate>

struct OpenSslLibrary;
struct x509_store_st;

// The trusted roots of a download session, parsed once into OpenSSL's own store. libcurl hands each new TLS
// context to a callback as OpenSSL's type, so the store has to be OpenSSL's; this is the one place of the download
// code that sees it. Handed over as PEM instead, OpenSSL parsed the whole store (and libcurl its default bundle
// besides) at every connection: some 60 ms.
class TrustedRoots
{
public:
    explicit TrustedRoots(const QList<QSslCertificate> &certificates);
    ~TrustedRoots();

    TrustedRoots(const TrustedRoots &) = delete;
    TrustedRoots &operator=(const TrustedRoots &) = delete;

    // Makes these roots the certificate store of sslContext, an OpenSSL SSL_CTX as libcurl's context callback
    // receives it. The context takes its own reference.
    void installInto(void *sslContext) const;

private:
    const OpenSslLibrary &m_openSsl;
    x509_store_st *m_store;
};
