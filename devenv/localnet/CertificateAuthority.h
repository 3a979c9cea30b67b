#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The certificate authority of the local network: created once in its folder ("ca.pem" and the private
// "ca-key.pem") and reused on every later start, so that a launcher built to trust the development platform's
// "ca.pem" keeps trusting it across restarts; a test makes a fresh one in a temporary folder.
class CertificateAuthority
{
public:
    // Loads the authority from `directory`, creating it first when it is not there yet. A lock file
    // keeps two platforms started at once on the same folder from creating two different authorities.
    static CertificateAuthority loadOrCreate(const QString &directory);

    // Current: valid for a year from now. Expired: for tests of clients that must refuse it.
    enum class Validity { Current, Expired };

    // Issues a new TLS server certificate for `hosts` and writes it (PEM) and its key (PEM, owner-only).
    void issueServerCertificate(const QStringList &hosts, const QString &certificatePath, const QString &keyPath,
                                Validity validity = Validity::Current) const;

    QString certificatePath() const { return m_certificatePath; }

private:
    QString m_certificatePath;
    QByteArray m_certificatePem;
    QByteArray m_keyPem;
};
