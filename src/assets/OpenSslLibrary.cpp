#include "assets/OpenSslLibrary.h"

#include "assets/LibraryFunction.h"

#include <stdexcept>

namespace {

template <typename Function> void resolve(QLibrary &library, const char *name, Function &function)
{
    if (!resolveFunction(library, name, function))
        throw std::runtime_error(qPrintable(library.errorString()));
}

OpenSslLibrary loadOpenSsl()
{
    // libcrypto.so.3 and libssl.so.3: the interface of OpenSSL 3 the headers describe. Never unloaded.
    QLibrary crypto(QStringLiteral("crypto"), 3);
    QLibrary ssl(QStringLiteral("ssl"), 3);
    OpenSslLibrary library;
    decltype(&::EVP_MD_fetch) mdFetch = nullptr;
    resolve(crypto, "EVP_MD_fetch", mdFetch);
    resolve(crypto, "EVP_MD_CTX_new", library.mdContextNew);
    resolve(crypto, "EVP_MD_CTX_free", library.mdContextFree);
    resolve(crypto, "EVP_DigestInit_ex", library.digestInit);
    resolve(crypto, "EVP_DigestUpdate", library.digestUpdate);
    resolve(crypto, "EVP_DigestFinal_ex", library.digestFinal);
    resolve(crypto, "X509_STORE_new", library.storeNew);
    resolve(crypto, "X509_STORE_free", library.storeFree);
    resolve(crypto, "X509_STORE_set_flags", library.storeSetFlags);
    resolve(crypto, "X509_STORE_add_cert", library.storeAddCertificate);
    resolve(crypto, "d2i_X509", library.certificateFromDer);
    resolve(crypto, "X509_free", library.certificateFree);
    resolve(ssl, "SSL_CTX_set1_cert_store", library.contextSetStore);
    library.sha256 = mdFetch(nullptr, "SHA256", nullptr);
    if (!library.sha256)
        throw std::runtime_error("OpenSSL offers no SHA-256");
    return library;
}

} // namespace

const OpenSslLibrary &OpenSslLibrary::instance()
{
    // Thread-safe once: digests start on the passes' threads. A load that failed is tried again at the next use.
    static const OpenSslLibrary library = loadOpenSsl();
    return library;
}
