#pragma once

#include <QByteArray>
#include <QByteArrayView>

struct evp_md_ctx_st;
struct OpenSslLibrary;

// An incremental SHA-256 digest, by OpenSSL: its EVP interface uses the processor's SHA extensions, roughly ten
// times the speed of QCryptographicHash. Throws std::runtime_error when OpenSSL cannot be loaded.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void update(const char *data, qsizetype size);
    // The digest text of everything fed so far: 64 lower-case hexadecimal digits. Ends the computation.
    QByteArray finalHex();

    // The digest text of one block of bytes.
    static QByteArray hexDigest(QByteArrayView data);

private:
    const OpenSslLibrary &m_openSsl;
    evp_md_ctx_st *m_context;
};
