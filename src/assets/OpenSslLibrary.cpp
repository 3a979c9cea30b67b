#include "assets/OpenSslLibrary.h"

#include "assets/LibraryFunction.h"
#include "support/LibraryError.h"

#include <QtDebug>

namespace {

constexpr int openSslVersion = 3;

template <typename Function>
void resolve(QLibrary &library, const QString &name, const char *function, Function &address)
{
    if (resolveFunction(library, function, address))
        return;
    qWarning("OpenSSL cannot be used: %s", qUtf8Printable(library.errorString()));
    throw LibraryError(LibraryError::fileName(name, openSslVersion));
}

} // namespace

OpenSslLibrary OpenSslLibrary::load(const QString &cryptoName, const QString &sslName)
{
    QLibrary crypto;
    QLibrary ssl;
    locateSystemLibrary(crypto, cryptoName, openSslVersion);
    locateSystemLibrary(ssl, sslName, openSslVersion);
    OpenSslLibrary library;
    decltype(&::EVP_MD_fetch) mdFetch = nullptr;
    resolve(crypto, cryptoName, "EVP_MD_fetch", mdFetch);
    resolve(crypto, cryptoName, "EVP_MD_CTX_new", library.mdContextNew);
    resolve(crypto, cryptoName, "EVP_MD_CTX_free", library.mdContextFree);
    resolve(crypto, cryptoName, "EVP_DigestInit_ex", library.digestInit);
    resolve(crypto, cryptoName, "EVP_DigestUpdate", library.digestUpdate);
    resolve(crypto, cryptoName, "EVP_DigestFinal_ex", library.digestFinal);
    resolve(crypto, cryptoName, "X509_STORE_new", library.storeNew);
    resolve(crypto, cryptoName, "X509_STORE_free", library.storeFree);
    resolve(crypto, cryptoName, "X509_STORE_set_flags", library.storeSetFlags);
    resolve(crypto, cryptoName, "X509_STORE_add_cert", library.storeAddCertificate);
    resolve(crypto, cryptoName, "d2i_X509", library.certificateFromDer);
    resolve(crypto, cryptoName, "X509_free", library.certificateFree);
    resolve(ssl, sslName, "SSL_CTX_set1_cert_store", library.contextSetStore);
    library.sha256 = mdFetch(nullptr, "SHA256", nullptr);
    if (!library.sha256) {
        qWarning("OpenSSL offers no SHA-256");
        throw LibraryError(LibraryError::fileName(cryptoName, openSslVersion));
    }
    return library;
}

const OpenSslLibrary &OpenSslLibrary::instance()
{
    // Thread-safe once: digests start on the passes' threads. A load that failed is tried again at the next use.
    // Major version 3 of libcrypto and libssl: the interface of OpenSSL 3 the headers describe. Never unloaded.
    static const OpenSslLibrary library = load(QStringLiteral("crypto"), QStringLiteral("ssl"));
    return library;
}
