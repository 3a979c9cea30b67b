#include "assets/Sha256.h"

#include <openssl/evp.h>

#include <new>

namespace {

// Fetched once: looking the algorithm up by name on every initialisation costs more than hashing a
// small file.
const EVP_MD *sha256Algorithm()
{
    static EVP_MD *algorithm = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return algorithm;
}

} // namespace

Sha256::Sha256() : m_context(EVP_MD_CTX_new())
{
    if (!m_context || sha256Algorithm() == nullptr || EVP_DigestInit_ex(m_context, sha256Algorithm(), nullptr) != 1) {
        EVP_MD_CTX_free(m_context);
        throw std::bad_alloc();
    }
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(m_context);
}

void Sha256::update(const char *data, qsizetype size)
{
    // Cannot fail on an initialised SHA-256 context.
    EVP_DigestUpdate(m_context, data, size_t(size));
}

QByteArray Sha256::finalHex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context, digest, &length);
    return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex();
}

QByteArray Sha256::hexDigest(QByteArrayView data)
{
    Sha256 digest;
    digest.update(data.data(), data.size());
    return digest.finalHex();
}
