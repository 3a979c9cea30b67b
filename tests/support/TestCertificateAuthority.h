#pragma once

#include "devenv/localnet/CertificateAuthority.h"

#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QTemporaryDir>

// A fresh certificate authority of the local network (CertificateAuthority) in a temporary folder, and one server
// certificate signed by it for the given host names (subject alternative names), both read into Qt's types.
// Nothing is read from or written to the source tree. Check isValid() (and error()) before use.
class TestCertificateAuthority
{
public:
    explicit TestCertificateAuthority(const QStringList &serverHostNames);

    bool isValid() const { return !m_authority.isNull() && !m_serverCertificate.isNull() && !m_serverKey.isNull(); }
    const QString &error() const { return m_error; }

    const QSslCertificate &authority() const { return m_authority; }
    // The authority's certificate as a PEM file (for a process that reads trusted roots from a file).
    QString authorityFile() const;
    const QSslCertificate &serverCertificate() const { return m_serverCertificate; }
    const QSslKey &serverKey() const { return m_serverKey; }

    // A further server certificate of the same authority and its key; null ones when they could not be made.
    struct Identity
    {
        QSslCertificate certificate;
        QSslKey key;
    };
    Identity issue(const QStringList &hostNames, CertificateAuthority::Validity validity) const;

private:
    Identity issued(const QStringList &hostNames, CertificateAuthority::Validity validity) const;

    QTemporaryDir m_directory;
    mutable int m_issued = 0;
    QString m_error;
    QSslCertificate m_authority;
    QSslCertificate m_serverCertificate;
    QSslKey m_serverKey;
};
