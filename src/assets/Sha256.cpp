/*
 * Computes SHA-256 through the shared OpenSslLibrary table, on one context held from construction
 * to destruction: update calls feed it, then a single finalHex ends it.
 */
#include "assets/Sha256.h"

#include "assets/OpenSslLibrary.h"

#include <new>

Sha256::Sha256() : m_openSsl(OpenSslLibrary::instance()), m_context(m_openSsl.mdContextNew())
{
    if (!m_context || m_openSsl.digestInit(m_context, m_openSsl.sha256, nullptr) != 1) {
        // The destructor does not run when the constructor throws, so the context is freed here;
        // freeing null does nothing.
        m_openSsl.mdContextFree(m_context);
        throw std::bad_alloc();
    }
}

Sha256::~Sha256()
{
    m_openSsl.mdContextFree(m_context);
}

void Sha256::update(const char *data, qsizetype size)
{
    // Cannot fail on an initialised SHA-256 context.
    m_openSsl.digestUpdate(m_context, data, size_t(size));
}

QByteArray Sha256::finalHex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    m_openSsl.digestFinal(m_context, digest, &length);
    // length is 32 for SHA-256, which toHex turns into 64 digits.
    return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex();
}

QByteArray Sha256::hexDigest(QByteArrayView data)
{
    Sha256 digest;
    digest.update(data.data(), data.size());
    return digest.finalHex();
}
