#pragma once

#include <QString>

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

// The OpenSSL functions of the digests and of the download sessions' trusted roots, from libcrypto and libssl
// loaded at their first use. Linked in, the two were loaded at every start of the launcher, before its window
// could appear (some 4 ms), although only a synchronisation pass uses them.
struct OpenSslLibrary
{
    // SHA-256, fetched once with the library: looking an algorithm up by name costs more than hashing a small file.
    const EVP_MD *sha256 = nullptr;
    decltype(&::EVP_MD_CTX_new) mdContextNew = nullptr;
    decltype(&::EVP_MD_CTX_free) mdContextFree = nullptr;
    decltype(&::EVP_DigestInit_ex) digestInit = nullptr;
    decltype(&::EVP_DigestUpdate) digestUpdate = nullptr;
    decltype(&::EVP_DigestFinal_ex) digestFinal = nullptr;
    decltype(&::X509_STORE_new) storeNew = nullptr;
    decltype(&::X509_STORE_free) storeFree = nullptr;
    decltype(&::X509_STORE_set_flags) storeSetFlags = nullptr;
    decltype(&::X509_STORE_add_cert) storeAddCertificate = nullptr;
    decltype(&::d2i_X509) certificateFromDer = nullptr;
    decltype(&::X509_free) certificateFree = nullptr;
    decltype(&::SSL_CTX_set1_cert_store) contextSetStore = nullptr;

    // Loaded once for the process; throws LibraryError naming the library when it or one of its functions is
    // missing (an installation without the package's dependencies; the loader's own reason goes to the debug log).
    static const OpenSslLibrary &instance();
    // The functions from the libraries of major version 3 with those base names ("crypto" and "ssl" for the
    // system's); throws LibraryError naming the library that failed.
    static OpenSslLibrary load(const QString &cryptoName, const QString &sslName);
};
